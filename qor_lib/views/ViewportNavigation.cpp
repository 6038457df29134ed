// The viewport members that move the camera: orbit, pan, zoom (with the forward slide that carries a
// perspective eye past the pivot), wheel zoom, angles and lens, and the screen-ray operations pickers use.
// Angles are radians here; scripts convert.

#include "views/Viewport.h"

#include "runtime/InputState.h"
#include "runtime/SystemServices.h"
#include "views/ViewLinks.h"
#include "views/ViewSettings.h"
#include "views/ViewportOM.h"
#include "views/ViewportOperations.h"
#include "views/WheelRouting.h"

#include <QString>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

constexpr double c_Pi = 3.14159265358979323846;
// Zooms near the screen centre keep a zoom-area target in place within this many pixels.
constexpr double c_NearCentrePixels = 120;

// v turned about the world Z axis.
P3 TurnAboutZ(const P3& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// The angle of (u, v) measured from +u towards +v, in (−π, π]; 0 for a zero vector.
double SignedAngle(double u, double v)
{
    // acos covers just [0, π], so the sign of v picks the other half turn: for (0, −1) acos gives
    // π/2, the negative v makes it 3π/2, and the last step brings it down to −π/2.
    const double length = std::sqrt(u * u + v * v);
    if (u * u + v * v < c_ZeroLengthSq)
        return 0;
    double a = std::acos(std::clamp(u / length, -1.0, 1.0));
    if (v < 0)
        a = 2 * c_Pi - a;
    if (a > c_Pi)
        a -= 2 * c_Pi;
    return a;
}

// No tolerance: ZoomView treats the pivot as the zoom-area target while the two are exactly equal,
// so even a tiny shift of the pivot ends that state.
bool SamePoint(const P3& a, const P3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Forward slides shared by every viewport: a slide that follows the previous one within 500 ms moves
// further.
uint64_t s_LastTime = 0;
uint32_t s_NumConsecutiveForwardSlides = 0;
} // namespace

// An empty or unknown word falls through to ResetMode_Fit, which is the mode a script's reset()
// without an argument gets.
ResetMode_Type ParseResetMode(const std::wstring& name)
{
    const QString text = QString::fromStdWString(name);
    const std::pair<const char*, ResetMode_Type> modes[] = {{"selected", ResetMode_Selected},
                                                             {"all", ResetMode_All},
                                                             {"default", ResetMode_Default},
                                                             {"harddefault", ResetMode_HardDefault}};
    for (const auto& [word, mode] : modes)
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return mode;
    return ResetMode_Fit;
}

void Viewport::AnnounceAngles()
{
    if (ViewportOM* object = GetScriptObject())
    {
        object->GetPropertyChangeEventSource().NotifyChanged(L"upDownAngle");
        object->GetPropertyChangeEventSource().NotifyChanged(L"leftRightAngle");
        object->GetPropertyChangeEventSource().NotifyChanged(L"tiltAngle");
    }
}

// The angles are relative to the current view. upDown pitches about the right axis, leftRight then
// turns about an axis the style chooses, and tilt finally rolls the up vector about the new
// direction. The distance between eye and pivot is kept in each style; an unhandled style changes
// nothing.
void Viewport::RotateView(double leftRight, double upDown, double tilt, bool ignoreStyle)
{
    if (!std::isfinite(leftRight) || !std::isfinite(upDown) || !std::isfinite(tilt))
        return;
    View& view = GetView();
    const P3 P = m_RotationPivot, E = view.Camera, D = view.DirectionAxis, R = view.RightAxis,
             U = view.TrueUpAxis;
    const double d = (P - E).Length();
    const int style = ignoreStyle ? RotationStyle_World : GetViewSettings().rotationStyle;
    P3 C, up, direction;
    if (style == RotationStyle_FirstPerson)
    {
        // The eye stays; the looked-at point turns around it.
        const P3 T0 = E + (D * std::cos(upDown) + U * std::sin(upDown)) * d;
        up = R.Cross(T0 - E).Normalized();
        const P3 T = E + TurnAboutZ(T0 - E, leftRight);
        up = TurnAboutZ(up, leftRight);
        m_RotationPivot = T;
        C = E;
        direction = T - E;
    }
    else if (style == RotationStyle_World || style == RotationStyle_Free)
    {
        // The eye swings about the pivot at distance d.
        C = P + (-D * std::cos(upDown) - U * std::sin(upDown)) * d;
        // With upDown 0 the eye sits at P − D·d, straight behind the pivot. A positive angle
        // lowers it along −U, so from a top view π/2 brings it level with the pivot.
        up = R.Cross(P - C).Normalized();
        if (style == RotationStyle_World)
        {
            C = P + TurnAboutZ(C - P, leftRight);
            up = TurnAboutZ(up, leftRight);
        }
        else
        {
            // Free style turns about the up axis the view had before the pitch, so unlike the
            // world style it can make the horizon lean.
            BaseMatrix<double> turn;
            turn.Rotation(P, U, leftRight);
            C = turn.TransformNoW(C);
            up = turn.TransformVector(up);
        }
        direction = P - C;
    }
    else
        return;
    if (tilt != 0)
        up = RotateVectorAroundVector(up, direction, tilt);
    // The negated comparisons reject NaN as well. The direction still has length d here, so an eye
    // closer than about 0.001 to the pivot is not rotated.
    if (!(direction.LengthSq() > 1e-6) || !(up.LengthSq() > 1e-6))
        return;
    view.SetCameraAndDir(C, direction.Normalized(), up);
    update();
    AnnounceAngles();
}

// One step is a tenth of the visible extent at the pivot. In perspective Scale is the lens angle:
// π/2 with the pivot 10 away gives 2·tan(π/4)·10 = 20, so dx = 1 moves 2 units. In parallel
// projection Scale is the extent itself. Positive dz backs away.
void Viewport::PanView(double dx, double dy, double dz)
{
    View& view = GetView();
    const double unit =
        view.Perspective ? 2 * std::tan(view.Scale / 2) * (m_RotationPivot - view.Camera).Length() : view.Scale;
    const double s = unit / 10;
    const P3 v = view.RightAxis * (dx * s) + view.TrueUpAxis * (dy * s) + view.NegDirectionAxis * (dz * s);
    if (!v.IsFinite())
        return;
    view.SetCamera(view.Camera + v, false);
    m_RotationPivot = m_RotationPivot + v;
    update();
    SynchronizeOrthoViews(this);
}

bool Viewport::DepthPlaneHit(const QPoint& pos, double depth, P3& hit) const
{
    const View& view = GetView();
    const BasePlane<double> plane(view.Camera + view.DirectionAxis * depth, view.DirectionAxis);
    BaseLine3D<double> ray;
    view.CreateScreenRay(pos.x(), pos.y(), ray);
    return plane.IntersectRay(ray, hit);
}

// Must run after the zoom, with hit0 taken before it: the pixel's ray now meets the plane at hit1,
// and moving the camera by hit0 − hit1 carries it back onto hit0. The pivot shifts too, which
// keeps the orbit distance.
void Viewport::KeepPointUnderPixel(const QPoint& pos, const P3& hit0)
{
    // The depth plane stays where it was in the world (a zoom does not turn the view).
    const View& view = GetView();
    const BasePlane<double> plane(hit0, view.DirectionAxis);
    BaseLine3D<double> ray;
    view.CreateScreenRay(pos.x(), pos.y(), ray);
    P3 hit1;
    if (!plane.IntersectRay(ray, hit1))
        return;
    const P3 shift = hit0 - hit1;
    GetView().SetCamera(GetView().Camera + shift, false);
    m_RotationPivot = m_RotationPivot + shift;
}

// Factors below 1 zoom in. A parallel view scales its extent; a perspective eye goes to factor
// times its distance from the pivot, so 0.8 at distance 10 leaves 8.
void Viewport::ZoomView(double factor, const QPoint* point, bool slide)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    View& view = GetView();
    const int W = width(), H = height();
    const bool atPoint = point && point->x() >= 0 && point->x() < W && point->y() >= 0 && point->y() < H;
    const bool nearCentre =
        atPoint && std::hypot(point->x() - (W - 1) / 2.0, point->y() - (H - 1) / 2.0) < c_NearCentrePixels;
    // While the pivot is still the zoom-area target, a zoom near the centre heads straight for it,
    // with neither the slide nor the cursor correction.
    const bool keepsTarget = view.Perspective && nearCentre && SamePoint(m_RotationPivot, m_ZoomAreaTarget);
    const double d = CalculateProjectedCameraTargetDistance();
    // The reference plane lies far beyond the pivot: distance 5 gives depth 500, and 1 or less
    // gives 100.
    const double depth = std::max(100.0, 100 * d);
    P3 hit0;
    const bool hit = atPoint && DepthPlaneHit(*point, depth, hit0);

    if (!view.Perspective)
        view.SetScale(factor * view.Scale);
    else
    {
        P3 C = m_RotationPivot - view.DirectionAxis * (d * factor);
        const bool slideAllowed = factor < 1 && slide && !keepsTarget;
        bool slid = false;
        if (slideAllowed)
        {
            const uint64_t now = QorGetTickCount();
            // Within a run the steps grow 1, 1.5, 2 and so on with the count; the cap of 0.9·depth
            // is at least 90.
            double step = 1.0;
            if (s_LastTime != 0 && now - s_LastTime <= 499)
                step = std::min(1 + 0.5 * s_NumConsecutiveForwardSlides, 0.9 * depth);
            else
                s_NumConsecutiveForwardSlides = 0;
            // At distance 4 a factor of 0.8 moves the eye 0.8, less than a step of 1, so it
            // slides; at distance 10 it moves 2 and the plain zoom stands.
            if (step > (view.Camera - C).Length())
            {
                // The plain zoom would move the eye less than a step: the eye slides on past the pivot.
                C = view.Camera + view.DirectionAxis * step;
                // The pivot lands one step ahead of the new eye, so a quick further wheel step in
                // falls short again and the run continues.
                m_RotationPivot = view.Camera + view.DirectionAxis * (2 * step);
                ++s_NumConsecutiveForwardSlides;
                s_LastTime = now;
                slid = true;
            }
        }
        if (!slid)
        {
            s_LastTime = 0;
            s_NumConsecutiveForwardSlides = 0;
        }
        view.SetCamera(C, false);
    }
    if (hit && !keepsTarget)
        KeepPointUnderPixel(*point, hit0);
    update();
    SynchronizeOrthoViews(this);
}

