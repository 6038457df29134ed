#pragma once

// Text editing in the interface's pages from native code: whether a text
// field of a panel has the keyboard focus, and the engine's editing commands
// ("Cut", "Copy", "Paste", "Delete", "SelectAll", "Undo", ...) on it.

#include <string>

class QWebFrame;

// True when a text field of a panel has the focus; wantsEnter, when given,
// tells whether it carries the attribute "wants_enter" with a true value.
bool IsWebKitTextEditingActive(bool* wantsEnter = nullptr);

// Runs the editing command of that name on the focused text field; nothing
// when no text field has the focus.
void ExecWebKitEditCommand(const std::wstring& name);
// Whether that command can run on the focused text field now.
bool IsWebKitEditCommandEnabled(const std::wstring& name);

// The same in the frame, whatever has the application's focus.
void ExecEditCommand(QWebFrame* frame, const std::wstring& name);
bool IsEditCommandEnabled(QWebFrame* frame, const std::wstring& name);
