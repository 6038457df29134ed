// Navigation the way a user drives it: button drags with their modifier rules, the wheel, and the numbers
// they must hold (the point under the cursor stays under it, 35° per 100 pixels), checked on the camera of
// a shown viewport.

#include "ViewportInputFixture.h"

#include <QWheelEvent>

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

// MotionName uses these values as indices into its name table, so the order here and there must
// stay the same and the numbering must start at 0.
enum Motion
{
    Motion_None,
    Motion_Rotated,
    Motion_Panned,
    Motion_Zoomed
};

// Used for the failure message alone; the table has no fallback, so a new Motion needs a name at
// the same position.
const char* MotionName(Motion m)
{
    const char* names[] = {"none", "rotated", "panned", "zoomed"};
    return names[m];
}

// A zoom changes the scale or the pivot's depth ahead of the eye; a pan moves the eye keeping both.
Motion Classify(const View& before, const P3& pivotBefore, const Viewport& viewport)
{
    // A reference to the live view, so the state to compare with has to be a copy taken before the
    // drag. Direction is tested first because turning about the pivot also moves the eye, which
    // the later tests would take for a pan or a zoom.
    const View& after = viewport.GetView();
    if ((after.DirectionAxis - before.DirectionAxis).Length() > 1e-9)
        return Motion_Rotated;
    // The depth is measured along the view direction, not as the straight distance to the pivot. A
    // sideways shift of the eye would change that distance but leaves the depth alone.
    const double depthBefore = (pivotBefore - before.Camera).Dot(before.DirectionAxis);
    const double depthAfter = (viewport.GetRotationPivot() - after.Camera).Dot(after.DirectionAxis);
    // Scale is compared exactly because a pan has no reason to write it, while the depth is
    // recomputed from moved points and gets a tolerance for rounding.
    if (after.Scale != before.Scale || std::abs(depthAfter - depthBefore) > 1e-9)
        return Motion_Zoomed;
    // Reached with direction, scale and depth unchanged, so what movement of the eye is left is
    // sideways: a pan.
    return (after.Camera - before.Camera).Length() > 1e-9 ? Motion_Panned : Motion_None;
}

class NavigationDragTest : public ViewportInputTest
{
protected:
    // Set in the constructor because gtest runs it before SetUp.
    NavigationDragTest() { m_PanelMode = ViewPanel::ViewMode_Top; }

    // Shows the viewport alone and drags across it.
    void DragIn(Viewport* viewport, Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        // Every viewport that is not the 3D one gets the Top layout, so this helper suits just the
        // two viewports the tests here pass to it.
        panel->SetViewMode(viewport->GetType() == Viewport_3D ? ViewPanel::ViewMode_3D : ViewPanel::ViewMode_Top);
        // Lets the event loop handle the layout change before pixels of the viewport are used.
        QTest::qWait(30);
        PutCursor(viewport, from);
        UserInput user;
        // Run returns after the queued steps have run, so the caller can read the camera straight
        // away. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(user.Drag(viewport, button, from, to, mods).Run());
        EXPECT_FALSE(IsMouseCaptured());
    }

    // A wheel notch over the pixel, with the modifiers held.
    static void Wheel(Viewport* viewport, QPoint pos, int delta, Qt::KeyboardModifiers mods = {})
    {
        PutCursor(viewport, pos);
        // The key pressed is Control whatever the modifiers are, which fits the one modified case
        // in this document.
        if (mods)
            QTest::keyPress(viewport, Qt::Key_Control, mods);
        // The notch goes into the angle delta, where Qt counts 120 for one step of a common wheel;
        // the pixel delta stays null.
        QWheelEvent event(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
        // sendEvent calls the handler directly and returns after it, so callers can compare the
        // view without waiting.
        QCoreApplication::sendEvent(viewport, &event);
        if (mods)
            QTest::keyRelease(viewport, Qt::Key_Control, Qt::NoModifier);
    }
};
} // namespace