// Just the sign of delta counts. A positive speed weakens the zoom by moving c towards 1: 0.8 with
// speed 0.5 becomes 0.9.
void Viewport::MouseWheelZoom(int delta, bool fine, double speed)
{
    if (IsMouseCaptured() || delta == 0)
        return;
    double c = fine ? 0.95 : 0.8;
    if (speed > 0)
        c = std::clamp(c + (1 - c) * speed, 0.0, 1.0);
    // Zooming out uses the reciprocal, so one step in and one step out cancel: 0.8 · 1.25 = 1.
    const double factor = delta > 0 ? c : 1 / c;
    QPoint cursor;
    const bool inside = IsMouseInside(&cursor);
    ZoomView(factor, inside ? &cursor : nullptr, !fine);
}

void Viewport::DoMouseWheel(QWheelEvent* event)
{
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->pixelDelta().y();
    if (delta == 0)
        return;
    if (GetViewSettings().reverseScrollWheel)
        delta = -delta;
    const bool fine = IsCtrlDown(0);
    double speed = 0;
    if (IsTrackpadScroll(event))
    {
        // Faster scrolling lowers speed, at most to 0.5, and so strengthens the zoom: 10 pixels at
        // setting 1 give s = 0.4, speed 0.6 and a coarse factor of 0.92. A negative setting gives
        // speed 1, hence factor 1.
        const double s = std::abs(event->pixelDelta().y()) * GetViewSettings().magicMouseZoomSpeed / 25;
        speed = s < 0 ? 1 : 1 - std::min(0.5, s);
    }
    MouseWheelZoom(delta, fine, speed);
}

