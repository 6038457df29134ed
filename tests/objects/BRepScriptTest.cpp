#include "ScriptCalls.h"
#include "TestObjects.h"

#include "script/CoordinateFrameOM.h"
#include "script/Dictionary.h"
#include "script/List.h"
#include "script/PointOM.h"

#include <gtest/gtest.h>

namespace
{
// The items of an object list or a script list (both have a length and indexed items).
std::vector<QorVariant> Items(const QorVariant& list)
{
    std::vector<QorVariant> items;
    QorScriptable* object = list.ToObject();
    if (!object)
        return items;
    QorVariant length;
    EXPECT_TRUE(object->GetProperty(L"length", length));
    for (int32_t i = 0; i < length.ToInt32(); ++i)
    {
        QorVariant item;
        EXPECT_TRUE(object->GetIndexedProperty(uint32_t(i), item));
        items.push_back(item);
    }
    return items;
}

QorVariant UV(double u, double v)
{
    return QorVariant(static_cast<QorScriptable*>(CreatePoint2D({u, v})));
}

TEST(BRepScript, EdgeListsOfAClosedBoxAndAnOpenSquare)
{
    CRefPtr<BRep> box = MakeTestBox();
    CRefPtr<BRep> square = MakeTestSquare();
    struct Case
    {
        BRep* brep;
        const wchar_t* method;
        size_t count;
    };
    const Case cases[] = {
        {box.Get(), L"getEdges", 12},         {box.Get(), L"getFaces", 6},
        {box.Get(), L"getJoinedEdges", 12},   {box.Get(), L"getNakedEdges", 0},
        {box.Get(), L"getSeamEdges", 0},      {square.Get(), L"getNakedEdges", 4},
        {square.Get(), L"getJoinedEdges", 0}, {square.Get(), L"GETEDGES", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Items(Call(c.brep, c.method)).size(), c.count) << c.method;

    Face* face = FaceOf(box, 0);
    EXPECT_EQ(Items(Call(face, L"getEdges")).size(), 4u);
    EXPECT_EQ(Items(Call(face, L"getJoinedEdges")).size(), 4u);
    EXPECT_EQ(Items(Call(face, L"getNakedEdges")).size(), 0u);
    EXPECT_EQ(Items(Call(FaceOf(square, 0), L"getNakedEdges")).size(), 4u);

    // A cylinder's side face uses its seam.
    CRefPtr<BRep> cylinder = CreateCylinder({}, 1, 2);
    size_t seams = 0;
    for (const CRefPtr<Face>& f : cylinder->GetFaces())
        seams += Items(Call(f.Get(), L"getSeamEdges")).size();
    EXPECT_EQ(seams, 1u);
    EXPECT_EQ(Items(Call(cylinder, L"getSeamEdges")).size(), 1u);
}

TEST(BRepScript, LoopsInAnyLetterCaseListTheLoopsEdgesInOrder)
{
    CRefPtr<BRep> square = MakeTestSquare();
    Face* face = FaceOf(square, 0);
    for (const wchar_t* name : {L"getLoops", L"GETLOOPS", L"gEtLoOpS"})
    {
        const std::vector<QorVariant> loops = Items(Call(face, name));
        ASSERT_EQ(loops.size(), 1u) << name;
        const std::vector<QorVariant> edges = Items(loops[0]);
        ASSERT_EQ(edges.size(), 4u);
        // Consecutive edges of the loop meet.
        for (size_t k = 0; k < edges.size(); ++k)
        {
            const Curve* a = CastToCurve(dynamic_cast<GeomObjectBase*>(edges[k].ToObject()));
            const Curve* b = CastToCurve(dynamic_cast<GeomObjectBase*>(edges[(k + 1) % 4].ToObject()));
            ASSERT_TRUE(a && b);
            double closest = 1e9;
            for (const BasePoint3D<double>& p : {a->GetStartPoint(), a->GetEndPoint()})
                for (const BasePoint3D<double>& q : {b->GetStartPoint(), b->GetEndPoint()})
                    closest = std::min(closest, p.DistanceTo(q));
            EXPECT_LT(closest, 1e-9);
        }
    }
}

TEST(BRepScript, EvaluationAtAUVObject)
{
    CRefPtr<BRep> square = MakeTestSquare();
    Face* face = FaceOf(square, 0);
    const QorVariant domainMin = Get(face, L"domainMin"), domainMax = Get(face, L"domainMax");
    BasePoint2D<double> lo, hi;
    ASSERT_TRUE(PointFromInterface(lo, domainMin));
    ASSERT_TRUE(PointFromInterface(hi, domainMax));
    ASSERT_LT(lo.x, hi.x);
    const QorVariant middle = UV((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);

    EXPECT_LT(PointOf(Call(face, L"evaluatePoint", {middle})).DistanceTo({0.5, 0.5, 0}), 1e-9);
    EXPECT_NEAR(std::abs(PointOf(Call(face, L"evaluateNormal", {middle})).z), 1, 1e-9);
    const std::vector<QorVariant> first = Items(Call(face, L"evaluate1stDerivatives", {middle}));
    ASSERT_EQ(first.size(), 4u);
    EXPECT_LT(PointOf(first[0]).DistanceTo({0.5, 0.5, 0}), 1e-9);
    EXPECT_NEAR(std::abs(PointOf(first[3]).z), 1, 1e-9); // the unit normal
    const std::vector<QorVariant> second =
        Items(Call(face, L"evaluate2ndDerivatives", {middle, false, false}));
    ASSERT_EQ(second.size(), 6u);
    EXPECT_LT(PointOf(second[5]).Length(), 1e-9); // a plane does not bend

    // On a cylinder's side (u around, v along the axis) only d2/du2 is not zero: the order is
    // d/du, d/dv, d2/dudv, d2/du2, d2/dv2.
    CRefPtr<BRep> cylinder = CreateCylinder({}, 1, 2);
    for (const CRefPtr<Face>& side : cylinder->GetFaces())
    {
        if (side->IsPlanar())
            continue;
        BasePoint2D<double> a, b;
        ASSERT_TRUE(PointFromInterface(a, Get(side.Get(), L"domainMin")));
        ASSERT_TRUE(PointFromInterface(b, Get(side.Get(), L"domainMax")));
        const std::vector<QorVariant> d =
            Items(Call(side.Get(), L"evaluate2ndDerivatives", {UV((a.x + b.x) / 2, (a.y + b.y) / 2)}));
        ASSERT_EQ(d.size(), 6u);
        EXPECT_LT(PointOf(d[3]).Length(), 1e-9);
        EXPECT_GT(PointOf(d[4]).Length(), 0.1);
        EXPECT_LT(PointOf(d[5]).Length(), 1e-9);
    }

    // An object with only "x" is no (u, v): a null result, not an error.
    CRefPtr<DictionaryObject> onlyX(new DictionaryObject);
    onlyX->AddProperty(L"x", 0.5);
    for (const wchar_t* method : {L"evaluatePoint", L"evaluateNormal", L"evaluate1stDerivatives"})
    {
        const QorVariant result = Call(face, method, {QorVariant(static_cast<QorScriptable*>(onlyX.Get()))});
        EXPECT_TRUE(result.IsObject() && !result.ToObject()) << method;
    }
    // A missing argument is the script error naming it.
    const QorVariant missing = Call(face, L"evaluatePoint");
    ASSERT_TRUE(missing.IsException());
    EXPECT_EQ(missing.GetText(), L"Required function argument 1 (object) missing.");
    EXPECT_EQ(Call(face, L"dropPoint").GetText(), L"Required function argument 1 (point) missing.");
}

TEST(BRepScript, DropPointNearAnEdgeAnswersAFaceBesideIt)
{
    CRefPtr<BRep> box = MakeTestBox();
    const QorVariant point(static_cast<QorScriptable*>(CreatePoint({0.5, -0.001, 1.001})));
    const std::vector<QorVariant> answer = Items(Call(box, L"dropPoint", {point}));
    ASSERT_EQ(answer.size(), 3u);
    auto* face = dynamic_cast<Face*>(answer[0].ToObject());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->GetParentBRep(), box.Get());
    const BasePoint3D<double> closest = PointOf(answer[2]);
    EXPECT_LT(closest.DistanceTo({0.5, 0, 1}), 1e-6);
    // The face lies against the edge at y = 0, z = 1, and its (u, v) evaluates to the point.
    EXPECT_TRUE(face->IsPointOnFace(closest));
    const QorVariant onFace = Call(face, L"evaluatePoint", {answer[1]});
    EXPECT_LT(PointOf(onFace).DistanceTo(closest), 1e-6);

    EXPECT_EQ(Call(box, L"dropPoint").GetText(), L"Required function argument 1 (point) missing.");
}

TEST(BRepScript, PlaneTestsAndFrames)
{
    CRefPtr<BRep> square = MakeTestSquare();
    Face* face = FaceOf(square, 0);
    const auto frameAt = [](double z)
    {
        BaseParamPlane<double> frame;
        frame.origin = {0, 0, z};
        return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
    };
    EXPECT_TRUE(Call(face, L"isOnPlane", {frameAt(0)}).ToBool());
    EXPECT_TRUE(Call(face, L"isOnPlane", {frameAt(0.0004)}).ToBool());
    EXPECT_FALSE(Call(face, L"isOnPlane", {frameAt(0.01)}).ToBool());
    EXPECT_TRUE(Call(face, L"isOnParallelPlane", {frameAt(3)}).ToBool());
    EXPECT_EQ(Call(face, L"isOnPlane").GetText(),
              L"Required function argument 1 (coordinate frame) missing.");
    EXPECT_TRUE(Get(face, L"isPlanar").ToBool());
    EXPECT_TRUE(Get(face, L"isNew").ToBool());

    // A wall's frame reads with its y axis upwards.
    BaseParamPlane<double> wall;
    wall.xaxis = {1, 0, 0};
    wall.yaxis = {0, 0, -1};
    wall.zaxis = {0, 1, 0};
    CRefPtr<BRep> vertical = CreatePlane(wall, 1, 1);
    BaseParamPlane<double> frame;
    ASSERT_TRUE(PlaneFromCoordinateFrame(frame, Get(FaceOf(vertical, 0), L"planarFrame")));
    EXPECT_GT(frame.yaxis.z, 0.99);

    // A sphere is no plane: not on any plane, and its frame is the world frame.
    CRefPtr<BRep> sphere = CreateSphere({}, 1);
    EXPECT_FALSE(Call(FaceOf(sphere, 0), L"isOnParallelPlane", {frameAt(0)}).ToBool());
    ASSERT_TRUE(PlaneFromCoordinateFrame(frame, Get(FaceOf(sphere, 0), L"planarFrame")));
    EXPECT_EQ(frame.zaxis, (BasePoint3D<double>{0, 0, 1}));
}
} // namespace
