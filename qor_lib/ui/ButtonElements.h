#pragma once

// The buttons of the interface's pages by tag: command buttons, check and
// state buttons that keep a value shown as the CSS class "checked" or "on"
// (state buttons may carry a menu), plain buttons, and the colour button,
// which keeps a colour and opens the colour chooser.  Main thread only.

#include "ui/ButtonBase.h"
#include "ui/MenuButton.h"

#include <cstdint>

class QorCommandButton : public QorButtonBase
{
protected:
    void OnClick(const ElementMouseEvent& event) override;
    void OnContentReady() override;
    void OnInsertedIntoDocument() override;
    void OnRemovedFromDocument() override;

private:
    void Register();

    QWebElement m_Registered;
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
class StateButton : public QorMenuButton
{
    QOR_SCRIPTABLE_CLASS(StateButton)
public:
    StateButton() : QorMenuButton(false) {}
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
