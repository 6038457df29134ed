/*
 * Registers the tags of the button elements and gives the command, check, state and colour kinds
 * their own click behaviour. Clicks go on to the base class for the command, except in
 * ColorButton, which opens the colour chooser instead. Script and clicks change a value through
 * the same setters, which return early when nothing changes and otherwise update the look and
 * notify listeners. Command buttons also register their web element and unregister it on leaving
 * the document.
 */
#include "ui/ButtonElements.h"

#include "commands/CommandManager.h"
#include "commands/CommandSets.h"
#include "runtime/Colors.h"
#include "runtime/Startup.h"
#include "runtime/InputState.h"
#include "script/MethodArgs.h"
#include "ui/ElementRegistry.h"
#include "ui/Flyout.h"
#include "ui/PageFocus.h"
#include "ui/PopupWindowObject.h"
#include "ui/UIPanel.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace
{

// The comma expression runs the registrations while the constant is initialised and yields its
// last operand, true; a new tag goes before that operand.
[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:CommandButton", &RegisterElementHelper<QorCommandButton>::Construct),
     RegisterElementConstructor(L"qor:MenuItem", &RegisterElementHelper<MenuItem>::Construct),
     RegisterElementConstructor(L"qor:StateButton", &RegisterElementHelper<StateButton>::Construct),
     RegisterElementConstructor(L"qor:ShowHideStateButton", &RegisterElementHelper<ShowHideStateButton>::Construct),
     RegisterElementConstructor(L"qor:ListItem", &RegisterElementHelper<ListItem>::Construct),
     RegisterElementConstructor(L"qor:CheckButton", &RegisterElementHelper<CheckButton>::Construct),
     RegisterElementConstructor(L"qor:SmallCloseWindowButton",
                                &RegisterElementHelper<SmallCloseWindowButton>::Construct),
     RegisterElementConstructor(L"qor:PushButton", &RegisterElementHelper<PushButton>::Construct),
     RegisterElementConstructor(L"qor:LabelButton", &RegisterElementHelper<LabelButton>::Construct),
     RegisterElementConstructor(L"qor:WindowControlButton", &RegisterElementHelper<WindowControlButton>::Construct),
     RegisterElementConstructor(L"qor:ColorButton", &RegisterElementHelper<ColorButton>::Construct), true);

} // namespace

void QorCommandButton::OnClick(const ElementMouseEvent& event)
{
    CommandManager* manager = GetCommandManager();
    const QWebElement setButton = GetCommandSetButton();
    // A click on the button whose command set is showing clears that set, provided no command is
    // running. The base still gets the click, so the flyout and the UI event are handled, but the
    // suppressed command does not open the set again.
    if (manager && !manager->GetRunningCommand() && !setButton.isNull() && setButton == GetWebElement())
    {
        manager->ClearCommandSetUI();
        m_SuppressCommand = true;
        QorButtonBase::OnClick(event);
        m_SuppressCommand = false;
        return;
    }
    QorButtonBase::OnClick(event);
}

void QorCommandButton::OnContentReady()
{
    Register();
}

void QorCommandButton::OnInsertedIntoDocument()
{
    Register();
}

void QorCommandButton::Register()
{
    // The handle is stored so that removal can unregister this very element; a repeated call
    // replaces it with the current one.
    m_Registered = GetWebElement();
    RegisterCommandButton(m_Registered);
}

void QorCommandButton::OnRemovedFromDocument()
{
    // Out of its page the element is no longer found by its mark: the one registered is let go.
    if (!g_ShuttingDown)
        UnregisterCommandButton(m_Registered);
    m_Registered = QWebElement();
}

QOR_SCRIPTABLE_MEMBERS(CheckButtonBase, QorButtonBase)
{
    table.Property(L"checked", &CheckButtonBase::get_checked, &CheckButtonBase::put_checked);
}

void CheckButtonBase::SetChecked(bool checked)
{
    SetShownState(*this, m_Checked, checked, L"checked", L"checked");
}