TEST_F(NavigationDragTest, PanDragKeepsThePointUnderThePressUnderTheCursor)
{
    // Parallel: the right button pans the Top viewport; perspective: the middle button pans the 3D one.
    for (Viewport* viewport : {panel->GetTopViewport(), panel->Get3DViewport()})
    {
        // Read from the view itself, so the same loop body picks the button, the start pixel and
        // the layout for both projections.
        const bool perspective = viewport->GetView().Perspective;
        const QPoint from = perspective ? QPoint(400, 300) : QPoint(300, 260);
        const QPoint to = from + QPoint(120, 70);
        // DragIn sets the same layout again, but the ray below needs the viewport at its shown
        // size before the drag begins.
        panel->SetViewMode(perspective ? ViewPanel::ViewMode_3D : ViewPanel::ViewMode_Top);
        QTest::qWait(30);
        ASSERT_EQ(viewport->size(), QSize(800, 600));
        // The world point seen under the press at the pivot's depth.
        const View& view = viewport->GetView();
        // The view is a live reference, so the point must be worked out before DragIn moves the
        // camera.
        P3 origin, direction;
        view.CreateScreenRay(from.x(), from.y(), origin, direction);
        const double depth = (viewport->GetRotationPivot() - view.Camera).Dot(view.DirectionAxis);
        // Dividing by the direction's share along the view axis stretches the slanted ray until it
        // meets the plane at the pivot's depth. In parallel projection the depth does not change
        // the pixel, so the ray's origin will do.
        const P3 seen = perspective ? origin + direction * (depth / direction.Dot(view.DirectionAxis)) : origin;
        DragIn(viewport, perspective ? Qt::MiddleButton : Qt::RightButton, from, to);
        // Projected with the camera as it is after the drag: the point first seen at `from` must
        // now appear at `to`, 120 pixels right and 70 down.
        const BasePoint2D<double> now = Screen(*viewport, seen);
        EXPECT_NEAR(now.x, to.x(), 0.5) << (perspective ? "perspective" : "parallel");
        EXPECT_NEAR(now.y, to.y(), 0.5) << (perspective ? "perspective" : "parallel");
    }
}

TEST_F(NavigationDragTest, PanningOnBeyondTheCalmRectangleKeepsScrolling)
{
    Viewport* top = panel->GetTopViewport();
    // The expected values below use 0.05 and 3 as plain numbers. They hold for this starting view,
    // whose Scale is 30, so a changed default should stop the test here.
    ASSERT_DOUBLE_EQ(top->GetView().PixelSize, 0.05);
    const double x0 = top->GetView().Camera.x;
    PutCursor(top, QPoint(400, 300));
    UserInput user;
    user.Press(top, Qt::RightButton, QPoint(400, 300));
    // Steps of 10 pixels that stay inside the rectangle, so up to 710 the camera follows the
    // cursor and nothing scrolls yet.
    for (int x = 410; x <= 710; x += 10)
        user.Move(top, QPoint(x, 300));
    // Out of the calm rectangle (its right edge is 714) at 720, then held 20 pixels further on.
    user.Move(top, QPoint(720, 300)).Move(top, QPoint(740, 300)).Wait(200);
    user.Release(top, Qt::RightButton, QPoint(740, 300));
    ASSERT_TRUE(user.Run());
    // Followed pixel for pixel up to 710, then (20 / 280) × (Scale / 10) a tick.
    const double followed = -(710 - 400) * 0.05;
    // What is left after the followed 310 pixels (15.5 units) is divided by one tick's shift, 20 /
    // 280 × 3 ≈ 0.214. Both are negative because the camera moves left as the cursor goes right.
    const double ticks = (top->GetView().Camera.x - x0 - followed) / (-(20.0 / 280) * 3);
    // How many ticks fit into the wait depends on timing, so the test asks for at least three and
    // for a whole number. Any other movement mixed in would leave a fraction.
    EXPECT_GE(ticks, 3 - 1e-9);
    EXPECT_NEAR(ticks, std::round(ticks), 1e-6);
}

