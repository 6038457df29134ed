// The user's navigation gestures run to their end inside nested mouse waits: the drags that follow the
// mouse, the joysticks of the view-controls overlay (speed set by how far the mouse moved from the press,
// on a 20 ms timer), and the zoom area.  Positions are the cursor's, in global coordinates, unless noted.

#include "views/Viewport.h"

#include "commands/CommandUILink.h"
#include "database/Selection.h"
#include "views/ViewLinks.h"
#include "views/ViewSettings.h"
#include "views/ViewportOperations.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

// A drag of 100 pixels therefore turns the view by about 0.61 radians, or 35 degrees.
constexpr double c_RadiansPerPixel = 0.006108652381980153; // 0.35°
constexpr int c_JoystickTickMs = 20;

// The release of any button ends a drag, not just the one that started it, because the loops are
// never told which button that was. Presses, moves and timer ticks let the drag go on.
bool EndsDrag(MouseWait_Type wait)
{
    return wait == MouseWait_LButtonUp || wait == MouseWait_MButtonUp || wait == MouseWait_RButtonUp ||
           wait == MouseWait_Cancelled;
}

// The comparison is exact on purpose of use: it holds while the pivot is still the very copy of
// the picked point that ZoomArea stored in both members.
bool SamePoint(const P3& a, const P3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A coarse repeating timer of the viewport, whose ticks end the viewport's mouse waits with
// MouseWait_Timer; stopped when it goes out of scope.
class DragTimer
{
public:
    explicit DragTimer(QObject* owner) : m_Owner(owner) {}
    ~DragTimer() { Stop(); }
    // Call this only while stopped: a second start would overwrite m_Id, and the first timer could
    // then no longer be killed.
    void Start() { m_Id = m_Owner->startTimer(c_JoystickTickMs, Qt::CoarseTimer); }
    void Stop()
    {
        // Zero stands for no timer, so stopping twice is harmless and the destructor may follow an
        // explicit Stop.
        if (m_Id)
            m_Owner->killTimer(m_Id);
        m_Id = 0;
    }
    // The wait loops ask for the id again on each round, since Pan2 starts and stops its timer in
    // the middle of the drag.
    int Id() const { return m_Id; }
    bool IsRunning() const { return m_Id != 0; }

private:
    QObject* m_Owner;
    int m_Id = 0;
};

// The joysticks show their overlay button pressed while they run.
class PressedButton
{
public:
    // Keeps the pointer, not a copy of the text, so the id must outlive this object; the callers
    // pass string literals.
    PressedButton(Viewport* viewport, const wchar_t* id) : m_Viewport(viewport), m_Id(id)
    {
        m_Viewport->SetViewControlPanelCommandButtonState(m_Id, true);
    }
    // Runs when the joystick function returns, which is after its ReleaseCapture call, so the
    // controls are cleared with the mouse already let go.
    ~PressedButton()
    {
        m_Viewport->ClearViewControlsIfMouseOutsideViewPanel();
        m_Viewport->SetViewControlPanelCommandButtonState(m_Id, false);
    }

private:
    Viewport* m_Viewport;
    const wchar_t* m_Id;
};

// Common start of the mouse-following drags. The other viewports are redrawn only if a selection
// transition was really cleared.
void StartNavigation(Viewport* viewport)
{
    viewport->RemoveTags(false);
    if (ClearSelectionTransition())
        InvalidateViewports();
}
} // namespace

