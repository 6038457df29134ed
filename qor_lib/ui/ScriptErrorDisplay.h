#pragma once

#include <string>

struct ScriptErrorInfo;

// The text of a script error as the user sees it: the message, the source and
// line, and the source lines around the failing one, numbered, the failing
// one marked ">>".  Without a source text, a source named by a qor:// URL is
// read through the scheme and decoded as the application reads text files.
std::wstring FormatScriptError(const ScriptErrorInfo& info, const std::wstring& sourceText);

// Shows a script error in a modal box titled "Script error"; nothing for an
// empty message or while the application shuts down.  Installed as the
// script bridge's error display when the library loads.
void ShowScriptError(const ScriptErrorInfo& info, const std::wstring& sourceText);