TEST_F(NavigationDragTest, ASmallViewportNeverPansOnItsOwn)
{
    // A panel of 300 × 300 split into viewports of 150 × 150: the calm rectangle is the whole widget, so
    // the view follows the cursor up to the widget's edge without scrolling on.
    m_Window->resize(300, 300);
    // The layout's size is set directly as well as the window's, since the 150 checked below
    // follows from halving 300.
    panel->setGeometry(0, 0, 300, 300);
    panel->SetViewMode(ViewPanel::ViewMode_Split);
    QTest::qWait(50);
    Viewport* top = panel->GetTopViewport();
    ASSERT_EQ(top->width(), 150);
    // Read after the resize, because the pixel size belongs to the viewport's present size.
    const double pixel = top->GetView().PixelSize;
    const double x0 = top->GetView().Camera.x;
    const QPoint from(75, 75);
    PutCursor(top, from);
    UserInput user;
    user.Press(top, Qt::RightButton, from);
    for (int x = 85; x <= 145; x += 10)
        user.Move(top, QPoint(x, 75));
    // The same 200 ms in which the large viewport scrolls by three ticks or more, so scrolling
    // here would show in the camera's position.
    user.Wait(200).Release(top, Qt::RightButton, QPoint(145, 75));
    ASSERT_TRUE(user.Run());
    // Exactly the 70 pixels followed; one extra tick would exceed this tolerance.
    EXPECT_NEAR(top->GetView().Camera.x - x0, -(145 - 75) * pixel, 1e-9);
}

TEST_F(NavigationDragTest, RotateDragTurns35DegreesPer100PixelsAboutThePivot)
{
    Viewport* viewport = panel->Get3DViewport();
    panel->SetViewMode(ViewPanel::ViewMode_3D);
    QTest::qWait(30);
    const BasePoint2D<double> pivot = Screen(*viewport, viewport->GetRotationPivot());
    double before = 0, after = 0;
    viewport->GetAngles(&before, nullptr, nullptr);
    // 100 pixels to the left arrive as ten moves of 10, so the turns of the single moves must add
    // up to the 35 degrees.
    DragIn(viewport, Qt::RightButton, QPoint(500, 300), QPoint(400, 300));
    viewport->GetAngles(&after, nullptr, nullptr);
    EXPECT_NEAR((after - before) / c_Degree, 35, 1e-6);
    // The angle alone would also fit a turn about the eye; the pivot staying on its pixel shows
    // what the view turned about.
    const BasePoint2D<double> now = Screen(*viewport, viewport->GetRotationPivot());
    EXPECT_NEAR(now.x, pivot.x, 0.5);
    EXPECT_NEAR(now.y, pivot.y, 0.5);
}

TEST_F(NavigationDragTest, WheelNotchZoomsKeepingThePointUnderTheCursor)
{
    const QPoint cursor(600, 150);
    struct Case
    {
        int delta;
        Qt::KeyboardModifiers mods;
        double factor;
    };
    // 0.8 and 1.25 cancel out, so the third case starts from the first one's scale again. With
    // Control held a notch is finer, 0.95 instead of 0.8.
    const Case cases[] = {{120, {}, 0.8}, {-120, {}, 1.25}, {120, Qt::ControlModifier, 0.95}};
    Viewport* top = panel->GetTopViewport();
    for (const Case& c : cases)
    {
        // The view is a reference and changes with the wheel, hence the separate copy of the scale
        // for the ratio.
        const View& view = top->GetView();
        const double scale = view.Scale;
        P3 seen, direction;
        view.CreateScreenRay(cursor.x(), cursor.y(), seen, direction);
        Wheel(top, cursor, c.delta, c.mods);
        EXPECT_NEAR(view.Scale / scale, c.factor, 1e-9) << c.delta;
        const BasePoint2D<double> now = Screen(*top, seen);
        EXPECT_NEAR(now.x, cursor.x(), 0.5);
        EXPECT_NEAR(now.y, cursor.y(), 0.5);
    }

    // In perspective the point kept is the one on the depth plane far ahead.
    panel->SetViewMode(ViewPanel::ViewMode_3D);
    QTest::qWait(30);
    Viewport* v = panel->Get3DViewport();
    const View& view = v->GetView();
    const double d = (v->GetRotationPivot() - view.Camera).Dot(view.DirectionAxis);
    const double eyeToPivot = d;
    P3 origin, direction;
    view.CreateScreenRay(cursor.x(), cursor.y(), origin, direction);
    // The plane lies 100 times as far as the pivot, but at least 100 units away: a pivot at 50
    // gives 5000, one at 0.5 gives 100.
    const double depth = std::max(100.0, 100 * d);
    const P3 seen = origin + direction * (depth / direction.Dot(view.DirectionAxis));
    Wheel(v, cursor, -120);
    // The view now holds the moved camera. A notch backwards must take the eye to 1.25 times its
    // former depth from the pivot, the factor that the scale has in parallel projection.
    EXPECT_NEAR((v->GetRotationPivot() - view.Camera).Dot(view.DirectionAxis), eyeToPivot * 1.25, 1e-9);
    const BasePoint2D<double> now = Screen(*v, seen);
    EXPECT_NEAR(now.x, cursor.x(), 0.5);
    EXPECT_NEAR(now.y, cursor.y(), 0.5);
}