// Absolute angles: the camera first goes straight above the pivot, looking down with +Y up, and
// RotateView turns it from there in the world style, whatever the settings say. RotateView also
// repaints and announces.
void Viewport::SetAngles(double leftRight, double upDown, double tilt)
{
    if (!std::isfinite(leftRight) || !std::isfinite(upDown) || !std::isfinite(tilt))
        return;
    const double d = (m_RotationPivot - GetView().Camera).Length();
    GetView().SetCameraAndDir(m_RotationPivot + P3{0, 0, d}, {0, 0, -1}, {0, 1, 0});
    RotateView(leftRight, upDown, tilt, true);
}

void Viewport::GetAngles(double* leftRight, double* upDown, double* tilt) const
{
    const View& view = GetView();
    // An eye on the −Y side of the pivot reads 0, one on the +X side π/2. Straight above or below,
    // both components vanish and the result is 0; the heading then shows up in tilt.
    if (leftRight)
        *leftRight = SignedAngle(m_RotationPivot.y - view.Camera.y, view.Camera.x - m_RotationPivot.x);
    const P3 direction = view.Direction;
    if (upDown)
    {
        // 0 looks straight down, π/2 is level and π looks straight up.
        const double sq = view.DirectionAxis.LengthSq();
        *upDown = sq < c_ZeroLengthSq
                      ? 0
                      : std::acos(std::clamp(-view.DirectionAxis.z / std::sqrt(sq), -1.0, 1.0));
    }
    if (tilt)
    {
        // This is the right axis the view would have without tilt. A vertical direction is
        // parallel to Z and yields none, so +Y stands in for it.
        P3 horizontal = direction.Cross({0, 0, 1});
        if (horizontal.LengthSq() < c_ZeroLengthSq)
            horizontal = direction.Cross({0, 1, 0});
        horizontal.Normalize();
        const P3 up0 = horizontal.Cross(direction).Normalized();
        const P3 v0 = direction.Cross(up0).Normalized();
        *tilt = SignedAngle(view.TrueUpAxis.Dot(up0), view.TrueUpAxis.Dot(v0));
    }
}

