// Dragging the edit frame's grips and the rotation wheels: the mirror, flat-snap and wheel arithmetic, and
// corner and rotation drags run with the mouse in a shown Top viewport, each one undo step.

#include "PointPickerFixture.h"

#include "commands/CommandLink.h"
#include "commands/WaitableObjectManager.h"

#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "picking/GripDrag.h"
#include "picking/ObjectEditFrame.h"
#include "picking/RotationWheels.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "runtime/BoundingBox.h"
#include "views/View.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Bnd_Box.hxx>

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_Pi = 3.14159265358979323846;

// A 4 × 2 frame on the world XY plane with its grip-0 corner at (1, 1).
GripData Frame42(uint32_t fromCorner)
{
    GripData data;
    data.frame.origin = {1, 1, 0};
    data.width = 4;
    data.height = 2;
    data.fromCorner = fromCorner;
    return data;
}

TEST(GripDragArithmetic, MirrorPointsReflectTheCornerAcrossTheOppositeSides)
{
    const GripData data = Frame42(0);
    struct Case
    {
        int grip;
        P3 first, second, mirrorX, mirrorY;
    };
    // Frame corners: 0 (1, 1), 1 (5, 1), 2 (1, 3), 3 (5, 3).
    const Case cases[] = {
        {0, {9, 1, 0}, {1, 5, 0}, {5, 1, 0}, {1, 3, 0}},
        {1, {-3, 1, 0}, {5, 5, 0}, {1, 1, 0}, {1, 3, 0}},
        {2, {9, 3, 0}, {1, -1, 0}, {5, 1, 0}, {1, 1, 0}},
        {3, {-3, 3, 0}, {5, -1, 0}, {1, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        P3 first, second;
        bool firstValid = false, secondValid = false;
        CalcMirrorSnapPoints(data.frame, data.width, data.height, c.grip, first, second, firstValid, secondValid);
        EXPECT_EQ(first, c.first) << "grip " << c.grip;
        EXPECT_EQ(second, c.second) << "grip " << c.grip;
        EXPECT_TRUE(firstValid && secondValid);
        P3 point, normal;
        CalcMirror(data.frame, data.width, data.height, c.grip, 0, point, normal);
        EXPECT_EQ(point, c.mirrorX) << "grip " << c.grip;
        EXPECT_EQ(normal, (P3{1, 0, 0}));
        CalcMirror(data.frame, data.width, data.height, c.grip, 1, point, normal);
        EXPECT_EQ(point, c.mirrorY) << "grip " << c.grip;
        EXPECT_EQ(normal, (P3{0, 1, 0}));
    }
    // A flat frame has no mirror across its height, nor a flat snap along it.
    P3 first, second;
    bool firstValid = false, secondValid = true;
    CalcMirrorSnapPoints(data.frame, 4, 0, 3, first, second, firstValid, secondValid);
    EXPECT_TRUE(firstValid);
    EXPECT_FALSE(secondValid);
    GripData flat = data;
    flat.height = 0;
    P3 flats[2];
    bool active[2] = {};
    CalcFlatSnapPoints(flat, 3, {6, 1.5, 0}, flats, active);
    EXPECT_TRUE(active[0]);
    EXPECT_FALSE(active[1]);
}

TEST(GripDragArithmetic, TheFixedPointAndTheFlatSnapsFollowTheScalingMode)
{
    // About the centre (3, 2) or from the corner opposite the dragged one.
    EXPECT_EQ(GripScaleCenter(Frame42(0), 3), (P3{3, 2, 0}));
    EXPECT_EQ(GripScaleCenter(Frame42(1), 3), (P3{1, 1, 0}));
    EXPECT_EQ(GripScaleCenter(Frame42(1), 0), (P3{5, 3, 0}));
    EXPECT_EQ(GripScaleCenter(Frame42(1), c_RotationGrip), (P3{3, 2, 0}));

    // Corner 3 pressed at (5.2, 3.1): the flat snaps lie on the press point's lines along x and y, level
    // with the fixed point's column and row.
    P3 flats[2];
    bool active[2] = {};
    CalcFlatSnapPoints(Frame42(0), 3, {5.2, 3.1, 0}, flats, active);
    ASSERT_TRUE(active[0] && active[1]);
    EXPECT_NEAR(flats[0].DistanceTo({3, 3.1, 0}), 0, 1e-12);
    EXPECT_NEAR(flats[1].DistanceTo({5.2, 2, 0}), 0, 1e-12);
    CalcFlatSnapPoints(Frame42(1), 3, {5.2, 3.1, 0}, flats, active);
    EXPECT_NEAR(flats[0].DistanceTo({1, 3.1, 0}), 0, 1e-12);
    EXPECT_NEAR(flats[1].DistanceTo({5.2, 1, 0}), 0, 1e-12);
}

TEST(GripDragArithmetic, ACornerDragSnapsToMirrorsOtherCornersAndFlatSnapsInThatOrder)
{
    // Corner 3 of the 4 × 2 frame pressed at (5.2, 3.1).
    const auto record = [](uint32_t fromCorner, double height, bool wholeObjects, int grip = 3)
    {
        GripDragRecord r;
        r.frame = Frame42(fromCorner);
        r.frame.height = height;
        r.grip = grip;
        r.mirrorEnabled = wholeObjects;
        CalcFlatSnapPoints(r.frame, grip, {5.2, 3.1, 0}, r.flatSnapPoint, r.flatSnapActive);
        return r;
    };
    const auto points = [](const GripDragRecord& r)
    {
        std::vector<std::pair<P3, bool>> out;
        for (const GripSnapPoint& snap : CornerDragSnapPoints(r))
            out.emplace_back(snap.point, snap.flat);
        return out;
    };
    using Snaps = std::vector<std::pair<P3, bool>>;
    const P3 flatX{3, 3.1, 0}, flatY{5.2, 2, 0};
    const auto near = [](const Snaps& actual, const Snaps& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            EXPECT_NEAR(actual[i].first.DistanceTo(expected[i].first), 0, 1e-12) << "snap " << i;
            EXPECT_EQ(actual[i].second, expected[i].second) << "snap " << i;
        }
    };
    // About the centre with whole objects: both mirrors, the three other corners, both flat snaps.
    near(points(record(0, 2, true)),
         {{{-3, 3, 0}, false}, {{5, -1, 0}, false}, {{1, 1, 0}, false}, {{5, 1, 0}, false}, {{1, 3, 0}, false},
          {flatX, true}, {flatY, true}});
    // Edit points only: no mirrors.  From a corner: no other corners (the flat snaps then line up with the
    // fixed corner's column and row).
    near(points(record(0, 2, false)), {{{1, 1, 0}, false}, {{5, 1, 0}, false}, {{1, 3, 0}, false},
                                       {flatX, true}, {flatY, true}});
    near(points(record(1, 2, true)), {{{-3, 3, 0}, false}, {{5, -1, 0}, false}, {{1, 3.1, 0}, true},
                                      {{5.2, 1, 0}, true}});
    // A flat frame: one mirror, the corners that differ from the dragged one, the flat snap along x only.
    near(points(record(0, 0, true)),
         {{{-3, 1, 0}, false}, {{1, 1, 0}, false}, {{1, 1, 0}, false}, {{3, 3.1, 0}, true}});
    EXPECT_TRUE(CornerDragSnapPoints(record(0, 2, true, c_RotationGrip)).empty());
}

TEST(GripDragArithmetic, TheDragPlaneTurnsForTheRotationGripAndMeetsTheGridForCorners)
{
    GripData data = Frame42(0);
    data.frame.origin = {1, 1, 0.5};
    const BaseParamPlane<double> world;
    const BaseParamPlane<double> turned = GripDragPlane(data, c_RotationGrip, world);
    EXPECT_EQ(turned.xaxis, (P3{0, 1, 0}));
    EXPECT_EQ(turned.yaxis, (P3{-1, 0, 0}));
    EXPECT_EQ(turned.origin, data.frame.origin);
    // Lined up with the construction plane: its origin moved onto the frame plane.
    EXPECT_EQ(GripDragPlane(data, 3, world).origin, (P3{0, 0, 0.5}));
    BaseParamPlane<double> tilted;
    tilted.xaxis = P3{1, 1, 0}.Normalized();
    tilted.yaxis = P3{-1, 1, 0}.Normalized();
    EXPECT_EQ(GripDragPlane(data, 3, tilted).origin, data.frame.origin);
}

TEST(RotationWheelArithmetic, RadiusAngleAndTransformFrame)
{
    View parallel;
    parallel.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
    parallel.SetScale(12);
    View perspective;
    perspective.SetToDefaultView(BaseParamPlane<double>(), View_3D, true, true);
    EXPECT_DOUBLE_EQ(CalcWheelRadius(3, 4, parallel), 2.5);
    EXPECT_DOUBLE_EQ(CalcWheelRadius(0, 0, parallel), parallel.Scale / 6);
    EXPECT_EQ(CalcWheelRadius(0, 0, perspective), 0);

    // Angles run counter-clockwise from x all the way round: below the x axis they pass π.
    const BaseParamPlane<double> plane({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_NEAR(CalcWheelAngle(plane, {1, 3, 0}), c_Pi / 2, 1e-12);
    EXPECT_NEAR(CalcWheelAngle(plane, {1, -1, 0}), 3 * c_Pi / 2, 1e-12);
    EXPECT_NEAR(CalcWheelAngle(plane, {0, 0.9, 0}), c_Pi + std::atan(0.1), 1e-12);

    // The rotation plane points at the click; a click on the centre gives none.
    BaseParamPlane<double> turn;
    ASSERT_TRUE(CalcWheelRotationPlane(plane, {1, 4, 7}, turn));
    EXPECT_NEAR(turn.xaxis.DistanceTo({0, 1, 0}), 0, 1e-12);
    EXPECT_NEAR(turn.zaxis.DistanceTo({0, 0, 1}), 0, 1e-12);
    EXPECT_FALSE(CalcWheelRotationPlane(plane, {1, 1, 5}, turn));

    BaseMatrix<double> m;
    m.Rotation({1, 2, 3}, {0, 0, 1}, c_Pi / 2);
    const BaseParamPlane<double> frame = WheelXFormFrame(m);
    EXPECT_EQ(frame.origin, (P3{m.m[3][0], m.m[3][1], m.m[3][2]}));
    EXPECT_EQ(frame.xaxis, (P3{m.m[0][0], m.m[0][1], m.m[0][2]}));
    EXPECT_EQ(frame.yaxis, (P3{m.m[1][0], m.m[1][1], m.m[1][2]}));
    EXPECT_EQ(frame.zaxis, (P3{m.m[2][0], m.m[2][1], m.m[2][2]}));
}

TEST(RotationWheelArithmetic, WheelPlanesUseTheGivenAxesThenTheFramesOwn)
{
    const BaseParamPlane<double> wheel({2, 3, 4}, P3{1, 1, 0}.Normalized(), P3{-1, 1, 0}.Normalized(), {0, 0, 1});
    BaseParamPlane<double> planes[c_WheelCount];
    CalcWheelPlanes(wheel, BaseParamPlane<double>(), planes);
    for (const BaseParamPlane<double>& plane : planes)
        EXPECT_EQ(plane.origin, wheel.origin);
    EXPECT_EQ(planes[0].zaxis, (P3{0, 0, 1}));
    EXPECT_EQ(planes[1].zaxis, (P3{0, -1, 0}));
    EXPECT_EQ(planes[2].zaxis, (P3{1, 0, 0}));
    EXPECT_EQ(planes[3].xaxis, wheel.xaxis);
    EXPECT_NEAR(planes[5].zaxis.DistanceTo(wheel.xaxis), 0, 1e-12);
}

// A selected 1 × 0.5 × 0.5 box from (0, 0, 0) in the shown Top viewport (which shows ±2 by ±1.5), its
// frame's grips dragged with the mouse through DragGrip.
class GripDragViewportTest : public PointPickerViewportTest
{
protected:
    void SetUp() override
    {
        PointPickerViewportTest::SetUp();
        if (IsSkipped())
            return;
        box = CreateBox(BaseParamPlane<double>(), 1, 0.5, 0.5);
        GetGeometryDatabase()->AddObject(box);
        box->SetSelected(true);
        GetGripManager().InvalidateGrips();
        GetGripManager().Update();
        ASSERT_TRUE(GetGripManager().GetGripData(viewport, data));
    }
    void TearDown() override
    {
        if (!IsSkipped())
            for (GeomObjectBase* object : std::vector<GeomObjectBase*>(GetGeometryDatabase()->GetObjects().begin(),
                                                                        GetGeometryDatabase()->GetObjects().end()))
                GetGeometryDatabase()->RemoveObject(object);
        PointPickerViewportTest::TearDown();
    }

    // Drags the grip from its anchor to the world point and releases there.
    bool Drag(int grip, const P3& to, const wchar_t* factory)
    {
        const QPoint from = Pixel(grip == c_RotationGrip ? data.frame.Evaluate(data.width / 2, data.height, 0)
                                                         : data.EvaluateCorner(grip));
        const QPoint at = Pixel(to);
        bool started = false;
        UserInput user;
        user.Step([&] { started = DragGrip(viewport, from.x(), from.y(), factory, L"Drag", false, data, grip); });
        user.Move(viewport, (from + at) / 2).Move(viewport, at).Release(viewport, Qt::LeftButton, at);
        EXPECT_TRUE(user.Run());
        return started;
    }

    // The one shown B-rep's box.
    static BoundingBox ShownBox()
    {
        BoundingBox box;
        for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
            if (object->GetType() == GeomObject_BRep && !object->IsHidden())
                object->GetBoundingBox(box);
        return box;
    }

    // The one shown B-rep as OCCT reads it: a valid solid (BRepCheck_Analyzer), and its exact box
    // (BRepBndLib, without the tolerances).
    static BoundingBox OcctBox()
    {
        BoundingBox result;
        for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
            if (object->GetType() == GeomObject_BRep && !object->IsHidden())
            {
                const TopoDS_Shape shape = ToOcctShape(*static_cast<BRep*>(object)->GetIwBrep());
                EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
                Bnd_Box box;
                BRepBndLib::AddOptimal(shape, box, false, false);
                double x0, y0, z0, x1, y1, z1;
                box.Get(x0, y0, z0, x1, y1, z1);
                const P3 corners[2] = {{x0, y0, z0}, {x1, y1, z1}};
                result.Union(corners, 2);
            }
        return result;
    }

    CRefPtr<BRep> box;
    GripData data;
};

TEST_F(GripDragViewportTest, ACornerDragScalesAboutTheOppositeCornerOrTheCentreAsOneUndoStep)
{
    const size_t steps = GetUndoManager().GetUndoCount();
    // From the opposite corner (0, 0): corner 3 at (1, 0.5) dragged to (1.5, 0.75) scales by 1.5 (in depth
    // too, about the frame's middle depth).
    data.fromCorner = 1;
    ASSERT_TRUE(Drag(3, {1.5, 0.75, 0}, L"objectframescale"));
    BoundingBox scaled = OcctBox();
    EXPECT_NEAR(scaled.min.x, 0, 0.01);
    EXPECT_NEAR(scaled.min.y, 0, 0.01);
    EXPECT_NEAR(scaled.max.x, 1.5, 0.01);
    EXPECT_NEAR(scaled.max.y, 0.75, 0.01);
    EXPECT_NEAR(scaled.max.z - scaled.min.z, 0.75, 0.01);
    EXPECT_EQ(GetUndoManager().GetUndoCount(), steps + 1);
    GetUndoManager().ExecUndo();
    EXPECT_EQ(ShownBox().min, (P3{0, 0, 0}));
    EXPECT_EQ(ShownBox().max, (P3{1, 0.5, 0.5}));

    // About the centre (0.5, 0.25): the same drag scales by (1.5 − 0.5) / 0.5 = 2 both ways.
    GetGripManager().Update();
    ASSERT_TRUE(GetGripManager().GetGripData(viewport, data));
    data.fromCorner = 0;
    ASSERT_TRUE(Drag(3, {1.5, 0.75, 0}, L"objectframescale"));
    scaled = OcctBox();
    EXPECT_NEAR(scaled.min.x, -0.5, 0.01);
    EXPECT_NEAR(scaled.max.x, 1.5, 0.01);
    EXPECT_NEAR(scaled.min.y, -0.25, 0.01);
    EXPECT_NEAR(scaled.max.y, 0.75, 0.01);
}

TEST_F(GripDragViewportTest, TheRotationGripTurnsBySignedAnglesAndTheFrameFollows)
{
    // The grip above (0.5, 0.5) dragged round the centre (0.5, 0.25) to its right: a quarter turn clockwise.
    ASSERT_TRUE(Drag(c_RotationGrip, {1.5, 0.25, 0}, L"objectframerotate"));
    const BoundingBox turned = OcctBox();
    EXPECT_NEAR(turned.max.x - turned.min.x, 0.5, 0.01);
    EXPECT_NEAR(turned.max.y - turned.min.y, 1, 0.01);
    BaseParamPlane<double> frame;
    bool rotated = false;
    GetGripManager().GetFrameOrientation(frame, rotated);
    EXPECT_TRUE(rotated);
    EXPECT_NEAR(frame.xaxis.DistanceTo({0, -1, 0}), 0, 0.01) << "clockwise";
    EXPECT_FALSE(GetGripManager().IsKeepingFrame());
}

TEST_F(GripDragViewportTest, APressOffTheFramePlaneStartsNoDragAndLeavesNoUndoStep)
{
    const size_t steps = GetUndoManager().GetUndoCount();
    // A frame seen edge-on: the screen ray runs along its plane.
    GripData edgeOn = data;
    edgeOn.frame = BaseParamPlane<double>({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    const QPoint at = Pixel({0, 0, 0});
    EXPECT_FALSE(DragGrip(viewport, at.x(), at.y(), L"objectframescale", L"Drag", false, edgeOn, 3));
    EXPECT_FALSE(DragGrip(viewport, at.x(), at.y(), L"nosuchfactory", L"Drag", false, data, 3));
    EXPECT_EQ(GetUndoManager().GetUndoCount(), steps);
    EXPECT_FALSE(GetGripManager().IsKeepingFrame());
    EXPECT_THAT(ShownBox().max, NearPoint(P3{1, 0.5, 0.5}));
}
} // namespace

namespace
{
TEST_F(GripDragViewportTest, ACancelledRotationRestoresTheFrameAndChangesNothing)
{
    const size_t steps = GetUndoManager().GetUndoCount();
    GetGripManager().SetFrameOrientation(BaseParamPlane<double>(), false);
    const QPoint from = Pixel(data.frame.Evaluate(data.width / 2, data.height, 0));
    UserInput user;
    user.Step([&] { DragGrip(viewport, from.x(), from.y(), L"objectframerotate", L"Drag", false, data, c_RotationGrip); })
        .Move(viewport, Pixel({1.2, 0.6, 0}))
        .Move(viewport, Pixel({1.5, 0.25, 0}))
        .Step([] { GetWaitableObjectManager().WaitableObjectCancel(CancelReason_Escape); });
    ASSERT_TRUE(user.Run());
    BaseParamPlane<double> frame;
    bool rotated = true;
    GetGripManager().GetFrameOrientation(frame, rotated);
    EXPECT_FALSE(rotated);
    EXPECT_EQ(frame.xaxis, (P3{1, 0, 0}));
    EXPECT_EQ(ShownBox().max, (P3{1, 0.5, 0.5}));
    EXPECT_EQ(GetUndoManager().GetUndoCount(), steps) << "a cancelled drag leaves no undo step";
}

// The Top wheel about the frame centre (0.5, 0.25), radius half the diagonal: pressed on its right, dragged
// to its top and released, then a click beside the wheels ends them.
TEST_F(GripDragViewportTest, AWheelTurnIsOneUndoStepAndWithCtrlLeavesATurnedCopy)
{
    const P3 centre{0.5, 0.25, 0};
    const double radius = 0.5 * std::sqrt(1.25);
    const QPoint right = Pixel(centre + P3{radius, 0, 0}), top = Pixel(centre + P3{0, radius, 0}),
                 between = Pixel(centre + P3{radius, radius, 0} * std::sqrt(0.5)), beside = Pixel({-1.5, -1.2, 0});
    const auto turn = [&](Qt::KeyboardModifiers modifiers)
    {
        GetGripManager().Update();
        ASSERT_TRUE(GetGripManager().GetGripData(viewport, data));
        UserInput user;
        user.Step([&] { OpenObjectFrameRotationWheels(viewport, data); })
            .Move(viewport, right)
            .Wait(60)
            .Press(viewport, Qt::LeftButton, right, modifiers)
            .Move(viewport, between)
            .Move(viewport, top)
            .Release(viewport, Qt::LeftButton, top, modifiers)
            .Move(viewport, beside)
            .Press(viewport, Qt::LeftButton, beside)
            .Release(viewport, Qt::LeftButton, beside);
        ASSERT_TRUE(user.Run());
        EXPECT_FALSE(AreGripsWheelsActive());
    };
    const size_t steps = GetUndoManager().GetUndoCount();
    turn({});
    // A quarter turn counter-clockwise about the centre: 0.5 wide, 1 high.
    BoundingBox turned = OcctBox();
    EXPECT_NEAR(turned.max.x - turned.min.x, 0.5, 0.01);
    EXPECT_NEAR(turned.max.y - turned.min.y, 1, 0.01);
    EXPECT_NEAR((turned.min.x + turned.max.x) / 2, 0.5, 0.01);
    EXPECT_EQ(GetUndoManager().GetUndoCount(), steps + 1);
    GetUndoManager().ExecUndo();
    EXPECT_EQ(ShownBox().min, (P3{0, 0, 0}));
    EXPECT_EQ(ShownBox().max, (P3{1, 0.5, 0.5}));

    // With the copy modifier (the Control role, the Ctrl key): the original stays and a turned
    // copy joins it.
    GetGripManager().InvalidateGrips();
    turn(Qt::ControlModifier);
    std::vector<BoundingBox> shown;
    for (GeomObjectBase* object : GetGeometryDatabase()->GetObjects())
        if (object->GetType() == GeomObject_BRep && !object->IsHidden())
        {
            shown.emplace_back();
            object->GetBoundingBox(shown.back());
        }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].max, (P3{1, 0.5, 0.5})) << "the original keeps its place";
    EXPECT_NEAR(shown[1].max.x - shown[1].min.x, 0.5, 0.01);
    EXPECT_NEAR(shown[1].max.y - shown[1].min.y, 1, 0.01);
}
} // namespace

namespace
{
// The wheel centre dragged from the frame centre (0.5, 0.25) to (0.8, 0.25): the next turn goes about it.
TEST_F(GripDragViewportTest, ADraggedWheelCentreIsWhatTheNextTurnGoesAbout)
{
    const P3 centre{0.8, 0.25, 0};
    const double radius = 0.5 * std::sqrt(1.25);
    const QPoint from = Pixel({0.5, 0.25, 0}), to = Pixel(centre), right = Pixel(centre + P3{radius, 0, 0}),
                 top = Pixel(centre + P3{0, radius, 0}),
                 between = Pixel(centre + P3{radius, radius, 0} * std::sqrt(0.5)), beside = Pixel({-1.5, -1.2, 0});
    BasePoint3D<double> moved;
    UserInput user;
    user.Step([&] { OpenObjectFrameRotationWheels(viewport, data); })
        .Move(viewport, from)
        .Wait(60)
        .Press(viewport, Qt::LeftButton, from)
        .Move(viewport, from + QPoint(30, 0))
        .Move(viewport, to)
        .Release(viewport, Qt::LeftButton, to)
        .Wait(60)
        .Step([&] { moved = GetGripManager().GetWheels().plane.origin; })
        .Move(viewport, right)
        .Wait(60)
        .Press(viewport, Qt::LeftButton, right)
        .Move(viewport, between)
        .Move(viewport, top)
        .Release(viewport, Qt::LeftButton, top)
        .Move(viewport, beside)
        .Press(viewport, Qt::LeftButton, beside)
        .Release(viewport, Qt::LeftButton, beside);
    ASSERT_TRUE(user.Run());
    // Where the pointer went, seen from above.
    EXPECT_THAT((P3{moved.x, moved.y, 0}), NearPoint(centre));
    // A quarter turn counter-clockwise about (0.8, 0.25): x from 0.55 to 1.05, y from −0.55 to 0.45.
    const BoundingBox turned = ShownBox();
    EXPECT_NEAR(turned.min.x, 0.55, 0.01);
    EXPECT_NEAR(turned.max.x, 1.05, 0.01);
    EXPECT_NEAR(turned.min.y, -0.55, 0.01);
    EXPECT_NEAR(turned.max.y, 0.45, 0.01);
}
} // namespace

namespace
{
// The wheels opened and left with a click beside them before any turn, or with the first turn cancelled:
// nothing changes and no undo step is filed.
TEST_F(GripDragViewportTest, WheelsLeftOrCancelledWithoutATurnLeaveNoUndoStep)
{
    const size_t steps = GetUndoManager().GetUndoCount();
    const QPoint beside = Pixel({-1.5, -1.2, 0});
    UserInput user;
    user.Step([&] { OpenObjectFrameRotationWheels(viewport, data); })
        .Move(viewport, beside)
        .Wait(60)
        .Press(viewport, Qt::LeftButton, beside)
        .Release(viewport, Qt::LeftButton, beside);
    ASSERT_TRUE(user.Run());
    EXPECT_FALSE(AreGripsWheelsActive());
    EXPECT_EQ(ShownBox().max, (P3{1, 0.5, 0.5}));
    EXPECT_EQ(GetUndoManager().GetUndoCount(), steps);

    // A turn cancelled with Escape halfway ends the wheels the same way.
    const double radius = 0.5 * std::sqrt(1.25);
    const P3 centre{0.5, 0.25, 0};
    const QPoint right = Pixel(centre + P3{radius, 0, 0}),
                 between = Pixel(centre + P3{radius, radius, 0} * std::sqrt(0.5));
    UserInput cancelled;
    cancelled.Step([&] { OpenObjectFrameRotationWheels(viewport, data); })
        .Move(viewport, right)
        .Wait(60)
        .Press(viewport, Qt::LeftButton, right)
        .Move(viewport, between)
        .Step([] { GetWaitableObjectManager().WaitableObjectCancel(CancelReason_Escape); })
        .Release(viewport, Qt::LeftButton, between);
    ASSERT_TRUE(cancelled.Run());
    EXPECT_FALSE(AreGripsWheelsActive());
    EXPECT_EQ(ShownBox().max, (P3{1, 0.5, 0.5}));
    EXPECT_EQ(GetUndoManager().GetUndoCount(), steps);
}
} // namespace
