// Construction planes: the global plane and each viewport's own plane, the choice of a plane for a normal,
// views restored from files, linked ortho views and the common scale of a reset.

#include "ViewPanelFixture.h"

#include "views/ActiveViewport.h"
#include "views/ConstructionPlanes.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <cmath>
#include <limits>

namespace
{
using P3 = BasePoint3D<double>;
using Plane = BaseParamPlane<double>;

// Coordinates are compared one by one, so the tolerance bounds each axis, not the distance. A NaN
// coordinate fails too, because no comparison with NaN holds.
void ExpectPoint(const P3& actual, const P3& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// For planes that went through arithmetic. Where a viewport must hold the very plane it was given,
// the tests use EXPECT_EQ instead.
void ExpectPlane(const Plane& actual, const Plane& expected)
{
    ExpectPoint(actual.origin, expected.origin);
    ExpectPoint(actual.xaxis, expected.xaxis);
    ExpectPoint(actual.yaxis, expected.yaxis);
    ExpectPoint(actual.zaxis, expected.zaxis);
}

// Turned by the angle (degrees) about the world X axis.
Plane TiltedAboutX(double degrees, const P3& origin = {0, 0, 0})
{
    // The frame stays right-handed: for 30°, Y is (0, 0.866, 0.5) and the normal X × Y is (0,
    // -0.5, 0.866).
    const double a = degrees * M_PI / 180;
    return {origin, {1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}};
}

// The unit vector at the angle (degrees) from +Z towards the direction.
P3 Tilt(const P3& towards, double degrees)
{
    const double a = degrees * M_PI / 180;
    // The result has unit length only if the direction is itself a unit vector perpendicular to
    // +Z. 2° towards +X gives about (0.035, 0, 0.999).
    return P3{0, 0, 1} * std::cos(a) + towards * std::sin(a);
}

class CPlaneTest : public ViewPanelTest
{
protected:
    void SetUp() override
    {
        ViewPanelTest::SetUp();
        if (IsSkipped())
            return;
        // The global plane outlives a test, so it and both switches are put into a known state
        // before the panel and its viewports are shown.
        SetCPlane(c_WorldPlane, false, false);
        panel = ShowPanel(801, 601);
    }
    void TearDown() override
    {
        // Keeps this test's plane from reaching the next one. The guard matches SetUp, which
        // leaves the plane alone when the test is skipped.
        if (!IsSkipped())
            SetCPlane(c_WorldPlane, false, false);
        ViewPanelTest::TearDown();
    }

    ViewPanel* panel = nullptr;
};
} // namespace

// The two flags of SetCPlane are "apply to all views" and "orient the ortho views". Each call
// replaces the plane and both flags, so the three stages don't build on each other.
TEST_F(CPlaneTest, ViewportsDerivePlanesFromTheSwitches)
{
    // Not applied to all views: the 3D viewport works on the plane, Top stays a world Top view.
    const Plane tilted = TiltedAboutX(30);
    ASSERT_TRUE(SetCPlane(tilted, false, false));
    ExpectPlane(panel->Get3DViewport()->GetCPlane(), tilted);
    EXPECT_EQ(panel->GetTopViewport()->GetCPlane(), c_WorldPlane);
    ExpectPoint(panel->GetTopViewport()->GetView().DirectionAxis, {0, 0, -1});
    EXPECT_FALSE(ShouldDisplayPointsInCPlaneCoordinates());

    // Applied without orienting: a plane facing +X is drawn on in the Right view; Top sees it edge-on.
    const Plane facingX{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    // The Right view looks along -X, straight at this plane. The Top view's direction, -Z, lies
    // within the plane, so Top falls back to the world plane.
    ASSERT_TRUE(SetCPlane(facingX, true, false));
    EXPECT_EQ(panel->GetRightViewport()->GetCPlane(), facingX);
    ExpectPoint(panel->GetRightViewport()->GetView().DirectionAxis, {-1, 0, 0});
    EXPECT_EQ(panel->GetTopViewport()->GetCPlane(), c_WorldPlane);
    EXPECT_TRUE(ShouldDisplayPointsInCPlaneCoordinates());

    // Applied and oriented: the ortho cameras turn to face the plane.
    ASSERT_TRUE(SetCPlane(tilted, true, true));
    ExpectPlane(panel->GetTopViewport()->GetCPlane(), tilted);
    ExpectPoint(panel->GetTopViewport()->GetView().DirectionAxis, -tilted.zaxis);
    // Front is derived from the turned frame: its up is the plane's normal and its own normal is
    // minus the plane's Y, which keeps X × Y = Z.
    ExpectPlane(panel->GetFrontViewport()->GetCPlane(), {{0, 0, 0}, tilted.xaxis, tilted.zaxis, -tilted.yaxis});
    // The suffix marks an ortho view that has turned with the plane; the 3D label stays without
    // it.
    EXPECT_EQ(panel->GetTopViewport()->GetDisplayLabel(), L"TopViewLabel CPlane");
    EXPECT_EQ(panel->Get3DViewport()->GetDisplayLabel(), L"3DViewLabel");
}

TEST_F(CPlaneTest, MovingThePlaneWithoutTurningKeepsTheOrthoCameraOverIt)
{
    Viewport* top = panel->GetTopViewport();
    top->GetView().SetCamera({3, 4, 50}, false);
    // The axes equal the world axes, so only the origin's shift of (0, 0, 10) is added to the
    // panned camera: (3, 4, 50) becomes (3, 4, 60).
    ASSERT_TRUE(SetCPlane({{0, 0, 10}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, true));
    ExpectPoint(top->GetView().Camera, {3, 4, 60});
    ExpectPoint(top->GetRotationPivot(), {0, 0, 10});
    // A real turn puts the default position back.
    ASSERT_TRUE(SetCPlane(TiltedAboutX(45, {0, 0, 10}), true, true));
    // The pan of (3, 4) is dropped. The camera stands 50 units along the new normal from the
    // plane's origin, at about (0, -35.36, 45.36).
    ExpectPoint(top->GetView().Camera, P3{0, 0, 10} + TiltedAboutX(45).zaxis * 50);
}

TEST_F(CPlaneTest, ResetOnlyLeavesANonWorldPlane)
{
    // SetUp left the world plane with both switches off. Since the plane is already the world
    // plane, this call must leave the switches off too, whereas the later reset turns both on.
    ResetCPlane();
    EXPECT_FALSE(GetApplyGlobalCPlaneToAllViews());
    EXPECT_FALSE(GetCPlaneOrientOrthoViews());
    ASSERT_TRUE(SetCPlane(TiltedAboutX(10), false, false));
    ResetCPlane();
    EXPECT_TRUE(IsWorldCPlane());
    EXPECT_TRUE(GetApplyGlobalCPlaneToAllViews());
    EXPECT_TRUE(GetCPlaneOrientOrthoViews());
}

TEST_F(CPlaneTest, UnusableFramesAreRefusedAndChangeNoViewport)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // In order: a NaN origin, an infinite X, a NaN normal, a zero X, and a Y parallel to X, which
    // spans no plane.
    const Plane bad[] = {
        {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {inf, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}},
        {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}},
    };
    // A copy, because GetView gives access to the live view and a reference would follow any
    // change the refused call made.
    const View before = panel->GetTopViewport()->GetView();
    for (const Plane& plane : bad)
    {
        EXPECT_FALSE(SetCPlane(plane, true, true));
        EXPECT_TRUE(IsWorldCPlane());
        EXPECT_EQ(panel->GetTopViewport()->GetView().Camera, before.Camera);
        // Camera, direction, up and scale are usable here, so the refusal has to come from the
        // plane.
        EXPECT_FALSE(SetTopBottomView(plane, {0, 0, 50}, {0, 0, -1}, {0, 1, 0}, 30, false));
        EXPECT_EQ(panel->GetTopViewport()->GetCPlane(), c_WorldPlane);
    }
    // A frame that is nearly orthonormal is made orthonormal, X kept.
    ASSERT_TRUE(SetCPlane({{1, 2, 3}, {2, 0, 0}, {0.1, 3, 0}, {0, 0, 7}}, false, false));
    ExpectPlane(GetGlobalCPlane(), {{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});

    // File views: nothing at all for non-finite numbers, a zero direction or an up along the direction.
    EXPECT_FALSE(Set3DView(c_WorldPlane, {nan, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr, 0.5, true));
    EXPECT_FALSE(Set3DView(c_WorldPlane, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, nullptr, 0.5, true));
    // The direction is twice the length of the up vector, so the parallel test can't rely on the
    // two being equal.
    EXPECT_FALSE(Set3DView(c_WorldPlane, {0, 0, 0}, {0, 0, 2}, {0, 0, 1}, nullptr, 0.5, true));
    EXPECT_FALSE(Set3DView(c_WorldPlane, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr, inf, true));
}

TEST_F(CPlaneTest, FileViewsTakeTheirPivotInFrontOfTheEye)
{
    Viewport* threeD = panel->Get3DViewport();
    const P3 behind{0, -20, 0};
    // The eye is at y = -10 looking along +Y, so a pivot at y = -20 lies behind it and is not
    // used. The expected pivot is the origin, 10 units ahead.
    ASSERT_TRUE(Set3DView(c_WorldPlane, {0, -10, 0}, {0, 1, 0}, {0, 0, 1}, &behind, 20, false));
    EXPECT_FALSE(threeD->GetView().Perspective);
    EXPECT_EQ(threeD->GetView().Scale, 20);
    ExpectPoint(threeD->GetRotationPivot(), {0, 0, 0});
    const P3 ahead{3, 5, 0};
    ASSERT_TRUE(Set3DView(c_WorldPlane, {0, -10, 0}, {0, 1, 0}, {0, 0, 1}, &ahead, 20, false));
    // The given pivot is moved onto the view axis: (3, 5, 0) is 15 units ahead of the eye, which
    // gives (0, 5, 0), without the sideways 3.
    ExpectPoint(threeD->GetRotationPivot(), {0, 5, 0});
}

TEST_F(CPlaneTest, LinkedOrthoViewsFollowAPannedView)
{
    ViewSettings& settings = GetViewSettings();
    // The settings are shared by all tests, so they are copied here and put back at the end. Use
    // EXPECT in between: a failing ASSERT would return before the restore.
    const ViewSettings saved = settings;
    settings.linkOrthoViews = true;
    Viewport* top = panel->GetTopViewport();
    top->SetRotationPivot({4, 6, 0});
    top->GetView().SetCamera({4, 6, 50}, false);
    top->GetView().SetScale(12);
    SynchronizeOrthoViews(top);
    const View& front = panel->GetFrontViewport()->GetView();
    ExpectPoint(panel->GetFrontViewport()->GetRotationPivot(), {4, 6, 0});
    // Front takes over the pivot and scale but keeps its own direction, standing 50 units from the
    // pivot along -Y: (4, -44, 0).
    ExpectPoint(front.Camera, {4, 6 - 50, 0});
    EXPECT_EQ(front.Scale, 12);
    // The 3D viewport in perspective stays.
    EXPECT_TRUE(panel->Get3DViewport()->GetView().Perspective);
    ExpectPoint(panel->Get3DViewport()->GetView().Camera, {25, -50, 25});
    settings = saved;
}

TEST_F(CPlaneTest, FitOnLoadResetsOnlyTheViewsTheFileDidNotSet)
{
    // A marker position that differs from the default cameras, so a view that was reset can be
    // told from one left alone.
    for (Viewport* viewport : panel->GetViewports())
        viewport->GetView().SetCamera({1, 2, 3}, false);
    // The second flag stands for Front and is the one not set, so Front alone returns to its
    // default camera.
    FitToGeometryOnLoad(true, false, true, true);
    EXPECT_EQ(panel->GetTopViewport()->GetView().Camera, (P3{1, 2, 3}));
    EXPECT_EQ(panel->GetRightViewport()->GetView().Camera, (P3{1, 2, 3}));
    EXPECT_EQ(panel->Get3DViewport()->GetView().Camera, (P3{1, 2, 3}));
    ExpectPoint(panel->GetFrontViewport()->GetView().Camera, {0, -50, 0});
}

TEST(ResetScale, DegenerateFitsDoNotSetTheCommonScale)
{
    struct Case
    {
        double scales[3];
        bool degenerate[3];
        double expected;
    };
    // Top sees a vertical line end-on: the larger of Front and Right applies.
    const Case cases[] = {{{0.001, 40, 25}, {true, false, false}, 40},
                          {{10, 40, 25}, {false, false, false}, 40},
                          {{5, 7, 6}, {true, true, true}, 7},
                          {{50, 7, 6}, {true, false, true}, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(CommonOrthoResetScale(c.scales, c.degenerate), c.expected);
}

TEST(CPlaneForNormal, CandidatesInOrderElseAnUprightPlaneThroughTheOrigin)
{
    // There is no fixture here, so the test sets the global plane itself, both now and at the end.
    ASSERT_TRUE(SetCPlane(c_WorldPlane, false, false));
    struct Case
    {
        P3 normal;
        bool eitherSign;
        Plane expected;
    };
    const Plane worldXY = c_WorldPlane;
    const Plane front{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    // A normal 0.5° off still gets the candidate itself, not a tilted copy. With eitherSign an
    // opposite normal also matches and the candidate keeps its own normal; without it, a plane
    // facing the requested way is built.
    const Case cases[] = {
        {{0, 0, 1}, false, worldXY},
        {Tilt({1, 0, 0}, 0.5), false, worldXY},
        {{0, 0, -1}, true, worldXY},
        {{0, 0, -1}, false, {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
        {{0, 1, 0}, true, front},
        {{0, 1, 0}, false, {{0, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
    };
    for (const Case& c : cases)
        ExpectPlane(GetCPlaneForNormal(c.normal, c.eitherSign), c.expected);

    // 2° from every candidate: the constructed plane goes through the world origin, not the global one.
    ASSERT_TRUE(SetCPlane({{5, 5, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, false));
    const P3 normal = Tilt({1, 0, 0}, 2);
    const Plane plane = GetCPlaneForNormal(normal, true);
    ExpectPoint(plane.origin, {0, 0, 0});
    ExpectPoint(plane.zaxis, normal);
    // Upright means that the constructed Y axis never points downwards.
    EXPECT_GE(plane.yaxis.z, 0);
    ASSERT_TRUE(SetCPlane(c_WorldPlane, false, false));
}