QorVariant CheckButtonBase::get_checked()
{
    return QorVariant(m_Checked);
}

void CheckButtonBase::put_checked(QorVariant& value)
{
    SetChecked(value.ToBool());
}

void MenuItem::OnClick(const ElementMouseEvent& event)
{
    CRefPtr<WebKitControl> keep(this);
    // The command runs before the toggle, so it still sees the old checked state, unlike in
    // StateButton.
    QorButtonBase::OnClick(event);
    bool autocheck = false;
    GetStyleBooleanProperty(L"autocheck", autocheck);
    if (autocheck)
        SetChecked(!IsChecked());
}

QOR_SCRIPTABLE_MEMBERS(StateButton, QorMenuButton)
{
    table.Property(L"value", &StateButton::get_value, &StateButton::put_value);
}

void StateButton::SetValue(bool value)
{
    // Also ends the round when a handler of the events below sets the same value again: m_Value
    // already holds it by then.
    if (value == m_Value)
        return;
    // The box of a check button shows the value before anyone hears of it.
    ShowValue(value);
    SetShownState(*this, m_Value, value, L"on", L"value");
    FireEvent(L"valuechange", false, false);
    FireEvent(L"change", false, false);
}

QorVariant StateButton::get_value()
{
    return QorVariant(m_Value);
}

void StateButton::put_value(QorVariant& value)
{
    SetValue(value.ToBool());
}

void StateButton::OnClick(const ElementMouseEvent& event)
{
    CRefPtr<WebKitControl> keep(this);
    bool noToggle = false;
    GetStyleBooleanProperty(L"noautotoggle", noToggle);
    // Toggled before the command runs: with m_Value false, a click fires valuechange and change
    // with true in place, and the command then finds true.
    if (!noToggle)
        SetValue(!m_Value);
    QorMenuButton::OnClick(event);
}

void CheckButton::ShowValue(bool value)
{
    QWebElement box = GetWebElement().findFirst(QStringLiteral("input.CheckButtonBox"));
    // Sets the live property, not the checked attribute, which gives only the box's default state.
    if (!box.isNull())
        box.evaluateJavaScript(value ? QStringLiteral("this.checked = true") : QStringLiteral("this.checked = false"));
}

QOR_SCRIPTABLE_MEMBERS(ColorButton, QorButtonBase)
{
    table.Property(L"value", &ColorButton::get_value, &ColorButton::put_value);
}

void ColorButton::SetValue(uint32_t color)
{
    // Masked before the comparison, so 0xFF336699 over a stored 0x336699 counts as no change.
    color &= 0xFFFFFFu;
    if (color == m_Value)
        return;
    m_Value = color;
    ShowColor();
    GetPropertyChangeEventSource().NotifyChanged(L"value");
}

QorVariant ColorButton::get_value()
{
    return QorVariant(static_cast<int32_t>(m_Value));
}

void ColorButton::put_value(QorVariant& value)
{
    if (value.IsUndefined())
        return;
    // Negative numbers wrap: -1 becomes 0xFFFFFFFF and is stored as 0xFFFFFF.
    SetValue(static_cast<uint32_t>(value.ToInt32()));
}

void ColorButton::OnContentReady()
{
    QWebElement element = GetWebElement();
    if (!element.isNull())
        element.setPlainText(QString(QChar(0x00A0)));
    // Painted here because SetValue skips an unchanged colour: setting the initial 0 would not
    // show it.
    ShowColor();
}

void ColorButton::ShowColor()
{
    std::wstring hex;
    MakeHexColorString(m_Value, hex);
    QWebElement element = GetWebElement();
    if (!element.isNull())
        element.setStyleProperty(QStringLiteral("background-color"), QString::fromStdWString(hex));
}

// The base is not called, so a click runs no command and closes no flyout. The dialog works on a
// copy, and m_Value changes only when it returns true.
void ColorButton::OnClick(const ElementMouseEvent&)
{
    CRefPtr<WebKitControl> keep(this);
    uint32_t color = m_Value;
    if (ChooseColorDialog(color))
        SetValue(color);
}
