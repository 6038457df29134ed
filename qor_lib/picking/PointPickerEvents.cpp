// The viewport mouse and keyboard input of a waiting point picker, and typed coordinates.  A move
// recalculates the point, fills the coordinate fields and updates the targets (or the construction line
// being drawn or edited); a press that is released where it was finishes the pick, a press that moves on
// draws a construction line from the press point until the release.

#include "picking/PointPicker.h"

#include "commands/WaitableObjectManager.h"
#include "objects/ConstructionLine.h"
#include "picking/PointPickerData.h"
#include "picking/PointPickerLinks.h"
#include "runtime/InputState.h"
#include "views/ActiveViewport.h"
#include "views/ViewportOperations.h"

#include <QKeyEvent>

#include <cmath>

namespace
{
// A press turns into a drag beyond 15 pixels, and not before 220 ms: a hurried click that slides stays a
// click.
constexpr unsigned c_DragThreshold = 15;
constexpr unsigned c_DragMinTimeMs = 220;

// One NaN or infinite coordinate is enough to reject the point.
bool IsFinite(const BasePoint3D<double>& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The angle of the vector in the plane, counter-clockwise from its x axis, degrees in [0, 360).
double PlaneAngle(const BasePoint2D<double>& v)
{
    // atan2 gives -180 to 180 degrees, so a negative result gets a full turn added: (0, -1) gives
    // -90 and becomes 270.
    double degrees = std::atan2(v.y, v.x) * 180 / M_PI;
    if (degrees < 0)
        degrees += 360;
    // A tiny negative angle rounds up to a full turn: -1e-14 + 360 is stored as 360. It is turned
    // into 0 to keep 360 out of the range.
    if (std::abs(degrees - 360) <= 1e-12)
        degrees = 0;
    return degrees;
}
} // namespace

PointPickerLinks& GetPointPickerLinks()
{
    static PointPickerLinks links;
    return links;
}

PointPicker* GetWaitingPicker()
{
    PointPicker* picker = AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject());
    // A picker that already has an event is past its wait and counts as none, so a typed value
    // goes to the history instead.
    return picker && picker->GetEventState() == WaitableEvent_None ? picker : nullptr;
}

double SetDistanceConstraint(double distance)
{
    if (PointPicker* picker = GetWaitingPicker())
        picker->SetDistanceConstraint(distance);
    else
    {
        // Without a waiting picker the value is parked in the shared history, where a later pick
        // can find it.
        PointPickerData& history = GetPointPickerData();
        history.pendingDistanceSet = true;
        history.pendingDistance = distance;
    }
    return distance;
}

double SetAngleConstraint(double degrees)
{
    if (PointPicker* picker = GetWaitingPicker())
        picker->SetAngleConstraint(degrees);
    else
    {
        PointPickerData& history = GetPointPickerData();
        history.pendingAngleSet = true;
        history.pendingAngle = degrees;
    }
    return degrees;
}

