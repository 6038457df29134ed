#pragma once

// The buttons of the interface's pages, custom elements of the qor: tags.  A
// click hands the button's "command" (or, for the right button, its
// "rcommand") to the command manager, or opens its "commandSet"; a button in
// a flyout closes the flyout first unless its style says "--dismissFlyout:
// false".  A press that starts elsewhere (on the button that opened a flyout)
// and is released on a button of the flyout clicks that button.  Check and
// state buttons keep a value shown as the CSS class "checked" or "on"; the
// colour button keeps a colour and opens the colour chooser.  Main thread only.

#include "commands/KeyboardInput.h"
#include "ui/PooledTimer.h"
#include "ui/WebKitControl.h"

#include <cstdint>

class QorButtonBase : public WebKitControl, public PooledTimerClient<QorButtonBase>, public IKeyboardInputEvents
{
public:
    QorButtonBase() = default;
    ~QorButtonBase() override;

    void OnTimer() override;
    // Return, Enter and Space click the button while the page shows focus decorations.
    void OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop) override;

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

class QorCommandButton : public QorButtonBase
{
protected:
    void OnClick(const ElementMouseEvent& event) override;
    void OnContentReady() override;
    void OnInsertedIntoDocument() override;
    void OnRemovedFromDocument() override;
};

class CheckButtonBase : public QorButtonBase
{
    QOR_SCRIPTABLE_CLASS(CheckButtonBase)
public:
    bool IsChecked() const { return m_Checked; }
    // A change shows as the class "checked" and is announced as "checked".
    void SetChecked(bool checked);

    QorVariant get_checked();
    void put_checked(QorVariant& value);

private:
    bool m_Checked = false;
};

// A click runs its command; with "--autocheck: true" it also toggles "checked".
class MenuItem : public CheckButtonBase
{
protected:
    void OnClick(const ElementMouseEvent& event) override;
};

// A click toggles "value" (unless "--noautotoggle: true") and runs its command.
class StateButton : public QorButtonBase
{
    QOR_SCRIPTABLE_CLASS(StateButton)
public:
    bool GetValue() const { return m_Value; }
    // A change shows as the class "on", is announced as "value" and fires
    // "valuechange", then "change".
    void SetValue(bool value);

    QorVariant get_value();
    void put_value(QorVariant& value);

protected:
    void OnClick(const ElementMouseEvent& event) override;
    // Shows a new value beyond the class "on".
    virtual void ShowValue(bool) {}

private:
    bool m_Value = false;
};

class ShowHideStateButton : public StateButton
{
};
class ListItem : public StateButton
{
};
// Its template's box shows the value, and pages may read the box as a form control.
class CheckButton : public StateButton
{
protected:
    void ShowValue(bool value) override;
};
class SmallCloseWindowButton : public QorButtonBase
{
};
class PushButton : public QorButtonBase
{
};
class LabelButton : public QorButtonBase
{
};
class WindowControlButton : public QorButtonBase
{
};

// Shows its colour as its background; a click opens the colour chooser.
class ColorButton : public QorButtonBase
{
    QOR_SCRIPTABLE_CLASS(ColorButton)
public:
    uint32_t GetValue() const { return m_Value; }
    // Masked to 0xRRGGBB; a change is shown and announced as "value".
    void SetValue(uint32_t color);

    QorVariant get_value();
    void put_value(QorVariant& value);

protected:
    void OnContentReady() override;
    void OnClick(const ElementMouseEvent& event) override;

private:
    void ShowColor();

    uint32_t m_Value = 0;
};