// Each move computes the view afresh from the scale, camera and pivot saved at the press. Rounding
// errors therefore don't pile up, and the zoom depends only on the cursor's present distance from
// the press.
void Viewport::Zoom2(const QPoint& p)
{
    StartNavigation(this);
    SetCapture();
    const QPoint s = mapToGlobal(p);
    View& view = GetView();
    const double scale0 = view.Scale;
    const P3 camera0 = view.Camera, pivot0 = m_RotationPivot;
    const double depth = std::max(100.0, 100 * CalculateProjectedCameraTargetDistance());
    P3 hit0;
    const bool hit = DepthPlaneHit(p, depth, hit0);
    // Distance in pixels of the press from the middle of the widget; it decides below whether the
    // zoom may stay centred on the zoom-area target.
    const double centreDist = std::hypot(p.x() - (width() - 1) / 2.0, p.y() - (height() - 1) / 2.0);
    const ViewSettings& settings = GetViewSettings();
    for (MouseWait_Type wait; !EndsDrag(wait = WaitForMouseEvent(nullptr, 0, nullptr));)
    {
        if (wait != MouseWait_Move)
            continue;
        const QPoint c = QCursor::pos();
        // A positive m zooms out: the mouse went left or down. With the setting off, 100 pixels
        // down give 1.01^100, about 2.7 times the distance or scale, and 100 pixels up give
        // 0.993^100, about 0.5.
        int m = settings.mouseZoomLeftRight ? s.x() - c.x() : c.y() - s.y();
        if (settings.reverseZoomButton)
            m = -m;
        const double factor = m < 0 ? std::pow(0.993, std::abs(m)) : std::pow(1.01, std::abs(m));
        // Written as a negated comparison so that NaN is turned away along with zero; a move with
        // an unusable factor leaves the view as it was.
        if (!(factor > 0) || !std::isfinite(factor))
            continue;
        // The factor applies to the starting state, so the pivot must be the starting one too,
        // whatever the previous round left in it.
        m_RotationPivot = pivot0;
        if (view.Perspective)
            view.SetCamera(pivot0 + (camera0 - pivot0) * factor, false);
        else
        {
            // In a parallel view the scale does the zooming; the camera only returns to its start
            // before the point under the press is held in place.
            view.SetCamera(camera0, false);
            view.SetScale(factor * scale0);
        }
        // A press within 120 pixels of the centre, while the perspective view still turns about
        // the zoom-area target, zooms straight at that target. Holding the pressed point as well
        // would pull the view away from it.
        const bool keepsTarget = view.Perspective && SamePoint(m_RotationPivot, m_ZoomAreaTarget) && centreDist < 120;
        if (hit && !keepsTarget)
            KeepPointUnderPixel(p, hit0);
        update();
        SynchronizeOrthoViews(this);
    }
    ReleaseCapture();
    ClearViewControlsIfMouseOutsideViewPanel();
}

// Panning has two modes. Inside the calm rectangle each move pans by the pixels travelled; outside
// it a timer scrolls at a speed set by the distance from where the cursor left. An 800 by 600
// viewport has a border of 85 pixels on each side.
void Viewport::Pan2(const QPoint& p)
{
    StartNavigation(this);
    SetCapture();
    const int W = width(), H = height();
    // Inside the calm rectangle the model follows the cursor; beyond it the view keeps scrolling.
    QRect calm = W <= 171 || H <= 171 ? rect() : QRect(QPoint(85, 85), QPoint(W - 86, H - 86));
    // Adds 45 pixels around the press, so a drag begun in the border doesn't scroll at once. A
    // press at (20, 300) in an 800 by 600 viewport stretches the rectangle's left edge from 85 to
    // -25.
    calm = calm.united(QRect(p - QPoint(45, 45), p + QPoint(45, 45)));
    const View& view = GetView();
    // Pixels are scaled by the smaller screen side: crossing 600 of 600 pixels pans by 10 units,
    // whatever the viewport's size.
    const double k = 10 / std::min(view.ScreenWidth, view.ScreenHeight);
    const bool autoPan = !GetViewSettings().disableAutoPan;
    QPoint last = mapToGlobal(p), anchor;
    DragTimer timer(this);
    for (MouseWait_Type wait; !EndsDrag(wait = WaitForMouseEvent(nullptr, timer.Id(), nullptr));)
    {
        const QPoint c = QCursor::pos();
        // Ticks arrive only while the timer runs, so anchor is set by then. Being 28 pixels away
        // from it pans by 0.1 on each tick, and 280 pixels by 1.
        if (wait == MouseWait_Timer)
            PanView((anchor.x() - c.x()) / 280.0, -(anchor.y() - c.y()) / 280.0, 0);
        if (wait != MouseWait_Move)
            continue;
        if (calm.contains(mapFromGlobal(c)) || !autoPan)
        {
            PanView((last.x() - c.x()) * k, -(last.y() - c.y()) * k, 0);
            // Coming back into the calm rectangle ends the scrolling.
            timer.Stop();
        }
        else if (!timer.IsRunning())
        {
            // Started once per excursion: the anchor stays where the cursor first left the
            // rectangle, so the scroll begins at speed zero and grows with the distance.
            timer.Start();
            anchor = c;
        }
        // Updated while scrolling too; otherwise the first move back inside would pan by the whole
        // way travelled outside.
        last = c;
    }
    timer.Stop();
    ReleaseCapture();
    ClearViewControlsIfMouseOutsideViewPanel();
}

