// The rules of the single transform commands, on their matrices and on points: reference angles, scale
// factors, the distance from a snapped edge, mirror planes, line-to-line orientation, alignment and the
// object frame's corner and rotation drags.

#include "CommandScriptHarness.h"

#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "factories/editing/AlignFactory.h"
#include "factories/editing/MoveFactory.h"
#include "factories/editing/OrientFactories.h"
#include "factories/editing/RotateFactories.h"
#include "factories/editing/TransformLinks.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "objects/Curve.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "runtime/BoundingBox.h"
#include "runtime/ParamPlane.h"
#include "script/PickedPointOM.h"
#include "views/View.h"

#include <cmath>
#include <optional>

namespace
{
using P = BasePoint3D<double>;
BaseParamPlane<double> WorldAt(const P& origin)
{
    return {origin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
}

void ExpectRulePoint(const P& actual, const P& expected, const std::string& what = {})
{
    EXPECT_LT((actual - expected).Length(), 1e-9)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

class TransformRulesTest : public CommandScriptTest
{
protected:
    CRefPtr<TransformFactoryBase> Make(const wchar_t* name, const std::vector<GeomObjectBase*>& objects = {})
    {
        CRefPtr<TransformFactoryBase> factory(dynamic_cast<TransformFactoryBase*>(CreateFactory(name, nullptr)));
        AddFactoryToActiveList(factory);
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : objects)
        {
            if (!object->IsInDatabase())
                m_Database->AddObject(object);
            list->Add(object);
        }
        factory->SetObjectListInput(0, list);
        return factory;
    }

    // The image of the point under the factory's transform; none when it has no transform.
    static std::optional<P> Image(TransformFactoryBase& factory, const P& point)
    {
        BaseMatrix<double> transform, normal;
        if (!factory.GetTransform(transform, normal))
            return std::nullopt;
        return transform.Transform(point).Dehomogenize();
    }

    // The position of the one point object the factory's preview holds.
    static std::optional<P> PreviewPoint(TransformFactoryBase& factory)
    {
        factory.Update();
        for (const CRefPtr<GeomObjectBase>& object : factory.GetCreatedObjects())
            if (const auto* point = dynamic_cast<const PointObject*>(object.Get()))
                return point->GetPoint();
        return std::nullopt;
    }
};

TEST(CalculatePointAngleTest, AnglesRunCounterClockwiseFromTheFirstReferenceInZeroTo360)
{
    struct Case
    {
        P a, b;
        double degrees;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},  {{1, 0, 0}, {0, -1, 0}, 270}, {{2, 0, 0}, {-3, 0, 0}, 180},
        {{1, 0, 5}, {0, 1, -3}, 90}, {{1, 1, 0}, {1, 1, 0}, 0},
    };
    for (const Case& c : cases)
    {
        double angle = -1;
        ASSERT_TRUE(CalculatePointAngle(c_WorldPlane, c.a, c.b, angle));
        EXPECT_NEAR(angle * 180 / M_PI, c.degrees, 1e-9) << c.b.x << " " << c.b.y;
    }
    double angle = 0;
    EXPECT_FALSE(CalculatePointAngle(c_WorldPlane, {0, 0, 4}, {0, 0, -2}, angle));
    EXPECT_FALSE(CalculatePointAngle(c_WorldPlane, {1, 0, 0}, {0, 0, 3}, angle));
}

TEST_F(TransformRulesTest, ATypedAngleWinsAndAZeroLengthAxisFails)
{
    CRefPtr<TransformFactoryBase> rotate = Make(L"rotate");
    rotate->SetCoordinateFrameInput(1, c_WorldPlane);
    rotate->SetPointInput(3, {1, 0, 0});
    rotate->SetPointInput(4, {0, 1, 0});
    ExpectRulePoint(*Image(*rotate, {2, 0, 0}), {0, 2, 0});
    rotate->SetDoubleInput(2, 180);
    ExpectRulePoint(*Image(*rotate, {2, 0, 0}), {-2, 0, 0});

    CRefPtr<TransformFactoryBase> axis = Make(L"rotateaxis");
    axis->SetPointInput(1, {1, 1, 1});
    axis->SetPointInput(2, {1, 1, 1 + 1e-13});
    axis->SetDoubleInput(3, 90);
    EXPECT_FALSE(Image(*axis, {0, 0, 0}));
    axis->SetPointInput(2, {1, 1, 3});
    ExpectRulePoint(*Image(*axis, {2, 1, 0}), {1, 2, 0});
}

TEST_F(TransformRulesTest, ScaleFactorsOfTheFourScaleCommands)
{
    struct Case
    {
        const wchar_t* name;
        std::optional<double> factor;
        P point;
        std::optional<P> image; // none: no transform
    };
    const Case cases[] = {
        {L"scale", 0, {3, 4, 5}, P{3, 4, 5}},        // a zero factor never collapses
        {L"scale", -1, {3, 4, 5}, P{-1, -4, -5}},    // a point reflection through the origin (1, 0, 0)
        {L"scale2d", 2, {3, 4, 5}, P{5, 8, 5}},      // heights kept
        {L"scale2d", 0, {3, 4, 5}, P{3, 4, 5}},
        {L"scale1d", 0, {3, 4, 5}, P{1, 4, 5}},      // flattened onto the plane x = 1
        {L"scale1d", -1, {3, 4, 5}, P{3, 4, 5}},     // negative factors are not applied
        {L"scale1d", 3, {3, 4, 5}, P{7, 4, 5}},
        {L"scale", std::nullopt, {3, 4, 5}, P{7, 12, 15}}, // the ratio of the reference distances, 3
    };
    for (const Case& c : cases)
    {
        CRefPtr<TransformFactoryBase> factory = Make(c.name);
        if (std::wstring(c.name) == L"scale2d")
            factory->SetCoordinateFrameInput(1, WorldAt({1, 0, 0}));
        else
            factory->SetPointInput(1, {1, 0, 0});
        if (c.factor)
            factory->SetDoubleInput(2, *c.factor);
        factory->SetPointInput(3, {3, 0, 0});
        factory->SetPointInput(4, {1, 6, 0});
        const std::optional<P> image = Image(*factory, c.point);
        ASSERT_TRUE(image);
        ExpectRulePoint(*image, *c.image, QString::fromWCharArray(c.name).toStdString());
    }

    const std::tuple<double, double, double, std::optional<P>> nonUniform[] = {
        {1, 1, 0, P{3, 4, 0}}, {2, 3, 4, P{6, 12, 20}}, {0, 0, 0, std::nullopt}};
    for (const auto& [x, y, z, image] : nonUniform)
    {
        CRefPtr<TransformFactoryBase> factory = Make(L"scalenonuniform");
        factory->SetCoordinateFrameInput(1, c_WorldPlane);
        factory->SetDoubleInput(2, x);
        factory->SetDoubleInput(3, y);
        factory->SetDoubleInput(4, z);
        const std::optional<P> actual = Image(*factory, {3, 4, 5});
        ASSERT_EQ(actual.has_value(), image.has_value());
        if (image)
            ExpectRulePoint(*actual, *image);
    }
}

TEST_F(TransformRulesTest, TheScalePropertyReportsTheMeasuredRatioOnly)
{
    CRefPtr<TransformFactoryBase> factory = Make(L"scale");
    QorVariant scale;
    ASSERT_TRUE(factory->GetProperty(L"scale", scale));
    EXPECT_EQ(scale.ToDouble(), 1);
    factory->SetPointInput(1, {0, 0, 0});
    factory->SetPointInput(3, {2, 0, 0});
    factory->SetPointInput(4, {0, 0, 6});
    factory->SetDoubleInput(2, 5);
    ASSERT_TRUE(factory->GetProperty(L"scale", scale));
    EXPECT_DOUBLE_EQ(scale.ToDouble(), 3);
}

// The base point lands at the distance from the last straight edge that a usable snap names, measured in the
// construction plane moved through the base point; centre, origin, point and surface snaps name no edge.
TEST_F(TransformRulesTest, DistanceFromASnappedEdge)
{
    CRefPtr<Curve> first(CreateLineCurve(P{0, 0, 0}, P{10, 0, 0}));
    CRefPtr<Curve> second(CreateLineCurve(P{0, -5, 3}, P{0, 5, 3}));
    auto snap = [](ObjectSnap_Type kind, Curve* curve, Curve* other = nullptr)
    {
        OsnapPoint record(kind, {});
        record.object = curve->GetSegment(0);
        if (other)
            record.otherObject = other->GetSegment(0);
        return record;
    };
    const P base{4, 3, 7};
    P offset;
    // "End" of the first line: the base point goes to 2 from the x axis, its height kept.
    ASSERT_TRUE(OffsetFromSnappedEdges(base, {snap(3, first)}, c_WorldPlane, 2, offset));
    ExpectRulePoint(base + offset, {4, 2, 7});
    // Skipped kinds name nothing.
    for (ObjectSnap_Type kind : {0, 1, 5, 11, 14})
        EXPECT_FALSE(OffsetFromSnappedEdges(base, {snap(kind, first)}, c_WorldPlane, 2, offset)) << kind;
    // An intersection of both lines: the second (the other object) is the last usable one.
    ASSERT_TRUE(OffsetFromSnappedEdges(base, {snap(6, first, second)}, c_WorldPlane, 0, offset));
    ExpectRulePoint(base + offset, {0, 3, 7});
    // An edge through the base point is ignored.
    EXPECT_FALSE(OffsetFromSnappedEdges({5, 0, 1}, {snap(3, first)}, c_WorldPlane, 2, offset));
}

TEST_F(TransformRulesTest, MirrorPlaneStandsOnTheFrameThroughTheEndPointDroppedOntoIt)
{
    CRefPtr<TransformFactoryBase> mirror = Make(L"mirror", {CreatePointObject({2, 3, 4})});
    mirror->SetCoordinateFrameInput(1, c_WorldPlane);
    mirror->SetPointInput(2, {1, 0, 7});
    ExpectRulePoint(*PreviewPoint(*mirror), {2, -3, 4});
    ASSERT_EQ(mirror->GetUIObjects().size(), 1u);
    const Curve* line = dynamic_cast<const Curve*>(mirror->GetUIObjects().front().Get());
    ASSERT_NE(line, nullptr);
    ExpectRulePoint(line->GetEndPoint(), {1, 0, 0});
    EXPECT_TRUE(line->HasFlag(ObjectFlags::NotHitTestable));
    // Copies by default keep the originals as they are; "Delete inputs" shows them as wireframe.
    EXPECT_EQ(mirror->GetOriginalsDisplay(), OriginalsDisplay_Normal);
    mirror->SetBoolInput(3, true);
    mirror->Update();
    EXPECT_EQ(mirror->GetOriginalsDisplay(), OriginalsDisplay_Wireframe);
    EXPECT_EQ(mirror->GetOriginalObjects().front()->GetDisplayMode(), DisplayMode_Wireframe);
    mirror->Cancel();
}

TEST_F(TransformRulesTest, OrientLineToLineScalingModesAndTheFallbackAxis)
{
    struct Case
    {
        const wchar_t* scaling;
        P target0, target1;
        P point, image;
    };
    const Case cases[] = {
        {L"Uniform", {5, 5, 0}, {5, 7, 0}, {1, 0, 1}, {5, 7, 2}},
        {L"stretch", {5, 5, 0}, {5, 7, 0}, {1, 0, 1}, {5, 7, 1}},
        {L"none", {5, 5, 0}, {5, 7, 0}, {1, 0, 1}, {5, 6, 1}},
        {L"sideways", {5, 5, 0}, {5, 7, 0}, {1, 0, 1}, {5, 7, 2}},
        // Antiparallel in the xy plane: turned upside down about the fallback axis u × z.
        {L"none", {5, 5, 0}, {4, 5, 0}, {1, 1, 1}, {4, 6, -1}},
    };
    for (const Case& c : cases)
    {
        CRefPtr<TransformFactoryBase> orient = Make(L"orientlinetoline");
        orient->SetPointInput(1, {0, 0, 0});
        orient->SetPointInput(2, {1, 0, 0});
        orient->SetPointInput(3, c.target0);
        orient->SetPointInput(4, c.target1);
        orient->SetInput(6, QorVariant(c.scaling));
        ExpectRulePoint(*Image(*orient, c.point), c.image, QString::fromWCharArray(c.scaling).toStdString());
    }

    // Once turned about z, lines that become parallel keep turning about z.
    CRefPtr<TransformFactoryBase> orient = Make(L"orientlinetoline");
    orient->SetPointInput(1, {0, 0, 0});
    orient->SetPointInput(2, {1, 0, 0});
    orient->SetPointInput(3, {0, 0, 0});
    orient->SetPointInput(4, {0, 1, 0});
    orient->SetInput(6, QorVariant(L"none"));
    ASSERT_TRUE(Image(*orient, {}));
    orient->SetPointInput(4, {-1, 0, 0});
    ExpectRulePoint(*Image(*orient, {1, 1, 1}), {-1, -1, 1});
}

TEST_F(TransformRulesTest, AlignLinesBoxesUpEachOnItsOwnOrAsAGroup)
{
    for (const bool group : {false, true})
    {
        std::vector<GeomObjectBase*> boxes;
        for (int i = 0; i < 3; ++i)
            boxes.push_back(CreateBox(WorldAt({3.0 * i, 0, 0}), 1, 5 + 2 * i, 1));
        CRefPtr<TransformFactoryBase> align = Make(L"align", boxes);
        align->SetCoordinateFrameInput(1, WorldAt({0, 10, 0}));
        align->SetInput(2, QorVariant(L"horizontaltop"));
        align->SetBoolInput(3, group);
        align->Update();
        ASSERT_EQ(align->GetCreatedObjects().size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            BoundingBox box;
            ASSERT_TRUE(align->GetCreatedObjects()[i]->GetBoundingBox(box));
            EXPECT_NEAR(box.max.y, group ? 5 + 2 * i + 1 : 10, 1e-9) << group << i;
            EXPECT_NEAR(box.min.x, 3.0 * i, 1e-9);
        }
        align->Cancel();
    }
    EXPECT_EQ(AlignModeFromName(L"VERTICALLEFT"), AlignMode_VerticalLeft);
    EXPECT_EQ(AlignModeFromName(L"diagonal"), AlignMode_HorizontalCenter);
}

// A 10 by 4 frame at the world origin, dragged at corner 3.
class ObjectFrameTest : public TransformRulesTest
{
protected:
    CRefPtr<TransformFactoryBase> Drag(const wchar_t* name, int grip, const P& reference, GeomObjectBase* object)
    {
        CRefPtr<TransformFactoryBase> factory = Make(name, {object});
        factory->SetCoordinateFrameInput(1, c_WorldPlane);
        factory->SetDoubleInput(2, 10);
        factory->SetDoubleInput(3, 4);
        factory->SetIntInput(4, grip);
        factory->SetPointInput(5, grip == 4 ? P{5, 4, 0} : P{10, 4, 0});
        factory->SetPointInput(6, reference);
        return factory;
    }
};

TEST_F(ObjectFrameTest, CornerDragsScaleAboutTheCentreOrFlatten)
{
    // (15, 6): both ratios 2, uniform about the centre (5, 2).
    ExpectRulePoint(*PreviewPoint(*Drag(L"objectframescale", 3, {15, 6, 0}, CreatePointObject({10, 4, 1}))), {15, 6, 2});
    // The same within the plane.
    CRefPtr<TransformFactoryBase> planar = Drag(L"objectframescale", 3, {15, 6, 0}, CreatePointObject({10, 4, 1}));
    planar->SetIntInput(7, 2);
    ExpectRulePoint(*PreviewPoint(*planar), {15, 6, 1});
    // (15, 2) lies on the centre's x line: flattened onto the plane y = 2.
    ExpectRulePoint(*PreviewPoint(*Drag(L"objectframescale", 3, {15, 2, 0}, CreatePointObject({10, 4, 1}))), {10, 2, 1});
    // Across the centre in x: mirrored through it, a real mirrored object.
    ExpectRulePoint(*PreviewPoint(*Drag(L"objectframescale", 3, {-5, 6, 0}, CreatePointObject({10, 4, 0}))), {-5, 6, 0});
    // The rotation grip is no corner.
    EXPECT_FALSE(PreviewPoint(*Drag(L"objectframescale", 4, {15, 6, 0}, CreatePointObject({10, 4, 0}))));
}

TEST_F(ObjectFrameTest, SnappingToTheMirroredCornerMakesAMirroredCopy)
{
    CRefPtr<PointObject> original(CreatePointObject({10, 4, 0}));
    CRefPtr<TransformFactoryBase> drag = Drag(L"objectframescale", 3, {-10, 4, 0}, original);
    drag->SetBoolInput(10, true);
    ExpectRulePoint(*PreviewPoint(*drag), {-10, 4, 0});
    EXPECT_FALSE(original->IsHidden());
    EXPECT_TRUE(drag->GetMakeCopies());
    drag->SetPointInput(6, P{15, 6, 0});
    ExpectRulePoint(*PreviewPoint(*drag), {15, 6, 0});
    EXPECT_TRUE(original->IsHidden());
    drag->Cancel();
}

TEST_F(ObjectFrameTest, RotationGripTurnsFromTheFrameUpDirection)
{
    // Dragged to the right of the centre (5, 2): a quarter turn clockwise, 270 degrees.
    ExpectRulePoint(*PreviewPoint(*Drag(L"objectframerotate", 4, {9, 2, 0}, CreatePointObject({5, 4, 0}))), {7, 2, 0});
    EXPECT_FALSE(PreviewPoint(*Drag(L"objectframerotate", 3, {9, 2, 0}, CreatePointObject({5, 4, 0}))));
}

// Axis snapping decides in pixels of the view the cursor is in.
TEST_F(ObjectFrameTest, TheCursorAlongAFrameEdgeScalesAlongThatAxisOnly)
{
    static View view;
    view.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
    view.SetScreenSize(400, 400);
    GetTransformLinks().viewOfPickedPoint = [](const PickedPoint&) -> const View* { return &view; };
    GetTransformLinks().isShiftHeld = [] { return false; };
    auto pickedAt = [](const P& point, double dx, double dy)
    {
        BasePoint2D<double> pixel;
        view.ProjectPointToScreen(point, pixel);
        return CRefPtr<PickedPoint>(CreatePickedPoint(point, {pixel.x + dx, pixel.y + dy}, {}, nullptr));
    };
    CRefPtr<TransformFactoryBase> drag = Drag(L"objectframescale", 3, {15, 6, 0}, CreatePointObject({10, 4, 0}));
    // 3 pixels off the x edge line through the grab point (10, 4), far along it: one axis, x.
    drag->SetInput(6, QorVariant(static_cast<QorScriptable*>(pickedAt({15, 4, 0}, 0, 3).Get())));
    std::optional<P> moved = PreviewPoint(*drag);
    int32_t dim = 0;
    EXPECT_TRUE(drag->GetIntInput(7, dim));
    EXPECT_EQ(dim, 1);
    ExpectRulePoint(*moved, {15, 4, 0});
    // Far from both lines: uniform again, and axis snapping stays off from then on.
    drag->SetInput(6, QorVariant(static_cast<QorScriptable*>(pickedAt({15, 6, 0}, 200, -200).Get())));
    PreviewPoint(*drag);
    drag->GetIntInput(7, dim);
    EXPECT_EQ(dim, 3);
    drag->SetInput(6, QorVariant(static_cast<QorScriptable*>(pickedAt({15, 4, 0}, 0, 3).Get())));
    PreviewPoint(*drag);
    drag->GetIntInput(7, dim);
    EXPECT_EQ(dim, 3);
    drag->Cancel();
    GetTransformLinks() = TransformLinks();
}
} // namespace