void PointPicker::OnViewportMouseMove(Viewport* view, int x, int y, bool)
{
    if (typedEntry)
        return;
    // Script functions called during the move may release the picker; this reference keeps it
    // alive until the method returns.
    CRefPtr<PointPicker> self(this);
    const PointPickerLinks& links = GetPointPickerLinks();
    if (!CalculatePoint(view, x, y) || IsCancelled())
    {
        if (links.clearCoordinateText)
            links.clearCoordinateText();
        return;
    }

    if (links.setCoordinateText)
    {
        const PointPickerData& history = GetPointPickerData();
        double distance = 0, angle = 0;
        bool haveDistance = false, haveAngle = false;
        BasePoint3D<double> base;
        if (GetBasePoint(&base, nullptr))
        {
            distance = base.DistanceTo(pt);
            haveDistance = true;
            // The distance is measured in space, the angle in the snap plane moved to the base
            // point. With base (1, 1, 0) and point (1, 4, 0) in the world XY plane, v is (0, 3),
            // so the fields get 3 and 90.
            BaseParamPlane<double> plane = GetSnapPlane(view, false);
            plane.origin = base;
            const BasePoint2D<double> v = plane.ConvertCoordinateBasis2D(pt);
            // Below a length of 1e-12 the vector has no usable direction. The typed angle still
            // waiting is shown then, if there is one.
            if (v.x * v.x + v.y * v.y >= 1e-24)
                angle = PlaneAngle(v), haveAngle = true;
            else if (history.pendingAngleSet)
                angle = history.pendingAngle, haveAngle = true;
        }
        else
        {
            // With no base point there is nothing to measure from, so the fields show the typed
            // values that are still waiting.
            if (history.pendingDistanceSet)
                distance = history.pendingDistance, haveDistance = true;
            if (history.pendingAngleSet)
                angle = history.pendingAngle, haveAngle = true;
        }
        links.setCoordinateText(pt, haveDistance ? &distance : nullptr, haveAngle ? &angle : nullptr);
    }

    if (editingConstructionLine)
    {
        if (ConstructionLine* line = GetActiveConstructionLine())
        {
            if (reorientingConstructionLine)
            {
                // The start stays and the line turns towards the point. A point within 1e-12 of
                // the start gives no direction, so the line is left as it is.
                if ((pt - constructionLine.start).LengthSq() > 1e-24)
                    line->Edit(constructionLine.start, pt, true);
            }
            else
            {
                // The line moves as a whole: the old start-to-end vector is added to the new
                // start. A line from (0, 0, 0) to (2, 0, 0) with the point at (5, 1, 0) becomes
                // (5, 1, 0) to (7, 1, 0).
                line->Edit(pt, pt + (constructionLine.end - constructionLine.start), true);
            }
            InvalidateViewports();
        }
    }
    else if (creatingConstructionLine)
    {
        // Drawn by the frame from the picker's state: start and end follow here.
        constructionLine = {HaveRelocatedBasePt() ? relocatedBasePt : constructionLineStart, pt};
    }
    else
    {
        ApplyToTargets(false);
    }
    // Updating the targets can run functions that cancel the wait, so the state is tested again
    // before drawing.
    if (!IsCancelled())
        RedrawViewports(view);
}

void PointPicker::RecordFinishKeys()
{
    // The keys are stored because a script reads them after the pick, when they may have been let
    // go.
    finishShiftDown = IsShiftDown(0);
    finishControlDown = IsCtrlDown(0);
    finishAltDown = IsAltDown(0);
}

void PointPicker::OnViewportLButtonDown(Viewport* view, int x, int y, bool)
{
    if (typedEntry)
        return;
    CRefPtr<PointPicker> self(this);
    // Stays true through the calculation and the finish, so that functions called meanwhile can
    // tell a press from a move. Each way out below has to lower it again.
    inMouseDown = true;
    // A callback that cancelled the wait during the calculation must not be turned into a finished pick.
    if (!CalculatePoint(view, x, y) || IsCancelled())
    {
        inMouseDown = false;
        return;
    }
    if (finishOnMouseDown)
    {
        RecordFinishKeys();
        FinishPick();
    }
    else if (IsConstructionLineMode() || onlyUseSnapFunc)
    {
        // These modes do not start a construction line from the press, so there is no need to wait
        // for a drag or a release.
        FinishPick();
    }
    else
    {
        const QPoint press(x, y);
        // When the waitForDragOrUp hook is set, it answers in place of the viewport.
        const DragOrUp_Type gesture = waitForDragOrUp ? waitForDragOrUp(view, press)
                                                      : view->WaitForDragOrUp(press, c_DragThreshold,
                                                                              c_DragMinTimeMs, false);
        // The picker may have been cancelled while the gesture was awaited; then it neither
        // finishes nor starts a line. A gesture that is neither a release nor a drag does nothing
        // either.
        if (IsCancelled())
            ;
        else if (gesture == DragOrUp_Released)
        {
            RecordFinishKeys();
            FinishPick();
        }
        else if (gesture == DragOrUp_Dragged)
            StartDrawingConstructionLine();
    }
    inMouseDown = false;
}

