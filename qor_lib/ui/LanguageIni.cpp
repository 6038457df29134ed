#include "ui/LanguageIni.h"

#include "runtime/TextFile.h"

#include <cwctype>

namespace
{
constexpr size_t c_ReadLimit = 1022;

std::wstring Trimmed(const std::wstring& text, size_t begin, size_t end)
{
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool SameName(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return i == a.size() && !b[i];
}
} // namespace

LanguageIni ParseLanguageIni(const std::wstring& text)
{
    LanguageIni ini;
    std::wstring font, fontOSX;
    for (size_t begin = 0; begin < text.size();)
    {
        // One read: up to and with the line feed, at most the limit.
        size_t end = begin;
        while (end < text.size() && end - begin < c_ReadLimit && text[end++] != L'\n')
        {
        }
        const size_t equals = text.find(L'=', begin);
        if (equals < end - 1)
        {
            const std::wstring name = Trimmed(text, begin, equals), value = Trimmed(text, equals + 1, end);
            if (SameName(name, L"DefaultLanguage"))
                ini.defaultLanguage = value;
            else if (SameName(name, L"LanguageSuffix"))
                ini.languageSuffix = value;
            else if (SameName(name, L"DefaultFont"))
                font = value;
            else if (SameName(name, L"DefaultFontOSX"))
                fontOSX = value;
        }
        begin = end;
    }
    ini.defaultFont = fontOSX.empty() ? font : fontOSX;
    return ini;
}

bool ReadLanguageIni(const std::wstring& path, LanguageIni& out)
{
    std::wstring text;
    if (!LoadTextFile(path, text))
        return false;
    out = ParseLanguageIni(text);
    return true;
}
