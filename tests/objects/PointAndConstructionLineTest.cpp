#include "TestObjects.h"

#include "objects/ConstructionLine.h"
#include "objects/PointObject.h"
#include "runtime/BoundingBox.h"

#include <gtest/gtest.h>

namespace
{
TEST(PointObjectTest, ClonesAndTransformsCarryPropertiesButNoLabel)
{
    ServiceCounter counter;
    CRefPtr<PointObject> label = CreateLabelPointObject({1, 2, 3}, L"12.5");
    EXPECT_EQ(label->GetLabelCode(), PointObject::c_LabelCode);
    label->SetFlagBits(ObjectFlags::ShowPoints, true);

    CRefPtr<GeomObjectBase> clone;
    label->Clone(clone);
    const PointObject* copy = CastToPointObject(clone.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetId(), label->GetId());
    EXPECT_EQ(copy->GetLabel(), L"");
    EXPECT_EQ(copy->GetLabelCode(), PointObject::c_PlainLabelCode);
    EXPECT_EQ(copy->GetPoint(), (BasePoint3D<double>{1, 2, 3}));

    // A projective matrix: w = 1 + x, so the point at x = 1 is halved.
    BaseMatrix<double> projective;
    projective.m[0][3] = 1;
    CRefPtr<PointObject> moved;
    label->Transform(projective, projective, moved);
    ASSERT_NE(moved.Get(), nullptr);
    EXPECT_EQ(moved->GetPoint(), (BasePoint3D<double>{0.5, 1, 1.5}));
    EXPECT_EQ(moved->GetLabel(), L"");

    CRefPtr<GeomObjectBase> mirrored;
    label->Mirror({0, 0, 0}, {1, 0, 0}, mirrored);
    ASSERT_NE(CastToPointObject(mirrored.Get()), nullptr);
    EXPECT_DOUBLE_EQ(CastToPointObject(mirrored.Get())->GetPoint().x, -1);
}

TEST(PointObjectTest, BoxesAreZeroSizedAtThePoint)
{
    CRefPtr<PointObject> point = CreatePointObject({1, 2, 3});
    BoundingBox box;
    ASSERT_TRUE(point->GetBoundingBox(box));
    EXPECT_TRUE(box.valid);
    EXPECT_EQ(box.min, box.max);

    const BaseParamPlane<double> frame({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    BoundingBox local;
    ASSERT_TRUE(point->GetAccurateTightBoundingBox(local, frame));
    EXPECT_EQ(local.min, (BasePoint3D<double>{2, 0, 3}));

    struct Sink : IBoundingPointCallback
    {
        bool AddPoints(const BasePoint3D<double>* points, uint64_t count) override
        {
            received.assign(points, points + count);
            return false;
        }
        std::vector<BasePoint3D<double>> received;
    } sink;
    Buffer<BasePoint3D<double>> scratch;
    EXPECT_FALSE(point->GetTightBoundingPoints(&sink, scratch));
    EXPECT_EQ(sink.received.size(), 1u);
}

TEST(ConstructionLineTest, OwnTransformMovesBaseTransformDoesNothing)
{
    CRefPtr<ConstructionLine> line = CreateConstructionLine({{0, 0, 0}, {1, 0, 0}}, true);
    line->SetDivisionSnap(true, 4);
    BaseMatrix<double> shift;
    shift.m[3][1] = 5;

    CRefPtr<GeomObjectBase> result;
    line->GeomObjectBase::Transform(shift, shift, 1, result);
    EXPECT_EQ(result.Get(), nullptr);

    line->Transform(shift, shift, result);
    const ConstructionLine* moved = CastToConstructionLine(result.Get());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetLine().end, (BasePoint3D<double>{1, 5, 0}));
    EXPECT_TRUE(moved->IsTemporary());
    EXPECT_FALSE(moved->HasDivisionSnap());
    EXPECT_NE(moved->GetId(), line->GetId());

    line->Clone(result);
    ASSERT_NE(CastToConstructionLine(result.Get()), nullptr);
    EXPECT_FALSE(CastToConstructionLine(result.Get())->HasDivisionSnap());
}

TEST(ConstructionLineTest, EditRaisesRevisionUnlessQuietEvenOutsideDatabase)
{
    ServiceCounter counter;
    CRefPtr<ConstructionLine> line = CreateConstructionLine({{0, 0, 0}, {1, 0, 0}}, false);
    line->Edit({0, 0, 0}, {2, 0, 0}, true);
    EXPECT_EQ(counter.revisions, 0);
    line->Edit({0, 0, 0}, {3, 0, 0}, false);
    EXPECT_EQ(counter.revisions, 1);
    EXPECT_EQ(line->GetLine().end.x, 3.0);

    QorVariant value(true);
    EXPECT_TRUE(line->PutProperty(L"isTemporary", value));
    EXPECT_TRUE(line->IsTemporary());
}
} // namespace

namespace
{
TEST(BoundingPointCallbackTest, MeshVerticesGoOneByOneUntilRefused)
{
    struct Sink : IBoundingPointCallback
    {
        bool AddPoints(const BasePoint3D<double>* points, uint64_t count) override
        {
            received.insert(received.end(), points, points + count);
            return received.size() < 2;
        }
        std::vector<BasePoint3D<double>> received;
    } sink;
    const DisplayMeshVertex vertices[3] = {
        {1, 2, 3, 0, 0, 1, 0}, {4, 5, 6, 0, 0, 1, 0}, {7, 8, 9, 0, 0, 1, 0}};
    EXPECT_FALSE(sink.AddMesh({vertices, 3}));
    ASSERT_EQ(sink.received.size(), 2u);
    EXPECT_EQ(sink.received[1], (BasePoint3D<double>{4, 5, 6}));
    EXPECT_FALSE(sink.AddPolyline(nullptr, 0));
}
} // namespace
