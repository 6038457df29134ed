// What each raw mouse event of a viewport means: a click for the object a running command waits on, a
// click or drag that selects, a navigation drag, a press on a menu-launcher tag, a right click that
// finishes, cancels or repeats a command, or a navigation posted by the view-controls overlay.  Modifier
// keys are read at the moment of each decision, not from the event.

#include "views/ViewportCommandEvent.h"

#include "commands/CommandLink.h"
#include "commands/CommandManager.h"
#include "commands/WaitableObjectManager.h"
#include "database/ClickSelection.h"
#include "database/Selection.h"
#include "runtime/InputState.h"
#include "runtime/SystemServices.h"
#include "runtime/WindowPlacement.h"
#include "views/ActiveViewport.h"
#include "views/ViewLinks.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"
#include "views/ViewportOperations.h"
#include "views/WheelRouting.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWindow>

#include <cmath>

namespace
{
// Tick count of the latest suspension; zero means there has been none.
uint64_t s_TempDisableMouseMoveTime = 0;
constexpr uint64_t c_MouseMoveSuspensionMs = 200;
constexpr int c_TagHoldMs = 250;

// Halves round upwards.
QPoint RoundedPosition(const QMouseEvent* event)
{
    // For example, 10.5 becomes 11 and -10.5 becomes -10.
    return QPoint(int(std::floor(event->localPos().x() + 0.5)), int(std::floor(event->localPos().y() + 0.5)));
}

// A command runs or is launching, something holds the mouse, or an object waits: the mouse belongs to
// the waiting object, not to selection.
bool MouseGoesToWaiter()
{
    return IsMouseCaptured() || !InSelectionMode() || GetWaitableObjectManager().GetActiveWaitableObject();
}

// False for a null object, and also when no isPointPicker link is installed. A picker that already
// has an event does not count.
bool IsPointPickerWithoutEvent(WaitableObject* object)
{
    const auto isPointPicker = GetViewLinks().isPointPicker;
    return object && isPointPicker && isPointPicker(object) && object->GetEventState() == WaitableEvent_None;
}
} // namespace

QEvent::Type GetViewportCommandEventType()
{
    // The static keeps one number for the whole run, so the events posted and the test in
    // customEvent agree. Passing -1 lets Qt choose a free type.
    static const QEvent::Type s_Type = QEvent::Type(QEvent::registerEventType(-1));
    return s_Type;
}

void TempDisableViewportMouseMove()
{
    s_TempDisableMouseMoveTime = QorGetTickCount();
}