void Viewport::Rotate2(const QPoint& p)
{
    StartNavigation(this);
    SetCapture();
    const double sign = GetViewSettings().reverseRotateMouse ? -1 : 1;
    QPoint last = mapToGlobal(p);
    for (MouseWait_Type wait; !EndsDrag(wait = WaitForMouseEvent(nullptr, 0, nullptr));)
    {
        if (wait != MouseWait_Move)
            continue;
        const QPoint c = QCursor::pos();
        // Turns by the step since the previous move: 40 pixels to the left give 0.24 radians,
        // about 14 degrees, with the sign turned round by the setting.
        RotateView((last.x() - c.x()) * c_RadiansPerPixel * sign, (last.y() - c.y()) * c_RadiansPerPixel * sign, 0,
                   false);
        last = c;
    }
    ReleaseCapture();
    ClearViewControlsIfMouseOutsideViewPanel();
}

// The swap counts only in a 3D viewport here; in the other types this gesture pans whatever the
// setting says.
void Viewport::Pan2Wrapper(const QPoint& p)
{
    if (GetViewSettings().swapPanRotateMouse && m_Type == Viewport_3D)
        Rotate2(p);
    else
        Pan2(p);
}

// Unlike Pan2Wrapper, this doesn't look at the viewport's type.
void Viewport::Rotate2Wrapper(const QPoint& p)
{
    if (GetViewSettings().swapPanRotateMouse)
        Pan2(p);
    else
        Rotate2(p);
}