TEST_F(NavigationDragTest, ButtonsAndModifiersChooseTheNavigation)
{
    struct Case
    {
        bool threeD;
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        bool swapPanRotate;
        Motion want;
    };
    // The same input can differ by viewport: Alt with the left button rotates in 3D but pans in
    // Top. Swapping turns the middle button's pan into a rotation in 3D and leaves Top panning.
    const Case cases[] = {
        {true, Qt::LeftButton, Qt::AltModifier, false, Motion_Rotated},
        {true, Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, false, Motion_Panned},
        {true, Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier, false, Motion_Zoomed},
        {false, Qt::LeftButton, Qt::AltModifier, false, Motion_Panned},
        {true, Qt::RightButton, {}, false, Motion_Rotated},
        {true, Qt::RightButton, Qt::ShiftModifier, false, Motion_Panned},
        {true, Qt::RightButton, Qt::ControlModifier, false, Motion_Zoomed},
        {false, Qt::RightButton, {}, false, Motion_Panned},
        {false, Qt::RightButton, Qt::AltModifier, false, Motion_Zoomed},
        {true, Qt::MiddleButton, {}, false, Motion_Panned},
        {true, Qt::MiddleButton, {}, true, Motion_Rotated},
        {false, Qt::MiddleButton, {}, true, Motion_Panned},
    };
    for (const Case& c : cases)
    {
        // The settings are shared, so each case writes its own value, false included; otherwise a
        // swapped case would carry over into the next.
        GetViewSettings().swapPanRotateMouse = c.swapPanRotate;
        Viewport* viewport = c.threeD ? panel->Get3DViewport() : panel->GetTopViewport();
        // View and pivot are copied here because Classify reads the viewport's state after the
        // drag. DragIn may switch the layout in between, which must not move the camera either.
        const View before = viewport->GetView();
        const P3 pivot = viewport->GetRotationPivot();
        // The drag moves on both axes, 60 pixels left and 80 down, so the outcome does not hang on
        // a purely horizontal or vertical movement.
        DragIn(viewport, c.button, QPoint(400, 250), QPoint(340, 330), c.mods);
        const Motion got = Classify(before, pivot, *viewport);
        EXPECT_EQ(got, c.want) << (c.threeD ? "3D " : "Top ") << int(c.button) << " mods " << int(c.mods)
                               << ": " << MotionName(got);
    }
}

TEST_F(NavigationDragTest, AMiddleClickWithoutMovementDoesNothing)
{
    Viewport* top = panel->GetTopViewport();
    // The revision would also reveal a view that was changed and put back, which comparing camera
    // positions would miss.
    const uint64_t revision = top->GetView().Revision;
    PutCursor(top, QPoint(300, 300));
    UserInput user;
    ASSERT_TRUE(user.Press(top, Qt::MiddleButton, QPoint(300, 300)).Release(top, Qt::MiddleButton, QPoint(300, 300)).Run());
    EXPECT_EQ(top->GetView().Revision, revision);
}