bool Viewport::event(QEvent* event)
{
    // The panel hook sees each event first, and an event it takes reaches no handler below.
    const ViewLinks& links = GetViewLinks();
    if (links.interceptChildPanelEvent && links.interceptChildPanelEvent(event, this))
        return true;
    if (event->type() == QEvent::NativeGesture)
    {
        OnNativeGestureEvent(static_cast<QNativeGestureEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void Viewport::customEvent(QEvent* event)
{
    // The cast below is valid only for this type, so other custom events stop here.
    if (event->type() != GetViewportCommandEventType())
        return;
    event->accept();
    switch (static_cast<ViewportCommandEvent*>(event)->GetCommand())
    {
    case ViewportCommand_Zoom:
        Zoom();
        break;
    case ViewportCommand_ZoomArea:
        ZoomArea();
        break;
    case ViewportCommand_Pan:
        Pan();
        break;
    case ViewportCommand_Rotate:
        Rotate();
        break;
    }
    // The overlay button the user pressed never saw its release.
    if (m_ViewControlsPanel)
        if (const auto clear = GetViewLinks().clearMouseState)
            clear(m_ViewControlsPanel);
}

// Only watches the overlay: it returns false in every case, so the overlay still gets its events.
// While the mouse is captured the controls are left as they are.
bool Viewport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ViewControlsPanel && !IsMouseCaptured())
    {
        if (event->type() == QEvent::MouseMove)
            UpdateViewControlsVisibility();
        else if (event->type() == QEvent::Leave)
            ClearViewControlsIfMouseOutsideViewPanel();
    }
    return false;
}

void Viewport::mousePressEvent(QMouseEvent* event)
{
    QWidget* overlay = m_ViewControlsPanel;
    if (overlay && overlay->windowHandle() && GetViewSettings().showViewControls && m_ViewControlsEnabled &&
        m_ViewControlsRect.contains(event->pos()))
    {
        // A press on the overlay belongs to the overlay's page.
        const QPointF screen = event->screenPos();
        // The event is rebuilt with positions in the overlay's own coordinates. It must be on the
        // heap, because postEvent takes ownership and deletes it after delivery.
        auto* copy = new QMouseEvent(event->type(), overlay->mapFromGlobal(screen.toPoint()),
                                     overlay->window()->mapFromGlobal(screen.toPoint()), screen, event->button(),
                                     event->buttons(), event->modifiers());
        QCoreApplication::postEvent(overlay, copy);
        event->accept();
        return;
    }
    switch (event->button())
    {
    case Qt::MiddleButton:
        OnMButtonDown(event);
        break;
    case Qt::RightButton:
        OnRButtonDown(event);
        break;
    case Qt::LeftButton:
        OnLButtonDown(event);
        break;
    default:
        break;
    }
}

void Viewport::OnLButtonDown(QMouseEvent* event)
{
    if (IsMouseEventFromTouch(event))
        return;
    const QPoint p = RoundedPosition(event);
    SetLastClickedViewport(this);
    if (const auto mainWindow = GetViewLinks().mainWindow)
        if (QWidget* window = mainWindow())
            window->setFocus(Qt::OtherFocusReason);

    // Alt is left out because an Alt press starts navigation, even over a tag.
    if (!IsMouseCaptured() && !IsAltDown(0))
        if (MenuLauncherTag* tag = HitTestTags(p.x(), p.y()))
        {
            // Held 250 ms, the tag opens its menu; a quicker click is an ordinary click.
            SetCapture();
            const int timer = startTimer(c_TagHoldMs, Qt::CoarseTimer);
            bool handled = false;
            for (bool waiting = true; waiting;)
            {
                std::unique_ptr<QMouseEvent> copy;
                switch (WaitForMouseEvent(nullptr, timer, &copy))
                {
                // A second press or a cancelled wait uses up the click, so neither selection nor a
                // waiting object sees it.
                case MouseWait_LButtonDown:
                case MouseWait_Cancelled:
                    handled = true;
                    waiting = false;
                    break;
                case MouseWait_LButtonUp:
                    // The loop consumed the release, so it is queued again. It arrives after the
                    // press has been handled below, which keeps the usual down-then-up order.
                    if (copy)
                        QCoreApplication::postEvent(this, copy.release());
                    waiting = false;
                    break;
                case MouseWait_Timer:
                    // The tag may have gone while the loop ran.
                    tag = HitTestTags(p.x(), p.y());
                    // If the tag is gone or its menu does not launch, the press goes on as an
                    // ordinary click.
                    handled = tag && tag->LaunchMenu(this);
                    waiting = false;
                    break;
                default:
                    break;
                }
            }
            // Both are undone before any return. With the capture still held, MouseGoesToWaiter
            // would be true and a click meant for selection would go to the waiting object
            // manager.
            killTimer(timer);
            ReleaseCapture();
            if (handled)
                return;
        }
    RemoveAllTags();

    if (IsAltDown(0))
    {
        WaitableObjectManager& manager = GetWaitableObjectManager();
        bool navigate = true;
        // Only a picker still without an event makes the press wait for a drag; otherwise Alt
        // navigates at once.
        if (IsPointPickerWithoutEvent(manager.GetActiveWaitableObject()))
        {
            // A plain Alt+click still reaches the picker.
            const DragOrUp_Type drag = WaitForDragOrUp(p, 15, 0, true);
            if (drag == DragOrUp_Cancelled)
                return;
            // A release without a drag leaves navigate false, and the press falls through to the
            // waiting picker below.
            navigate = drag == DragOrUp_Dragged;
        }
        if (navigate)
        {
            // Alt with Ctrl zooms, Alt alone orbits a 3D view, and Alt with Shift pans. Outside
            // 3D, Alt without Ctrl pans.
            if (IsCtrlDown(0))
                Zoom2(p);
            else if (m_Type == Viewport_3D && !IsShiftDown(0))
                Rotate2Wrapper(p);
            else
                Pan2Wrapper(p);
            return;
        }
    }

    if (MouseGoesToWaiter())
        GetWaitableObjectManager().OnViewportLButtonDown(this, p.x(), p.y(), false);
    else
        SelectionLButtonDown(this, p.x(), p.y(), true, true, false);
}

void Viewport::OnMButtonDown(QMouseEvent* event)
{
    event->accept();
    const QPoint p = RoundedPosition(event);
    // A middle click without a drag does nothing.
    if (WaitForDragOrUp(p, 15, 0, false) != DragOrUp_Dragged)
        return;
    const ViewSettings& settings = GetViewSettings();
    // Read after the wait, so the keys held when the drag is recognised choose the navigation, not
    // those held at the press.
    const bool alt = IsAltDown(0), ctrl = IsCtrlDown(0), shift = IsShiftDown(0);
    // Each setting needs its exact modifier set, and any other combination pans. With altMMBRotate
    // on, Alt+Shift still pans.
    if (settings.altMMBRotate && alt && !ctrl && !shift && m_Type == Viewport_3D)
        Rotate2(p);
    else if ((settings.altCtrlMMBZoom && alt && ctrl && !shift) || (settings.shiftMMBZoom && shift && !alt && !ctrl))
        Zoom2(p);
    else
        Pan2Wrapper(p);
}

void Viewport::OnRButtonDown(QMouseEvent* event)
{
    event->accept();
    WaitableObjectManager& manager = GetWaitableObjectManager();
    // An object that ignores the right button blocks everything below: tag menus, finishing,
    // cancelling and navigation.
    if (WaitableObject* active = manager.GetActiveWaitableObject(); active && active->IgnoreRightMouseButton())
        return;
    const QPoint p = RoundedPosition(event);
    if (!IsMouseCaptured())
        if (MenuLauncherTag* tag = HitTestTags(p.x(), p.y()); tag && tag->LaunchMenu(this))
            return;
    switch (WaitForDragOrUp(p, 15, 0, false))
    {
    case DragOrUp_Released:
    {
        // A click tries one action after another and stops at the first that applies: the done
        // button, then, if the setting allows, the cancel button or cancelling the waiting object,
        // and last repeating a command.
        if (WaitableObjectPushDoneButton())
            return;
        if (GetViewSettings().doRightClickCancel)
        {
            if (WaitableObjectPushCancelButton())
                return;
            if (WaitableObject* active = manager.GetActiveWaitableObject())
            {
                active->Cancel(CancelReason_Other);
                return;
            }
        }
        CommandManager* commands = GetCommandManager();
        // The last command is repeated only when none is running or about to launch and launching
        // is not disabled.
        if (commands && !CommandLinkCall::IsCommandRunning() && !CommandLinkCall::IsCommandLaunchPending() &&
            !commands->IsLaunchDisabled())
            commands->RepeatLastCommand();
        return;
    }
    case DragOrUp_Cancelled:
        return;
    case DragOrUp_Dragged:
        break;
    }
    const bool alt = IsAltDown(0), ctrl = IsCtrlDown(0), shift = IsShiftDown(0);
    // Without Shift, exactly one of Alt and Ctrl zooms, unless altRMBPan claims Alt alone for
    // panning. In 3D, Shift alone pans and the rest rotate, so both a plain drag and Ctrl+Alt
    // rotate. Outside 3D the rest pan.
    if (GetViewSettings().altRMBPan && alt && !ctrl && !shift)
        Pan2(p);
    else if (!shift && alt != ctrl)
        Zoom2(p);
    else if (m_Type == Viewport_3D && !(shift && !alt && !ctrl))
        Rotate2Wrapper(p);
    else
        Pan2Wrapper(p);
}

void Viewport::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event);
}