// Moves only set the factor and ticks apply it to the current view, so the zoom goes on while the
// mouse is held still. At sensitivity 1, 100 pixels down multiply the distance or scale by about
// 1.16 on each tick, and 100 pixels up by about 0.86.
void Viewport::Zoom()
{
    const double d0 = CalculateProjectedCameraTargetDistance();
    RemoveTags(false);
    const QPoint s = QCursor::pos();
    PressedButton button(this, L"zoombtn");
    // The limits follow the starting distance: from 60 units the eye starts to slide at 3 units
    // from the pivot, in steps of 0.6.
    const double minDist = std::max(0.05, 0.05 * d0);
    const double slideStep = std::max(0.02, 0.01 * d0);
    const ViewSettings& settings = GetViewSettings();
    const double sens = settings.zoomButtonSensitivity;
    SetCapture();
    DragTimer timer(this);
    timer.Start();
    // h is the mouse offset from the press; anchor is the offset at which the slide began, with 0
    // meaning that no slide is under way.
    int h = 0, anchor = 0;
    double factor = 1;
    bool slid = false;
    View& view = GetView();
    for (MouseWait_Type wait; !EndsDrag(wait = WaitForMouseEvent(nullptr, timer.Id(), nullptr));)
    {
        if (wait == MouseWait_Move)
        {
            h = QCursor::pos().y() - s.y();
            if (settings.reverseZoomButton)
                h = -h;
            factor = h < 0 ? std::pow(0.9985, std::abs(h) * sens) : std::pow(1.0015, std::abs(h) * sens);
            continue;
        }
        if (wait != MouseWait_Timer || h == 0 || !(factor > 0) || !std::isfinite(factor))
            continue;
        if (!view.Perspective)
            view.SetScale(factor * view.Scale);
        else
        {
            P3 C = m_RotationPivot + (view.Camera - m_RotationPivot) * factor;
            // Scaling alone would only creep up on the pivot and never pass it. The slide is left
            // out when the pivot is the zoom-area target, so there the eye keeps closing in on the
            // target.
            if (h < 0 && !SamePoint(m_RotationPivot, m_ZoomAreaTarget) && (m_RotationPivot - C).Length() < minDist)
            {
                // Too close to the pivot: the eye slides on, faster the further the mouse is held.
                double step = slideStep;
                // With the slide begun at 100 pixels and the mouse now at 150, sensitivity 1 gives
                // 1.04^50, about 7 times the basic step.
                if (anchor != 0 && std::abs(h) > std::abs(anchor))
                    step *= std::pow(1.04, (std::abs(h) - std::abs(anchor)) * sens);
                // Replaces the scaled position. Eye and pivot advance by the same step, so the
                // distance between them stays the same during the slide.
                C = view.Camera + view.DirectionAxis * step;
                m_RotationPivot = m_RotationPivot + view.DirectionAxis * step;
                slid = true;
                if (anchor == 0)
                    anchor = h;
            }
            // Turning back to zooming out forgets the slide, and the next one starts at the basic
            // step again.
            if (h >= 0)
                anchor = 0;
            view.SetCamera(C, false);
        }
        update();
        SynchronizeOrthoViews(this);
    }
    // After sliding, the pivot goes back to the starting depth ahead of the eye.
    if (slid && view.Perspective && CalculateProjectedCameraTargetDistance() < d0)
        m_RotationPivot = view.Camera + view.DirectionAxis * d0;
    timer.Stop();
    ReleaseCapture();
}

void Viewport::Pan()
{
    RemoveTags(false);
    const QPoint s = QCursor::pos();
    PressedButton button(this, L"panbtn");
    SetCapture();
    DragTimer timer(this);
    timer.Start();
    const double c = GetViewSettings().panButtonSensitivity / 200;
    const double sign = GetViewSettings().reversePanButton ? -1 : 1;
    // Starts at zero, so ticks that come before the first move pan by nothing.
    QPoint delta;
    for (MouseWait_Type wait; !EndsDrag(wait = WaitForMouseEvent(nullptr, timer.Id(), nullptr));)
    {
        if (wait == MouseWait_Move)
            delta = QCursor::pos() - s;
        else if (wait == MouseWait_Timer)
            PanView(sign * delta.x() * c, -sign * delta.y() * c, 0);
    }
    timer.Stop();
    ReleaseCapture();
}

// As with the other joysticks, moves set the speed and ticks turn the view. At sensitivity 1, 100
// pixels give 0.05 radians a tick, and from 600 pixels on the clamp holds the speed at 0.3.
void Viewport::Rotate()
{
    RemoveTags(false);
    if (ClearSelectionTransition())
        InvalidateViewports();
    const QPoint s = QCursor::pos();
    PressedButton button(this, L"rotatebtn");
    SetCapture();
    DragTimer timer(this);
    timer.Start();
    const double sens = GetViewSettings().rotateButtonSensitivity;
    const double sign = GetViewSettings().reverseRotateButton ? -1 : 1;
    double leftRight = 0, upDown = 0;
    for (MouseWait_Type wait; !EndsDrag(wait = WaitForMouseEvent(nullptr, timer.Id(), nullptr));)
    {
        if (wait == MouseWait_Move)
        {
            const QPoint delta = QCursor::pos() - s;
            leftRight = sign * std::clamp(delta.x() * 0.0005 * sens, -0.3, 0.3);
            upDown = sign * std::clamp(delta.y() * 0.0005 * sens, -0.3, 0.3);
        }
        else if (wait == MouseWait_Timer)
            RotateView(leftRight, upDown, 0, false);
    }
    timer.Stop();
    ReleaseCapture();
}

