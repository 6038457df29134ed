/*
 * Turns mouse, key and focus input on a button element into clicks, and a click into a command.
 * Right clicks are put together from OnMouseDown and OnMouseUp, while keys and releases inside a
 * flyout go through ClickButton. m_DragActive marks a press dragged into a flyout: OnMouseEnter
 * sets it, and leaving, releasing or the timer clears it.
 */
#include "ui/ButtonBase.h"

#include "commands/CommandManager.h"
#include "runtime/InputState.h"
#include "runtime/Startup.h"
#include "ui/Flyout.h"
#include "ui/PageFocus.h"
#include "ui/PopupWindowObject.h"
#include "ui/UIPanel.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

QorButtonBase::~QorButtonBase()
{
    // A button can go while it is still pressed or focused, so the timer and the keyboard handler
    // may both still be set here.
    StopTimer();
    ClearKeyboardInputHandler(this);
}

bool QorButtonBase::IsInNonModalFlyout()
{
    Flyout* flyout = GetFlyout(GetTopLevelWindow());
    if (!flyout)
        return false;
    IPopupWindowObject* object = flyout->GetWindowObject();
    return !(object && object->IsModalLoopRunning());
}

void QorButtonBase::DismissFlyout()
{
    if (Flyout* flyout = GetFlyout(GetTopLevelWindow()))
        if (PopupWindowFrame* frame = flyout->GetFrameWidget())
            frame->close();
}

void QorButtonBase::OnClick(const ElementMouseEvent& event)
{
    // Held because closing the flyout or running the command can drop the element while members
    // are still to be read.
    CRefPtr<WebKitControl> keep(this);
    if (IsInNonModalFlyout() && GetDismissFlyoutFlag())
        DismissFlyout();
    FireCommandUIEvent();
    if (m_SuppressCommand)
        return;
    std::wstring text;
    if (IsRightButtonEvent(event))
        GetAttribute(L"rcommand", text);
    // A right click without an rcommand falls back to command; commandSet is tried only when the
    // text is still empty after that.
    if (text.empty())
        GetAttribute(L"command", text);
    CommandManager* manager = GetCommandManager();
    if (!manager)
        return;
    if (!text.empty())
    {
        manager->ExecCommand(text, false, false);
        return;
    }
    if (GetAttribute(L"commandSet", text) && !text.empty())
        manager->ExecCommandSet(text);
}

// The engine sends no click for the right button: its press and release on
// the button make one.
void QorButtonBase::OnMouseDown(const ElementMouseEvent& event)
{
    m_RightPressed = IsRightButtonEvent(event);
}

void QorButtonBase::OnMouseUp(const ElementMouseEvent& event)
{
    // Each press rewrites the flag, so a left press in between cancels a pending right click. It
    // is cleared before OnClick, which may run a command and remove the button.
    const bool rightClick = m_RightPressed && IsRightButtonEvent(event);
    m_RightPressed = false;
    if (rightClick)
    {
        OnClick(event);
        return;
    }
    // A press that began outside the flyout and ends on the button clicks it.
    if (IsLeftButtonEvent(event) && IsInUnpressedFlyout() && !g_ShuttingDown)
    {
        SetDragActive(false);
        ClickButton();
    }
}

bool QorButtonBase::IsInUnpressedFlyout()
{
    Flyout* flyout = GetFlyout(GetTopLevelWindow());
    return flyout && !flyout->WasClickedInside();
}

void QorButtonBase::SetDragActive(bool active)
{
    if (m_DragActive == active)
        return;
    m_DragActive = active;
    if (active)
    {
        SetAttribute(L"qor-pressed", L"");
        StartTimer();
    }
    else
    {
        RemoveAttribute(L"qor-pressed");
        StopTimer();
    }
}

void QorButtonBase::OnMouseEnter()
{
    if (m_DragActive || !(IsLButtonDown() || IsRButtonDown()))
        return;
    if (IsInUnpressedFlyout())
        SetDragActive(true);
}

void QorButtonBase::OnMouseLeave()
{
    if (m_DragActive && (IsLButtonDown() || IsRButtonDown()) && IsInUnpressedFlyout())
        SetDragActive(false);
}

void QorButtonBase::OnTimer()
{
    // While the pointer is still over the panel, OnMouseLeave ends the pressed look; the timer
    // covers a pointer that left the panel altogether.
    if (!m_DragActive || IsMouseInRect())
        return;
    UIPanel* panel = GetUIPanel();
    if (!panel)
        return;
    const QPoint cursor = QCursor::pos();
    if (QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()).contains(cursor))
        return;
    // The page sees the pointer leave, which ends the pressed look.
    QMouseEvent move(QEvent::MouseMove, panel->mapFromGlobal(cursor), cursor, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    // Needed even after the event: OnMouseLeave clears the flag only while a mouse button is held.
    // If it already did, this call changes nothing.
    SetDragActive(false);
}

void QorButtonBase::OnFocusChanged(bool focused)
{
    if (!focused)
    {
        ClearKeyboardInputHandler(this);
        return;
    }
    bool keyActivate = true;
    GetStyleBooleanProperty(L"keyActivate", keyActivate);
    if (keyActivate)
        SetKeyboardInputHandler(this);
}

void QorButtonBase::OnKeyPressEvent(QKeyEvent* event, bool& handled, bool&)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return;
    if (HasEnabledFocusDecorations(GetFrame()) && ClickButton())
        handled = true;
}


// The state is stored before the class and the notification, so a listener that reads the property
// back gets the new value.
bool SetShownState(WebKitControl& element, bool& state, bool value, const wchar_t* cssClass, const wchar_t* property)
{
    if (value == state)
        return false;
    state = value;
    element.SetHasCSSClass(cssClass, value);
    element.GetPropertyChangeEventSource().NotifyChanged(property);
    return true;
}
