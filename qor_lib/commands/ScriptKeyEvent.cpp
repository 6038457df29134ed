#include "commands/ScriptKeyEvent.h"

#include "commands/KeyboardInput.h"
#include "runtime/InputState.h"
#include "script/Variant.h"

#include <QKeyEvent>

QOR_SCRIPTABLE_MEMBERS(ScriptKeyEvent, QorScriptableBase)
{
    table.Getter(L"keyCode", &ScriptKeyEvent::get_keyCode);
    table.Getter(L"text", &ScriptKeyEvent::get_text);
    table.Getter(L"isAutoRepeat", &ScriptKeyEvent::get_isAutoRepeat);
    table.Getter(L"shift", &ScriptKeyEvent::get_shift);
    table.Getter(L"ctrl", &ScriptKeyEvent::get_ctrl);
    table.Getter(L"alt", &ScriptKeyEvent::get_alt);
    table.Getter(L"cmd", &ScriptKeyEvent::get_cmd);
    table.Getter(L"keypad", &ScriptKeyEvent::get_keypad);
    table.Getter(L"isKeyUp", &ScriptKeyEvent::get_isKeyUp);
    table.Getter(L"isEnterKey", &ScriptKeyEvent::get_isEnterKey);
    table.Getter(L"isEscapeKey", &ScriptKeyEvent::get_isEscapeKey);
    table.Getter(L"isTabKey", &ScriptKeyEvent::get_isTabKey);
    table.Property(L"handled", &ScriptKeyEvent::get_handled, &ScriptKeyEvent::put_handled);
}

ScriptKeyEvent::ScriptKeyEvent(QKeyEvent* event)
    : m_KeyCode(GetBaseKey(event)), m_Text(event->text().toStdWString()), m_AutoRepeat(event->isAutoRepeat()),
      m_Shift(IsShiftDown(0)), m_Ctrl(IsCtrlDown(0)), m_Alt(IsAltDown(0)), m_Cmd(IsCmdDown(0)),
      m_Keypad(event->modifiers() & Qt::KeypadModifier), m_KeyUp(event->type() == QEvent::KeyRelease)
{
}

QorVariant ScriptKeyEvent::get_keyCode()
{
    return QorVariant(m_KeyCode);
}

QorVariant ScriptKeyEvent::get_text()
{
    return QorVariant(m_Text);
}

QorVariant ScriptKeyEvent::get_isAutoRepeat()
{
    return QorVariant(m_AutoRepeat);
}

QorVariant ScriptKeyEvent::get_shift()
{
    return QorVariant(m_Shift);
}

QorVariant ScriptKeyEvent::get_ctrl()
{
    return QorVariant(m_Ctrl);
}

QorVariant ScriptKeyEvent::get_alt()
{
    return QorVariant(m_Alt);
}

QorVariant ScriptKeyEvent::get_cmd()
{
    return QorVariant(m_Cmd);
}

QorVariant ScriptKeyEvent::get_keypad()
{
    return QorVariant(m_Keypad);
}

QorVariant ScriptKeyEvent::get_isKeyUp()
{
    return QorVariant(m_KeyUp);
}

QorVariant ScriptKeyEvent::get_isEnterKey()
{
    return QorVariant(IsEnterKey(m_KeyCode));
}

QorVariant ScriptKeyEvent::get_isEscapeKey()
{
    return QorVariant(m_KeyCode == Qt::Key_Escape);
}

QorVariant ScriptKeyEvent::get_isTabKey()
{
    return QorVariant(m_KeyCode == Qt::Key_Tab);
}

QorVariant ScriptKeyEvent::get_handled()
{
    return QorVariant(m_Handled);
}

void ScriptKeyEvent::put_handled(QorVariant& value)
{
    m_Handled = value.ToBool();
}