// Qt's default handler would call mousePressEvent, so this override keeps the second press of a
// double click from being handled as a new press. The release that follows still reaches
// OnLButtonUp.
void Viewport::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void Viewport::OnLButtonUp(QMouseEvent* event)
{
    if (IsMouseEventFromTouch(event))
        return;
    event->accept();
    const QPoint p = RoundedPosition(event);
    // Sent to the manager without asking MouseGoesToWaiter, unlike presses and moves.
    GetWaitableObjectManager().OnViewportLButtonUp(this, p.x(), p.y(), false);
}

void Viewport::mouseMoveEvent(QMouseEvent* event)
{
    EnsureWindowMapped(this);
    event->accept();
    if (IsMouseEventFromTouch(event))
        return;
    if (s_TempDisableMouseMoveTime != 0)
    {
        const uint64_t now = QorGetTickCount();
        // The first test keeps the unsigned subtraction from wrapping if the clock reads earlier
        // than the stamp. With a stamp of 1000, a move at 1199 is dropped and one at 1200 is
        // handled.
        if (now >= s_TempDisableMouseMoveTime && now - s_TempDisableMouseMoveTime < c_MouseMoveSuspensionMs)
            return;
    }
    const QPoint p = RoundedPosition(event);

    // During a capture no tag counts as hovered, so a highlighted one returns to normal. Repaints
    // are requested only when a state changes.
    if (MenuLauncherTag* hovered = IsMouseCaptured() ? nullptr : HitTestTags(p.x(), p.y()))
    {
        if (hovered->State == MenuLauncherTag_Normal)
        {
            hovered->State = MenuLauncherTag_Hover;
            update();
        }
    }
    else
    {
        bool changed = false;
        for (MenuLauncherTag& tag : m_Tags)
            if (tag.State == MenuLauncherTag_Hover)
            {
                tag.State = MenuLauncherTag_Normal;
                changed = true;
            }
        if (changed)
            update();
    }

    if (MouseGoesToWaiter())
        GetWaitableObjectManager().OnViewportMouseMove(this, p.x(), p.y(), false);
    else
        SelectionMouseMove(this, p.x(), p.y(), true, true, false);

    // An active picker shows its own coordinates.
    if (!GetWaitableObjectManager().GetActiveWaitableObject())
    {
        const ViewLinks& links = GetViewLinks();
        BasePoint3D<double> point;
        // Where the pixel gives no point, the old coordinates are cleared so that they do not stay
        // on show.
        if (CalculateSimpleMousePoint(p.x(), p.y(), point))
        {
            if (links.setCoordinateText)
                links.setCoordinateText(point);
        }
        else if (links.clearCoordinateText)
            links.clearCoordinateText();
    }
    if (m_Panel)
        m_Panel->SetViewControls(GetViewSettings().showViewControls ? this : nullptr);
}

void Viewport::wheelEvent(QWheelEvent* event)
{
    DispatchMouseWheel(this, event);
}

void Viewport::leaveEvent(QEvent* event)
{
    // A captured mouse belongs to an interaction in progress, which may go beyond the viewport's
    // edge, so leaving does not end it.
    if (IsMouseCaptured())
        return;
    event->accept();
    DoMouseLeave(false);
}

// With hideWindow the controls window is hidden outright; otherwise the controls are cleared only
// if the mouse is outside the view panel. The waiting object manager is told in both cases.
void Viewport::DoMouseLeave(bool hideWindow)
{
    if (hideWindow)
    {
        if (m_Panel)
            m_Panel->HideViewControlsWindow();
    }
    else
        ClearViewControlsIfMouseOutsideViewPanel();
    // The order matters: the transition is cleared only in selection mode, and the viewports are
    // redrawn only if clearing reports true.
    if (InSelectionMode() && ClearSelectionTransition())
        InvalidateViewports();
    GetWaitableObjectManager().OnViewportMouseLeave(this);
}
