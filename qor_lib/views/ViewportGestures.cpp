// Trackpad navigation: pinching zooms, turning two fingers spins the view, the smart-zoom tap fits it,
// two- and three-finger scrolls pan or orbit.  This platform's toolkit delivers no native gestures and
// no finger counts: the handlers run for the events that do arrive, and a trackpad scroll counts as two
// fingers.

#include "views/Viewport.h"

#include "runtime/InputState.h"
#include "views/ViewSettings.h"
#include "views/ViewportOM.h"
#include "views/WheelRouting.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_OrbitRadiansPerUnit = 0.08726646259971647; // 5°
constexpr double c_DegreesToRadians = 0.017453292519943295;
} // namespace

// Returns true for every gesture, including types it does not act on.
bool Viewport::OnNativeGestureEvent(QNativeGestureEvent* event)
{
    switch (event->gestureType())
    {
    case Qt::ZoomNativeGesture:
        // The gesture value is a change around zero, so 0.1 becomes a factor of 0.9. Factors below
        // 1 move a perspective camera forward.
        TouchZoom(1 - event->value(), nullptr);
        break;
    case Qt::RotateNativeGesture:
        TouchRotate2D(-event->value());
        break;
    case Qt::SmartZoomNativeGesture:
        // Without a script object the smart-zoom tap does nothing.
        if (m_ScriptObject)
            m_ScriptObject->Reset(ResetMode_Fit);
        break;
    default:
        break;
    }
    return true;
}

// Returns true even when the scroll is ignored, whether for a zero delta, fewer than two fingers
// or a device that is not a trackpad.
bool Viewport::OnScrollGestureEvent(QWheelEvent* event, int fingers)
{
    // Pixel deltas are preferred; the angle delta stands in when the device reports none.
    const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) : QPointF(event->pixelDelta());
    if ((delta.x() == 0 && delta.y() == 0) || fingers < 2 || !IsTrackpadScroll(event))
        return true;
    bool pan = fingers == 2;
    if (m_Type == Viewport_3D && GetViewSettings().swap3DViewRotatePan)
        pan = fingers != 2;
    // 32 delta units make one step, so a delta of 64 orbits by 2 steps, or 10° at a rotationSpeed
    // of 1.
    const float fx = float(delta.x()) / 32, fy = float(delta.y()) / 32;
    // Holding Ctrl swaps orbiting and panning.
    const bool ctrl = event->modifiers() & c_CtrlModifier;
    // Equality does the swap: a panning scroll with Ctrl, or an orbiting scroll without it,
    // orbits. Outside a 3D viewport every scroll pans.
    if (pan == ctrl && m_Type == Viewport_3D)
        TouchOrbit(fx, fy);
    else
        TouchPan(-fx, fy);
    return true;
}

void Viewport::TouchZoom(double f, const QPoint* point)
{
    // Written as a negated test so that NaN fails it too. A gesture value of 1 or more gives a
    // factor of zero or less and is dropped here.
    if (!(f > 0) || !std::isfinite(f))
        return;
    QPoint pos;
    bool inside;
    if (point)
    {
        pos = *point;
        inside = pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() < height();
    }
    else
        inside = IsMouseInside(&pos);
    const double speed = GetViewSettings().zoomSpeed;
    View& view = GetView();
    if (!view.Perspective)
    {
        // The speed scales the ratio above 1, which is then inverted again, so zooming in and out
        // by the same ratio cancel. At speed 2, 0.8 becomes 1.25, then 1.5, and is passed on as
        // 1/1.5; 1.25 is passed on as 1.5.
        const double a = f < 1 ? 1 / f : f;
        const double g = (a - 1) * speed + 1;
        ZoomView(f < 1 ? 1 / g : g, inside ? &pos : nullptr, true);
        return;
    }
    P3 hit0;
    // The world point is taken before the camera moves, because KeepPointUnderPixel needs the old
    // point to bring it back under the pixel.
    const bool hit =
        inside && DepthPlaneHit(pos, std::max(100.0, 100 * CalculateProjectedCameraTargetDistance()), hit0);
    const double s = f < 1 ? 2 * f : -2 * f;
    const double step = (GetProjectedRotationPivot() - view.Camera).Length() * 0.02 * s * speed;
    view.SetCamera(view.Camera + view.DirectionAxis * step, false);
    // Moving forward can bring the camera up to or past the pivot, so a pivot less than 1 ahead
    // along the view axis is put back in front of the camera.
    if ((m_RotationPivot - view.Camera).Dot(view.DirectionAxis) < 1)
        m_RotationPivot = view.Camera + view.DirectionAxis;
    if (hit)
        KeepPointUnderPixel(pos, hit0);
    update();
}

void Viewport::TouchPan(double x, double y)
{
    if (IsMouseOverScrollableControl())
        return;
    const double speed = GetViewSettings().panSpeed;
    PanView(x * speed, y * speed, 0);
}

void Viewport::TouchOrbit(double x, double y)
{
    if (m_Type != Viewport_3D)
        return;
    const ViewSettings& settings = GetViewSettings();
    const double sign = settings.reverseRotation ? -1 : 1;
    RotateView(-x * c_OrbitRadiansPerUnit * settings.rotationSpeed * sign,
               -y * c_OrbitRadiansPerUnit * settings.rotationSpeed * sign, 0, false);
}

void Viewport::TouchRotate2D(double degrees)
{
    QPoint pos;
    // With the pointer outside the viewport, the view turns about its centre.
    if (!IsMouseInside(&pos))
        pos = QPoint(width() / 2, height() / 2);
    const ViewSettings& settings = GetViewSettings();
    if (m_Type == Viewport_3D)
    {
        if (settings.allow3DViewRotationTilt)
            Spin(pos, degrees * settings.tiltSpeed);
    }
    else if (settings.rotateOrthoViews)
        Spin(pos, degrees);
}

// Turns the view about a pixel. In 3D the axis is the ray through that pixel; in other views the
// camera rolls about its own axis and then shifts.
void Viewport::Spin(const QPoint& point, double degrees)
{
    const double a = degrees * c_DegreesToRadians;
    View& view = GetView();
    if (m_Type == Viewport_3D)
    {
        // Measured before the camera changes, so that the pivot can be set at the same distance
        // along the new direction.
        const double d = CalculateProjectedCameraTargetDistance();
        P3 origin, direction;
        view.CreateScreenRay(point.x(), point.y(), origin, direction);
        BaseMatrix<double> turn;
        turn.Rotation(origin, direction, a);
        const P3 eye = turn.TransformNoW(view.Camera);
        // The axis need not pass through the world origin, so the matrix also translates.
        // Subtracting the transformed eye from a transformed point leaves a pure direction.
        const P3 newDirection = turn.TransformNoW(view.Camera + view.DirectionAxis) - eye;
        const P3 up = turn.TransformNoW(view.Camera + view.TrueUpAxis) - eye;
        view.SetCameraAndDir(eye, newDirection, up);
        m_RotationPivot = eye + view.DirectionAxis * d;
    }
    else
    {
        // The world point under the pixel stays under it.
        P3 o0, o1, direction;
        view.CreateScreenRay(point.x(), point.y(), o0, direction);
        view.SetCameraAndDir(view.Camera, view.Direction, RotateVectorAroundVector(view.TrueUpAxis, view.DirectionAxis, a));
        view.CreateScreenRay(point.x(), point.y(), o1, direction);
        view.SetCamera(view.Camera + (o0 - o1), false);
    }
    update();
}