double Viewport::GetPerspectiveFOV() const
{
    return GetView().Perspective ? GetView().Scale : 0;
}

// The limits keep the angle between 0 and π, where tan(Scale / 2) in PanView is positive and
// finite. Other values are ignored, and repainting is left to the caller.
void Viewport::SetPerspectiveFOV(double angle)
{
    if (GetView().Perspective && std::isfinite(angle) && angle >= 1e-12 && angle <= 3.141592653588793)
        GetView().SetScale(angle);
}

// The pivot may lie off the view axis: with the eye at the origin looking along +X and the pivot
// at (3, 4, 0) this gives 3, not 5, and GetProjectedRotationPivot gives (3, 0, 0).
double Viewport::CalculateProjectedCameraTargetDistance() const
{
    const View& view = GetView();
    if (view.DirectionAxis.LengthSq() == 0)
        return 0;
    return std::abs((m_RotationPivot - view.Camera).Dot(view.DirectionAxis));
}

BasePoint3D<double> Viewport::GetProjectedRotationPivot() const
{
    const View& view = GetView();
    return view.Camera + view.DirectionAxis * (m_RotationPivot - view.Camera).Dot(view.DirectionAxis);
}

bool Viewport::CalculateScreenRayPlaneIntersection(double x, double y, const BaseParamPlane<double>& frame,
                                                   P3& out) const
{
    const View& view = GetView();
    BaseLine3D<double> ray;
    view.CreateScreenRay(x, y, ray);
    const BasePlane<double> plane(frame.origin, frame.zaxis.Normalized());
    return view.Perspective ? plane.IntersectRay(ray, out) : plane.IntersectLine(ray, out);
}

