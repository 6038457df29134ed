// Trackpad navigation: pinch, rotate and smart-zoom gestures as the toolkit's native gesture events, and
// trackpad scrolls (wheel events with pixel deltas) through the wheel routing.

#include "ViewportInputFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

namespace
{
using P3 = BasePoint3D<double>;

class GestureTest : public ViewportInputTest
{
protected:
    static void Gesture(Viewport* viewport, Qt::NativeGestureType type, double value)
    {
        const QPoint local = viewport->mapFromGlobal(QCursor::pos());
        QNativeGestureEvent event(type, nullptr, local, local, QCursor::pos(), value, 0, 0);
        QCoreApplication::sendEvent(viewport, &event);
    }
};
} // namespace

TEST_F(GestureTest, PinchZoomsByTheMagnificationAndTheZoomSpeed)
{
    Viewport* top = panel->GetTopViewport();
    PutCursor(top, QPoint(200, 150));
    for (const auto& [speed, factor] : {std::pair{1.0, 0.9}, std::pair{2.0, 1 / (2 * (1 / 0.9 - 1) + 1)}})
    {
        GetViewSettings().zoomSpeed = speed;
        const double scale = top->GetView().Scale;
        Gesture(top, Qt::ZoomNativeGesture, 0.1);
        EXPECT_NEAR(top->GetView().Scale / scale, factor, 1e-9) << speed;
    }
    // In perspective each step moves the eye by 2 × 0.9 × 2 % of the pivot depth for a value of 0.1.
    Viewport* v = panel->Get3DViewport();
    QCursor::setPos(QPoint(1200, 1000));
    QTest::qWait(30);
    GetViewSettings().zoomSpeed = 1;
    const double depth = v->CalculateProjectedCameraTargetDistance();
    Gesture(v, Qt::ZoomNativeGesture, 0.1);
    EXPECT_NEAR(v->CalculateProjectedCameraTargetDistance(), depth * (1 - 0.036), 1e-9);
}

TEST_F(GestureTest, RotationSpinsOrthoViewsOnlyWhenAskedAboutTheCursor)
{
    Viewport* top = panel->GetTopViewport();
    const QPoint cursor(300, 100);
    PutCursor(top, cursor);
    const uint64_t revision = top->GetView().Revision;
    Gesture(top, Qt::RotateNativeGesture, 30);
    EXPECT_EQ(top->GetView().Revision, revision);

    GetViewSettings().rotateOrthoViews = true;
    P3 seen, direction;
    top->GetView().CreateScreenRay(cursor.x(), cursor.y(), seen, direction);
    Gesture(top, Qt::RotateNativeGesture, 30);
    // The up vector turned by 30° about the view direction; the world point under the cursor stays.
    EXPECT_NEAR(std::abs(top->GetView().TrueUpAxis.x), 0.5, 1e-9);
    const BasePoint2D<double> now = Screen(*top, seen);
    EXPECT_NEAR(now.x, cursor.x(), 1e-6);
    EXPECT_NEAR(now.y, cursor.y(), 1e-6);
}

TEST_F(GestureTest, TrackpadScrollsPanOrOrbit)
{
    Viewport* v = panel->Get3DViewport();
    PutCursor(v, QPoint(200, 150));
    // Two fingers, 64 pixels to the right: a pan of −2 pan units, a fifth of the view height at the pivot.
    const View before = v->GetView();
    const double unit = 2 * std::tan(before.Scale / 2) * (v->GetRotationPivot() - before.Camera).Length();
    QWheelEvent scroll(QPointF(200, 150), QPointF(v->mapToGlobal(QPoint(200, 150))), QPoint(64, 0), QPoint(120, 0),
                       Qt::NoButton, Qt::NoModifier, Qt::ScrollBegin, false);
    QCoreApplication::sendEvent(v, &scroll);
    const P3 moved = v->GetView().Camera - before.Camera;
    EXPECT_NEAR(moved.Dot(before.RightAxis), -0.2 * unit, 1e-9);
    EXPECT_NEAR((v->GetView().DirectionAxis - before.DirectionAxis).Length(), 0, 1e-12);

    // Three fingers (or two with the meta key) orbit by 5° for every 32 pixels.
    double leftRight = 0, after = 0;
    v->GetAngles(&leftRight, nullptr, nullptr);
    EXPECT_TRUE(v->OnScrollGestureEvent(&scroll, 3));
    v->GetAngles(&after, nullptr, nullptr);
    EXPECT_NEAR((after - leftRight) / c_Degree, -10, 1e-9);
    // One finger does nothing; the Top viewport always pans.
    const uint64_t revision = v->GetView().Revision;
    EXPECT_TRUE(v->OnScrollGestureEvent(&scroll, 1));
    EXPECT_EQ(v->GetView().Revision, revision);
    Viewport* top = panel->GetTopViewport();
    const P3 camera = top->GetView().Camera;
    top->OnScrollGestureEvent(&scroll, 3);
    EXPECT_NEAR((top->GetView().Camera - camera).x, -2 * 3.0, 1e-9);
}

TEST_F(GestureTest, SmartZoomFitsTheView)
{
    GeometryDatabase* database = GetGeometryDatabase();
    ASSERT_TRUE(database->GetObjects().empty()) << "the test needs an empty document";
    BaseParamPlane<double> frame;
    frame.origin = {100, 100, 0};
    CRefPtr<BRep> box = CreateBox(frame, 2, 2, 2);
    database->AddObject(box.Get());
    Viewport* top = panel->GetTopViewport();
    Gesture(top, Qt::SmartZoomNativeGesture, 0);
    EXPECT_NEAR(top->GetRotationPivot().x, 101, 1e-6);
    EXPECT_NEAR(top->GetView().Camera.x, 101, 1e-6);
    database->RemoveObject(box.Get());
}
