// The viewport mouse and keyboard input of a waiting point picker: a move recalculates the point and
// updates the targets; a release (or the press, with finishOnMouseDown) recalculates and finishes the pick.
// Only a release whose press came to this wait finishes it, so the release of the click that ended the
// previous pick does not end the next one at once; with finishOnMouseUp (a drag that began with the press
// before the wait) any release does.

#include "picking/PointPicker.h"

#include "runtime/InputState.h"

#include <QKeyEvent>

#include <utility>

void PointPicker::OnViewportMouseMove(Viewport* view, int x, int y, bool)
{
    CRefPtr<PointPicker> self(this);
    if (CalculatePoint(view, x, y) && !IsCancelled())
        ApplyToTargets(false);
}

void PointPicker::OnViewportLButtonDown(Viewport* view, int x, int y, bool)
{
    CRefPtr<PointPicker> self(this);
    inMouseDown = true;
    ClearCachedBasePointOsnaps();
    finishShiftDown = IsShiftDown(0);
    finishControlDown = IsCtrlDown(0);
    finishAltDown = IsAltDown(0);
    m_PressSeen = true;
    // A callback that cancelled the wait during the calculation must not be turned into a finished pick.
    if (CalculatePoint(view, x, y) && !IsCancelled() && finishOnMouseDown)
    {
        m_PressSeen = false;
        FinishPick();
    }
    inMouseDown = false;
}

void PointPicker::OnViewportLButtonUp(Viewport* view, int x, int y, bool)
{
    CRefPtr<PointPicker> self(this);
    inMouseUp = true;
    const bool pressSeen = std::exchange(m_PressSeen, false);
    if ((pressSeen || finishOnMouseUp) && CalculatePoint(view, x, y) && !IsCancelled())
        FinishPick();
    inMouseUp = false;
}

void PointPicker::OnViewportMouseLeave(Viewport*)
{
    if (resetOnMouseLeave)
    {
        CRefPtr<PointPicker> self(this);
        ApplyToTargets(true);
    }
}

void PointPicker::OnKeyboardMessage(QKeyEvent* event)
{
    // Shift holds or lets go of the snap plane and the tracking line: recalculate where the mouse stands.
    if (event->key() != Qt::Key_Shift || !viewport)
        return;
    CRefPtr<PointPicker> self(this);
    recalcRequested = true;
    OnViewportMouseMove(viewport, int(screenPt.x), int(screenPt.y), false);
}
