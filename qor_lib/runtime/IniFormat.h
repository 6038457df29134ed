#pragma once

// The line format of the settings file: "name=value" key lines, where a name escapes \ ' " ; = [ ] with a
// backslash, and a name or value with any character outside printable ASCII is written whole as
// "$unicode$" followed by four hexadecimal digits per UTF-16 unit.

#include <string>

// Finds the name and value of a key line; both are trimmed and decoded.  False for lines that are no key
// lines (no unescaped "=", or "=" as the first character).
bool ParseIniNameValue(const std::wstring& line, std::wstring& name, std::wstring& value);
void MakeIniNameValue(const std::wstring& name, const std::wstring& value, std::wstring& line);

bool IsIniNameEscapeChar(wchar_t c);
bool IniValueNeedsUnicodeEscaping(const std::wstring& text);
std::wstring UnicodeEscapeIniValue(const std::wstring& text);
bool IniValueNeedsUnicodeUnescaping(const std::wstring& text);
// Text that is not a well-formed escape is returned unchanged.
std::wstring UnicodeUnescapeIniValue(const std::wstring& text);

// Reads the yes/no words (y, yes, 1, true, t / n, no, 0, false, f; any letter case).
bool IsIniBoolValue(const std::wstring& text, bool& out);
std::wstring ConvertIniBoolValue(bool flag);
