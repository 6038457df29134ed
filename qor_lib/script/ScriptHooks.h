#pragma once

#include <string>

class QorScriptable;
struct ScriptErrorInfo;

// Services of higher subsystems that script runs use; each installs its own.

// The document's root object model, seen by scripts as "qor".  Until the
// object model installs it, scripts see null.
using RootObjectModelGetter = QorScriptable* (*)();
void SetRootObjectModelGetter(RootObjectModelGetter getter);
QorScriptable* GetRootObjectModel();

// Shows a script error to the user (the user interface installs a message
// box).  Until then errors go to the debug output.
using ScriptErrorDisplay = void (*)(const ScriptErrorInfo& info, const std::wstring& scriptText);
void SetScriptErrorDisplay(ScriptErrorDisplay display);
void DisplayScriptError(const ScriptErrorInfo& info, const std::wstring& scriptText);
