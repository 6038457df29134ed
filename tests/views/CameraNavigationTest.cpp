// The camera moves of a viewport as navigation, the 3D mouse, gestures and scripts call them: orbit, pan,
// zoom with its forward slide, wheel steps, angles, the lens, resets, and the screen rays of pickers.

#include "ViewportInputFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "runtime/InputState.h"

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

class CameraNavigationTest : public ViewportInputTest
{
protected:
    void SetUp() override
    {
        ViewportInputTest::SetUp();
        // A skip in the base SetUp returns from that function only, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        // The cursor away from every viewport: wheel steps then zoom about the centre.
        QCursor::setPos(QPoint(1200, 1000));
        // Runs the event loop for 20 ms, so that the cursor's move is handled before the test
        // begins.
        QTest::qWait(20);
    }
};

// Compares each coordinate by itself; the tolerance is not a distance.
void ExpectNearPoint(const P3& a, const P3& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

// An empty or unknown name means Fit. "defaults" shows that a known name at the start is not
// enough.
TEST(ResetModeNames, WholeNamesInAnyCase)
{
    EXPECT_EQ(ParseResetMode(L"HardDefault"), ResetMode_HardDefault);
    EXPECT_EQ(ParseResetMode(L"SELECTED"), ResetMode_Selected);
    EXPECT_EQ(ParseResetMode(L"all"), ResetMode_All);
    EXPECT_EQ(ParseResetMode(L"default"), ResetMode_Default);
    EXPECT_EQ(ParseResetMode(L""), ResetMode_Fit);
    EXPECT_EQ(ParseResetMode(L"fit"), ResetMode_Fit);
    EXPECT_EQ(ParseResetMode(L"defaults"), ResetMode_Fit);
}

TEST_F(CameraNavigationTest, AnglesOfTheDefaultViewAndTheirRoundTrip)
{
    Viewport* v = panel->Get3DViewport();
    double leftRight = 0, upDown = 0, tilt = 0;
    v->GetAngles(&leftRight, &upDown, &tilt);
    // The angles are in radians; dividing by c_Degree gives degrees, and the tolerance fits the
    // two decimals written here.
    EXPECT_NEAR(leftRight / c_Degree, 26.57, 0.005);
    EXPECT_NEAR(upDown / c_Degree, 65.91, 0.005);
    EXPECT_NEAR(tilt, 0, 1e-12);

    // Straight down at the pivot with up +Y.
    v->SetAngles(0, 0, 0);
    ExpectNearPoint(v->GetView().DirectionAxis, {0, 0, -1});
    ExpectNearPoint(v->GetView().TrueUpAxis, {0, 1, 0});
    // Left-right, up-down and tilt in radians. Up-down counts from straight down, so 1.5707963
    // looks level. No row has up-down 0: there left-right and tilt turn about the same axis and
    // could not be told apart.
    const double angles[][3] = {{0.3, 1.0, 0}, {-2.5, 2.0, 0.4}, {3.0, 0.5, -1.2}, {1.0, 1.5707963, 0}};
    for (const auto& a : angles)
    {
        v->SetAngles(a[0], a[1], a[2]);
        v->GetAngles(&leftRight, &upDown, &tilt);
        EXPECT_NEAR(leftRight, a[0], 1e-9);
        EXPECT_NEAR(upDown, a[1], 1e-9);
        EXPECT_NEAR(tilt, a[2], 1e-9);
    }
    // Not finite: refused.
    const View before = v->GetView();
    v->SetAngles(NAN, 0, 0);
    v->RotateView(0, INFINITY, 0, false);
    // An unchanged revision shows that the refused calls did not touch the view at all, not merely
    // that the angles look the same.
    EXPECT_EQ(v->GetView().Revision, before.Revision);
}

TEST_F(CameraNavigationTest, RotationStylesOrbitThePivotOrTurnTheEye)
{
    Viewport* v = panel->Get3DViewport();
    const P3 pivot{1, 2, 0};
    v->SetRotationPivot(pivot);
    // Orbiting keeps the eye on a sphere about the pivot, so this distance has to survive the
    // turn.
    const double d = (pivot - v->GetView().Camera).Length();
    v->RotateView(0, 0.1, 0, false);
    EXPECT_NEAR((pivot - v->GetView().Camera).Length(), d, 1e-9);
    ExpectNearPoint(v->GetRotationPivot(), pivot);

    // 35° about the world Z axis: the left-right angle moves by as much.
    double before = 0, after = 0;
    // Angles that are not wanted may be passed as null.
    v->GetAngles(&before, nullptr, nullptr);
    v->RotateView(35 * c_Degree, 0, 0, false);
    v->GetAngles(&after, nullptr, nullptr);
    EXPECT_NEAR(after - before, 35 * c_Degree, 1e-9);

    // In this style the roles swap: the eye stays where it is and the pivot swings round it.
    GetViewSettings().rotationStyle = RotationStyle_FirstPerson;
    const P3 eye = v->GetView().Camera;
    v->RotateView(0.2, 0.1, 0, false);
    ExpectNearPoint(v->GetView().Camera, eye);
    EXPECT_GT((v->GetRotationPivot() - pivot).Length(), 0.1);
}

TEST_F(CameraNavigationTest, PanStepOfTenMovesByTheScale)
{
    Viewport* top = panel->GetTopViewport();
    ASSERT_EQ(top->GetView().Scale, 30);
    // Copies, taken before the pan, because the view changes in place.
    const P3 camera = top->GetView().Camera, pivot = top->GetRotationPivot(), right = top->GetView().RightAxis;
    // Ten steps make one whole Scale, so with a scale of 30 one step is 3 units. The pivot moves
    // along with the camera, so the two keep their offset.
    top->PanView(10, 0, 0);
    ExpectNearPoint(top->GetView().Camera, camera + right * 30);
    ExpectNearPoint(top->GetRotationPivot(), pivot + right * 30);
}

TEST_F(CameraNavigationTest, PerspectiveZoomApproachesThePivotAndSlidesPastIt)
{
    Viewport* v = panel->Get3DViewport();
    ASSERT_TRUE(v->GetView().Perspective);
    // A reference: view.Camera below is always the current eye, while D keeps the direction from
    // the start.
    View& view = v->GetView();
    const P3 D = view.DirectionAxis;
    v->SetRotationPivot(view.Camera + D * 20);
    // The factor scales the distance to the pivot: 20 ahead becomes 10.
    v->ZoomView(0.5, nullptr, false);
    EXPECT_NEAR((v->GetRotationPivot() - view.Camera).Dot(D), 10, 1e-9);

    // Close to the pivot each wheel step slides the eye on: by 1, then 1.5 and 2 while they follow within
    // half a second.
    v->SetRotationPivot(view.Camera + D * 0.5);
    for (const double step : {1.0, 1.5, 2.0})
    {
        const P3 eye = view.Camera;
        v->MouseWheelZoom(120, false, 0);
        EXPECT_NEAR((view.Camera - eye).Dot(D), step, 1e-9);
        // The pivot is pushed ahead as well and ends one step in front of the eye. In the first
        // round the eye moves 1 and the pivot goes from 0.5 to 2 ahead of the old eye.
        EXPECT_NEAR((v->GetRotationPivot() - view.Camera).Dot(D), step, 1e-9);
        // Short enough for the next step to count as following, so the slide keeps growing.
        QTest::qWait(100);
    }
}

TEST_F(CameraNavigationTest, WheelNotchesAndZoomAboutAPixel)
{
    Viewport* top = panel->GetTopViewport();
    View& view = top->GetView();
    // Only the sign of the delta counts, not its size: -3 zooms out by the same 1.25 as -120. Each
    // factor applies to the scale the previous row left: 30 becomes 24, then 30 again.
    const struct
    {
        int delta;
        bool fine;
        double factor;
    } notches[] = {{120, false, 0.8}, {-120, false, 1.25}, {120, true, 0.95}, {-120, true, 1 / 0.95}, {-3, false, 1.25}};
    for (const auto& notch : notches)
    {
        const double scale = view.Scale;
        top->MouseWheelZoom(notch.delta, notch.fine, 0);
        EXPECT_NEAR(view.Scale, scale * notch.factor, 1e-9);
    }
    // The world point under a pixel 50 pixels from the centre stays under it.
    const QPoint pixel(int(view.ScreenCenterX) + 50, int(view.ScreenCenterY));
    P3 origin, direction;
    // The ray's origin serves as the world point: in this parallel view every point of the ray
    // falls on the same pixel.
    view.CreateScreenRay(pixel.x(), pixel.y(), origin, direction);
    top->ZoomView(0.5, &pixel, false);
    const BasePoint2D<double> s = Screen(*top, origin);
    EXPECT_NEAR(s.x, pixel.x(), 1e-6);
    EXPECT_NEAR(s.y, pixel.y(), 1e-6);
    // Nothing while the mouse is held by someone.
    const double scale = view.Scale;
    top->grabMouse();
    top->MouseWheelZoom(120, false, 0);
    // Released before the check, so that a failure does not leave the mouse grabbed.
    top->releaseMouse();
    EXPECT_EQ(view.Scale, scale);
}

TEST_F(CameraNavigationTest, LensAngleOnlyInPerspectiveAndWithinItsRange)
{
    Viewport* v = panel->Get3DViewport();
    EXPECT_DOUBLE_EQ(v->GetPerspectiveFOV(), 0.48);
    // π, 0 and NaN are all refused, so one check after the three calls still finds the initial
    // 0.48.
    v->SetPerspectiveFOV(3.141592653589793);
    v->SetPerspectiveFOV(0);
    v->SetPerspectiveFOV(NAN);
    EXPECT_DOUBLE_EQ(v->GetPerspectiveFOV(), 0.48);
    v->SetPerspectiveFOV(1.0);
    EXPECT_DOUBLE_EQ(v->GetPerspectiveFOV(), 1.0);
    Viewport* top = panel->GetTopViewport();
    top->SetPerspectiveFOV(1.0);
    // A parallel view reports a lens angle of 0, and the refused call leaves its scale alone too.
    EXPECT_EQ(top->GetPerspectiveFOV(), 0);
    EXPECT_EQ(top->GetView().Scale, 30);
}

TEST_F(CameraNavigationTest, ResetsFitTheSelectionEverythingOrTheDefault)
{
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_NE(database, nullptr);
    // The resets below depend on all objects in the document, so a leftover one would change their
    // results.
    ASSERT_TRUE(database->GetObjects().empty()) << "the test needs an empty document";
    Viewport* top = panel->GetTopViewport();
    top->PanView(5, 5, 0);
    // Reset returns the mode it really used: with nothing to fit, Fit falls back to Default.
    EXPECT_EQ(top->Reset(ResetMode_Fit, nullptr, nullptr), ResetMode_Default);
    ExpectNearPoint(top->GetView().Camera, {0, 0, 50});

    BaseParamPlane<double> frame;
    frame.origin = {40, 40, 0};
    CRefPtr<BRep> box = CreateBox(frame, 2, 2, 2);
    database->AddObject(box.Get());
    EXPECT_EQ(top->Reset(ResetMode_Fit, nullptr, nullptr), ResetMode_All);
    // The box reaches from (40, 40, 0) to (42, 42, 2), and its centre becomes the pivot.
    ExpectNearPoint(top->GetRotationPivot(), {41, 41, 1}, 1e-6);
    box->SetSelected(true);
    top->Reset(ResetMode_Default, nullptr, nullptr);
    EXPECT_EQ(top->Reset(ResetMode_Selected, nullptr, nullptr), ResetMode_Selected);
    box->SetSelected(false);

    // Reversing the top view makes it the bottom one; the hard default also takes that back, as
    // the name shows.
    top->SetReversed(true);
    EXPECT_EQ(GetName(top), L"Bottom");
    EXPECT_EQ(top->Reset(ResetMode_HardDefault, nullptr, nullptr), ResetMode_HardDefault);
    EXPECT_EQ(GetName(top), L"Top");
    // Leaves the document empty again, as the check at the start of this test demands.
    database->RemoveObject(box.Get());
}

TEST_F(CameraNavigationTest, ScreenRaysMeetPlanesAndLines)
{
    Viewport* top = panel->GetTopViewport();
    const View& view = top->GetView();
    P3 point;
    ASSERT_TRUE(top->CalculateSimpleMousePoint(view.ScreenCenterX + 10, view.ScreenCenterY, point));
    // Ten pixels right of the centre, in world units, on the plane z = 0.
    ExpectNearPoint(point, {10 * view.PixelSize, 0, 0}, 1e-9);
    // A line along X under the pixel of x = 5.
    BaseLine3D<double> line{{0, 3, 2}, {1, 3, 2}};
    double t = 0;
    BasePoint2D<double> s = Screen(*top, {5, 3, 2});
    ASSERT_TRUE(top->CalculateScreenRayLineClosestPoint(s.x, s.y, line, point, &t));
    EXPECT_NEAR(t, 5, 1e-9);

    // Perspective: a line running straight away from the eye shows only up to its vanishing point.
    Viewport* v = panel->Get3DViewport();
    const View& pv = v->GetView();
    // Ten ahead of the eye and two below it. The line runs parallel to the view direction, so its
    // offset on screen shrinks with depth, 2/10 at the start and 2/15 at t = 5, but never reaches
    // 0.
    const P3 start = pv.Camera + pv.DirectionAxis * 10 + pv.TrueUpAxis * -2;
    line = {start, start + pv.DirectionAxis};
    BasePoint2D<double> near = Screen(*v, start + pv.DirectionAxis * 5);
    ASSERT_TRUE(v->CalculateScreenRayLineClosestPoint(near.x, near.y, line, point, &t));
    EXPECT_NEAR(t, 5, 1e-6);
    // The vanishing point is the screen centre; a pixel beyond it, above the centre, shows no point.
    EXPECT_FALSE(v->CalculateScreenRayLineClosestPoint(pv.ScreenCenterX, pv.ScreenCenterY - 20, line, point, &t));
}
