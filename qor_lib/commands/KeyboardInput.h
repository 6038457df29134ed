#pragma once

// The keyboard handling every key press and release passes through before the toolkit delivers it: the
// focused popup window's key script, the active waitable object, the focused control's handler, Enter for
// dialogs, Tab and Escape, shortcut keys, typing into text inputs, and Enter or Space as "done" or
// "repeat".  A key it handles never reaches its target widget.  Main thread only.

#include <cstdint>

class QKeyEvent;

// What a focused custom control (button, select box, text input) does with keys.
class IKeyboardInputEvents
{
public:
    virtual ~IKeyboardInputEvents();
    virtual void OnKeyPressEvent(QKeyEvent* event, bool& handled, bool& stop) {}
    virtual void OnKeyReleaseEvent(QKeyEvent* event, bool& handled, bool& stop) {}
    // True when the handler edits text, so that typing and shortcuts treat it like a text field.
    virtual bool TreatAsTextEdit() { return false; }
};

void ProcessKeyboardEvent(QKeyEvent* event, bool& handled);

void SetKeyboardInputHandler(IKeyboardInputEvents* handler);
IKeyboardInputEvents* GetKeyboardInputHandler();
void ClearKeyboardInputHandler(IKeyboardInputEvents* handler);
void ClearKeyboardInputHandler();
bool IsCurrentKeyboardInputHandler(IKeyboardInputEvents* handler);

// A native text edit has the focus: keys are left to it as to a text field.
void SetTextEditHasFocus(bool focus);
bool TextEditHasFocus();

// Return, Enter, or Space when the ui setting "TreatSpaceAsEnter" is on.
bool IsEnterKey(int32_t key);
// Insert with Shift, or V with Ctrl or Cmd.
bool IsPasteKey(int32_t key);

// The key code without what the keyboard layout added: a chord bound to a character keeps working on
// layouts where that character needs Shift or Alt.
int32_t GetBaseKey(QKeyEvent* event);

// Installs the keyboard handling and the launching of pending commands into the application's event
// wrapping.
void InstallCommandEventHooks();