void PointPicker::StartDrawingConstructionLine()
{
    creatingConstructionLine = true;
    constructionLineStart = pt;
    constructionLine = {pt, pt};
    // The snaps of the press belong to the start of the line. The clear afterwards is needed
    // because a moved-from vector has no specified content.
    constructionLineStartOsnaps = std::move(osnaps);
    osnaps.clear();
    xLocked = yLocked = zLocked = false;
    ClearCachedBasePointOsnaps();
    // The constraints of the pick must not bind the end of the line. The exchange saves each
    // switch and turns it off in one step; the values are saved beside them.
    savedDistanceConstraintOn = std::exchange(distanceConstraintOn, false);
    savedDistanceConstraint = distanceConstraint;
    savedAngleConstraintOn = std::exchange(angleConstraintOn, false);
    savedAngleConstraint = angleConstraint;
    // Comes after the constraints are switched off, so that whatever it turns on is not undone
    // here.
    ApplyPendingDistanceAngleConstraints();
}

void PointPicker::OnViewportLButtonUp(Viewport* view, int x, int y, bool)
{
    CRefPtr<PointPicker> self(this);
    inMouseUp = true;
    // In construction line mode the release ends the line and not the pick. Otherwise it finishes
    // the pick only with finishOnMouseUp.
    if (IsConstructionLineMode())
    {
        if (CalculatePoint(view, x, y) && !IsCancelled())
        {
            FinishConstructionLine();
            InvalidateViewports();
        }
    }
    else if (finishOnMouseUp && CalculatePoint(view, x, y) && !IsCancelled())
    {
        RecordFinishKeys();
        FinishPick();
    }
    inMouseUp = false;
}

void PointPicker::OnViewportMouseLeave(Viewport*)
{
    // If another viewport is now under the mouse, the pick simply goes on there, so the point is
    // kept.
    if (!resetOnMouseLeave || IsConstructionLineMode() || GetViewportUnderMouse())
        return;
    BasePoint3D<double> base;
    if (!GetBasePoint(&base, nullptr))
        return;
    CRefPtr<PointPicker> self(this);
    // The point falls back to the base point, without snaps, and the targets follow it. With no
    // base point nothing is changed.
    pt = base;
    osnaps.clear();
    straightSnaps.clear();
    ApplyToTargets(true);
}

void PointPicker::OnKeyboardMessage(QKeyEvent* event)
{
    // Shift holds the straight snap shown, or lets it go: recalculate where the mouse stands.
    if (event->key() != Qt::Key_Shift || !viewport)
        return;
    const bool press = event->type() == QEvent::KeyPress;
    // A press matters only while no straight snap is shown, and a release only while one is.
    // Auto-repeat is left out, or a held key would recalculate again and again.
    const bool recalc = press ? !event->isAutoRepeat() && straightSnaps.empty()
                              : event->type() == QEvent::KeyRelease && !straightSnaps.empty();
    if (!recalc)
        return;
    CRefPtr<PointPicker> self(this);
    // The position passed on is the one already stored, so the recalculation is asked for
    // explicitly.
    recalcRequested = true;
    OnViewportMouseMove(viewport, int(screenPt.x), int(screenPt.y), false);
}

// ---- Typed coordinates ----

void PointPicker::FinishTyped()
{
    CRefPtr<PointPicker> self(this);
    // A typed point snaps to nothing.
    osnaps.clear();
    straightSnaps.clear();
    // No calculation from a mouse position has run for this point, so the state it would leave is
    // set by hand before the constraints are applied.
    pointValid = true;
    targetsDirty = true;
    ApplyConstraints();
    typedPoint = true;
    FinishPick();
}

// Each typed coordinate is locked, and the one that completes the three finishes the pick, in
// whatever order they come: after SetX(1) and SetY(2) the pick still waits, and SetZ(3) ends it.
void PointPicker::SetX(double x)
{
    pt.x = x;
    xLocked = true;
    if (xLocked && yLocked && zLocked)
        FinishTyped();
}

void PointPicker::SetY(double y)
{
    pt.y = y;
    yLocked = true;
    if (xLocked && yLocked && zLocked)
        FinishTyped();
}

void PointPicker::SetZ(double z)
{
    pt.z = z;
    zLocked = true;
    if (xLocked && yLocked && zLocked)
        FinishTyped();
}

void PointPicker::Set(const BasePoint3D<double>& point)
{
    // Returns before anything is stored, so a bad point changes neither the current point nor the
    // locks.
    if (!IsFinite(point))
        return;
    pt = point;
    xLocked = yLocked = zLocked = true;
    FinishTyped();
}