namespace
{
// Until the point picker can pick it: the construction-plane point under a left click in the viewport.
bool PickConstructionPlanePoint(Viewport* viewport, P3& point, bool& snapped)
{
    snapped = false;
    viewport->SetCapture();
    bool picked = false;
    for (;;)
    {
        QPoint pos;
        const MouseWait_Type wait = viewport->WaitForMouseEvent(&pos, 0, nullptr);
        if (wait == MouseWait_Cancelled || wait == MouseWait_RButtonDown)
            break;
        // The capture also brings clicks from outside the viewport, hence the rectangle test. A
        // press that misses the plane leaves picked false, and the wait goes on for another press.
        if (wait == MouseWait_LButtonDown)
            picked = viewport->rect().contains(pos) &&
                     viewport->CalculateScreenRayPlaneIntersection(pos.x(), pos.y(), viewport->GetCPlane(), point);
        else if (wait == MouseWait_LButtonUp && picked)
            break;
    }
    viewport->ReleaseCapture();
    return picked;
}

// The planes through the eye that hold two neighbouring corner rays of the rectangle, facing into it.
std::vector<BasePlane<double>> RectanglePyramid(const View& view, const QRect& r)
{
    const QPoint corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    P3 rays[4];
    for (int i = 0; i < 4; ++i)
    {
        P3 origin;
        view.CreateScreenRay(corners[i].x(), corners[i].y(), origin, rays[i]);
    }
    P3 centre, centreRay;
    view.CreateScreenRay(r.center().x(), r.center().y(), centre, centreRay);
    std::vector<BasePlane<double>> planes;
    for (int i = 0; i < 4; ++i)
    {
        // Corners run clockwise from the top left, so the planes come out in the order top, right,
        // bottom, left.
        P3 normal = rays[i].Cross(rays[(i + 1) % 4]).Normalized();
        if (normal.Dot(centreRay) < 0)
            normal = -normal;
        // All four planes pass through the eye, which fits a perspective view only; ZoomArea calls
        // this in its perspective branch.
        planes.emplace_back(view.Camera, normal);
    }
    return planes;
}
} // namespace

