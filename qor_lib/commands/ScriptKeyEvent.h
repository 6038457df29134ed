#pragma once

// A key event as scripts see it: given to a popup window's key script
// ("OnKeyDownEvent", "OnKeyUpEvent"), which sets "handled" to keep the key
// from the rest of the keyboard handling.

#include "script/Scriptable.h"

#include <string>

class QKeyEvent;

class ScriptKeyEvent : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ScriptKeyEvent)
public:
    explicit ScriptKeyEvent(QKeyEvent* event);

    int32_t GetKeyCode() const { return m_KeyCode; }
    bool IsHandled() const { return m_Handled; }

    QorVariant get_keyCode();
    QorVariant get_text();
    QorVariant get_isAutoRepeat();
    QorVariant get_shift();
    QorVariant get_ctrl();
    QorVariant get_alt();
    QorVariant get_cmd();
    QorVariant get_keypad();
    QorVariant get_isKeyUp();
    QorVariant get_isEnterKey();
    QorVariant get_isEscapeKey();
    QorVariant get_isTabKey();
    QorVariant get_handled();
    void put_handled(QorVariant& value);

private:
    int32_t m_KeyCode = 0;
    std::wstring m_Text;
    bool m_AutoRepeat = false;
    bool m_Shift = false;
    bool m_Ctrl = false;
    bool m_Alt = false;
    bool m_Cmd = false;
    bool m_Keypad = false;
    bool m_KeyUp = false;
    bool m_Handled = false;
};
