#pragma once

// "Language.ini" in the UI folder: the language, settings-key suffix and interface font a localised
// installation starts with.  Lines "name = value"; names ignore case, later lines replace earlier ones.

#include <string>

struct LanguageIni
{
    std::wstring defaultLanguage;
    std::wstring languageSuffix;
    // "DefaultFontOSX" when given and not empty, else "DefaultFont".
    std::wstring defaultFont;
};

// Lines are read as the C library's wide line input reads them, at most 1022 characters at a time (the
// rest of a longer line counts as a line of its own).  A line is split at its first "=", which must not be
// its last character; name and value are trimmed of white space; other lines are ignored.
LanguageIni ParseLanguageIni(const std::wstring& text);
// False, with the defaults (all empty), when the file cannot be read.
bool ReadLanguageIni(const std::wstring& path, LanguageIni& out);