void Viewport::ZoomArea()
{
    // The picking and dragging run in nested waits, during which the command can be started again.
    // The flag is shared by all viewports, and a return added further down would have to clear it
    // and call PopUI.
    static bool s_InZoomArea = false;
    if (s_InZoomArea)
        return;
    s_InZoomArea = true;
    RemoveTags(false);
    PushUI(L"qor://ui/ZoomArea.htm");

    const ViewLinks& links = GetViewLinks();
    P3 P;
    bool snapped = false;
    const bool picked =
        links.pickZoomAreaPoint ? links.pickZoomAreaPoint(this, P, snapped) : PickConstructionPlanePoint(this, P, snapped);
    QRect area;
    bool zoom = false;
    View& view = GetView();
    if (picked)
    {
        if (links.beginUIUpdate && links.showUI && links.hideUI && links.endUIUpdate)
        {
            links.beginUIUpdate();
            links.hideUI(L"FirstPrompt");
            links.showUI(L"SecondPrompt");
            links.endUIUpdate();
        }
        int sx = 0, sy = 0;
        view.ProjectPointToScreen(P, sx, sy);
        // Dividing by a negative depth still gives a screen position, so a point behind the eye
        // has to be found separately.
        const bool behind = view.Perspective && (P - view.Camera).Dot(view.DirectionAxis) <= 0;
        if (behind || sx < 1 || sx >= view.ScreenWidth || sy < 1 || sy >= view.ScreenHeight)
        {
            // The picked point comes to the screen centre first.
            const double d = CalculateProjectedCameraTargetDistance();
            m_RotationPivot = P;
            view.SetCamera(P - view.DirectionAxis * d, false);
            // Draws the moved view at once, so the user drags the rectangle over what the
            // projection below is computed for.
            repaint();
            view.ProjectPointToScreen(P, sx, sy);
        }
        QPoint start(sx, sy), end;
        HideViewControlsPanel();
        if (DragScreenRect(true, true, start, end, nullptr, nullptr))
        {
            // The picked point is the rectangle's centre, not a corner: start (400, 300) and end
            // (460, 340) give an area from (340, 260) to (460, 340).
            const QPoint half(std::abs(end.x() - start.x()), std::abs(end.y() - start.y()));
            zoom = half.x() > 4 && half.y() > 4;
            area = QRect(start - half, start + half);
        }
    }
    PopUI();
    if (zoom)
    {
        if (snapped)
            m_ZoomAreaTarget = P;
        const double x1 = area.left(), y1 = area.top(), x2 = area.right(), y2 = area.bottom();
        if (!view.Perspective)
        {
            if (snapped)
            {
                view.SetCamera(P - view.DirectionAxis * CalculateProjectedCameraTargetDistance(), false);
                m_RotationPivot = P;
            }
            else
            {
                // The rectangle's centre becomes the screen centre.
                const P3 shift = view.RightAxis * (((x1 + x2) / 2 - view.ScreenWidth / 2) * view.PixelSize) +
                                 view.NegTrueUpAxis * (((y1 + y2) / 2 - view.ScreenHeight / 2) * view.PixelSize);
                view.SetCamera(view.Camera + shift, false);
                m_RotationPivot = m_RotationPivot + shift;
            }
            const double rw = std::abs(x2 - x1) * view.PixelSize, rh = std::abs(y2 - y1) * view.PixelSize;
            const double W = view.ScreenWidth, H = view.ScreenHeight;
            // The scale is the world length across the smaller screen side. For a 12 by 8
            // rectangle on an 800 by 600 screen it is the larger of 12 * 600 / 800 = 9 and 8, so
            // 9, which shows 12 units across the width.
            view.SetScale(W <= H ? std::max(rw, rh * W / H) : std::max(rw * H / W, rh));
        }
        else
        {
            // The pyramid and the camera plane must be taken before the fit, because both describe
            // the view in which the rectangle was drawn.
            const std::vector<BasePlane<double>> planes = RectanglePyramid(view, area);
            const BasePlane<double> cameraPlane(view.Camera, view.DirectionAxis);
            const P3 pivot = snapped ? P : m_RotationPivot;
            const double d = CalculateProjectedCameraTargetDistance();
            if (snapped)
                m_RotationPivot = P;
            if (!view.FitToGeometry(false, snapped, true, m_RotationPivot, d, &planes, nullptr, nullptr))
            {
                // Nothing inside: the corners' points on the construction plane stand in for geometry.
                std::vector<P3> points;
                for (const QPoint& corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
                    if (P3 hit; CalculateScreenRayPlaneIntersection(corner.x(), corner.y(), m_CPlane, hit))
                        points.push_back(hit);
                if (!points.empty())
                    view.FitToGeometry(false, snapped, true, m_RotationPivot, d, &planes, &points, nullptr);
            }
            if (cameraPlane.Value(view.Camera) < 0)
            {
                // The fit moved the eye back: stay in front of the pivot instead.
                m_RotationPivot = pivot;
                // The eye ends at 70 percent of the starting distance from the pivot, looking the
                // same way.
                view.SetCamera(pivot - view.DirectionAxis * (0.7 * d), false);
            }
        }
        update();
        SynchronizeOrthoViews(this);
    }
    s_InZoomArea = false;
}
