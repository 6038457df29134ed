#pragma once

// The base of the interface's buttons (qor: tags).  A click hands the
// button's "command" (or, for the right button, its "rcommand") to the
// command manager, or opens its "commandSet"; a button in a flyout closes the
// flyout first unless its style says "--dismissFlyout: false".  A press that
// starts elsewhere (on the button that opened a flyout) and is released on a
// button of the flyout clicks that button.  Main thread only.

#include "commands/KeyboardInput.h"
#include "ui/PooledTimer.h"
#include "ui/WebKitControl.h"

class QorButtonBase : public WebKitControl, public PooledTimerClient<QorButtonBase>, public IKeyboardInputEvents
{
public:
    QorButtonBase() = default;
    ~QorButtonBase() override;

    void OnTimer() override;
    // Return, Enter and Space click the button while the page shows focus decorations.
    void OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop) override;

    // A button takes the focus unless it is disabled; focused, it takes the
    // keys unless its style says "--keyActivate: false".
    bool SupportsFocus() override { return !IsDisabled(); }
    void OnFocusChanged(bool focused) override;

    // Whether the button lies in a flyout that runs no modal loop, and closing it.
    bool IsInNonModalFlyout();
    void DismissFlyout();

protected:
    void OnClick(const ElementMouseEvent& event) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseDown(const ElementMouseEvent& event) override;
    void OnMouseUp(const ElementMouseEvent& event) override;

    bool m_SuppressCommand = false;

private:
    // The flyout showing the button, when no press has happened in it yet.
    bool IsInUnpressedFlyout();
    void SetDragActive(bool active);

    bool m_DragActive = false;
    bool m_RightPressed = false;
};

// A state of an element that shows as a CSS class and is announced by its
// property name when it changes; false when it already had the value.
bool SetShownState(WebKitControl& element, bool& state, bool value, const wchar_t* cssClass, const wchar_t* property);