bool Viewport::CalculateSimpleMousePoint(double x, double y, P3& out) const
{
    if (!CalculateScreenRayPlaneIntersection(x, y, m_CPlane, out))
        return false;
    // The snap hook is optional; without it the raw hit on the construction plane is the result.
    if (const auto snap = GetViewLinks().applyGridSnap)
        snap(m_CPlane, out);
    return true;
}

// The line counts as unbounded, with param 0 at its start and 1 at its end. Parallel views solve
// for the nearest point in space; perspective views solve on the screen and convert back.
bool Viewport::CalculateScreenRayLineClosestPoint(double x, double y, const BaseLine3D<double>& line, P3& out,
                                                  double* param) const
{
    const View& view = GetView();
    const P3 A0 = line.start, D = line.end - line.start;
    auto closestToRay = [&]
    {
        BaseLine3D<double> ray;
        view.CreateScreenRay(x, y, ray);
        ray.Normalize();
        double t = 0;
        if (!line.ParamOfClosestPoint(ray, t))
            return false;
        out = A0 + D * t;
        if (param)
            *param = t;
        return true;
    };
    if (!view.Perspective)
        return closestToRay();

    const double L = D.Length();
    // A is taken where the line crosses this plane, so B = A + D stays in front of the eye: with L
    // = 2 the depth is 21 and B lies between 19 and 23.
    const double depth = L > 0 ? 10 * L + 1 : 1;
    const BasePlane<double> plane(view.Camera + view.DirectionAxis * depth, view.DirectionAxis);
    auto eyeDistance = [&](const P3& p) { return (p - view.Camera).Dot(view.DirectionAxis); };
    double t0 = 0;
    if (!plane.IntersectLine(line, t0))
        return eyeDistance(line.start) > 0 && eyeDistance(line.end) > 0 && closestToRay();
    const P3 A = A0 + D * t0, B = A + D;
    const double zA = eyeDistance(A), zB = eyeDistance(B);
    if (!(zA > 0) || !(zB > 0))
        return false;
    BasePoint2D<double> a, b, f;
    view.ProjectPointToScreen(A, a);
    view.ProjectPointToScreen(B, b);
    const BasePoint2D<double> w{b.x - a.x, b.y - a.y};
    const double ww = w.LengthSq();
    // A line seen end-on projects to a single point and gives no screen direction to measure
    // along.
    if (ww < 1e-13)
        return false;
    // The far point along the line shows where it vanishes; pixels beyond it show no point of the line.
    const double sigma = D.Dot(view.DirectionAxis) > 0 ? 1 : -1;
    view.ProjectPointToScreen(A + D * (sigma * view.FarClip * 100000), f);
    // mu is the pixel's position along the projected line, 0 at A and 1 at B; phi is the vanishing
    // point's position on the same scale.
    const double mu = ((x - a.x) * w.x + (y - a.y) * w.y) / ww;
    const double phi = ((f.x - a.x) * w.x + (f.y - a.y) * w.y) / ww;
    if (phi > 0 ? mu > phi : mu < phi)
        return false;
    // Screen-linear μ back to the line's parameter, perspective-correct.
    const double den = (1 / zB - 1 / zA) * mu + 1 / zA;
    if (den == 0)
        return false;
    // 1/z and t/z are linear on the screen, so their quotient recovers t: with t0 = 0, zA = 11, zB
    // = 12 and mu = 0.5, t is 11/23, about 0.478, rather than 0.5.
    const double t = (((t0 + 1) / zB - t0 / zA) * mu + t0 / zA) / den;
    out = A0 + D * t;
    if (param)
        *param = t;
    return true;
}
