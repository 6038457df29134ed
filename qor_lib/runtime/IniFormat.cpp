/*
 * Reads and writes single key lines of the settings file and converts their escapes.
 * MakeIniNameValue and ParseIniNameValue are counterparts: the first picks between plain text,
 * backslashes (names only) and the "$unicode$" form, and the second undoes that choice. The escape
 * and unescape functions go through UTF-16 units, so a change to the digit format must be made in
 * both.
 */
#include "runtime/IniFormat.h"

#include "runtime/StringUtils.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <cwchar>
#include <cwctype>
#include <vector>

namespace
{
const std::wstring c_UnicodePrefix = L"$unicode$";

bool IsPrintableAscii(wchar_t c)
{
    return c >= 0x20 && c < 0x7F;
}

bool StartsWithUnicodePrefix(const std::wstring& text)
{
    return text.compare(0, c_UnicodePrefix.size(), c_UnicodePrefix) == 0;
}

// A text that reads back as itself only in escaped form: non-printable characters, or a literal prefix.
bool MustEscape(const std::wstring& text)
{
    return IniValueNeedsUnicodeEscaping(text) || StartsWithUnicodePrefix(text);
}

std::wstring DecodeIfEscaped(std::wstring text)
{
    // Trimming comes first so that the prefix is found at the very start. White space inside the
    // escape, such as a tab written as 0009, is still hexadecimal digits at this point and
    // survives.
    boost::algorithm::trim_if(text, [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; });
    return IniValueNeedsUnicodeUnescaping(text) ? UnicodeUnescapeIniValue(text) : text;
}
} // namespace

bool ParseIniNameValue(const std::wstring& line, std::wstring& name, std::wstring& value)
{
    std::wstring rawName;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const wchar_t c = line[i];
        // The character after a backslash is taken literally, so "a\=b=c" splits into the name
        // "a=b" and the value "c". A backslash at the end of the line is dropped.
        if (c == L'\\')
        {
            if (i + 1 < line.size())
                rawName += line[++i];
        }
        else if (c == L'=')
        {
            if (i == 0)
                return false;
            name = DecodeIfEscaped(rawName);
            // Everything after the first unescaped "=" is the value, further "=" signs and
            // backslashes included.
            value = DecodeIfEscaped(line.substr(i + 1));
            return true;
        }
        else
        {
            rawName += c;
        }
    }
    return false;
}

void MakeIniNameValue(const std::wstring& name, const std::wstring& value, std::wstring& line)
{
    if (MustEscape(name))
    {
        // The escaped form consists of "$", letters and digits, none of which needs a backslash in
        // a name.
        line = UnicodeEscapeIniValue(name);
    }
    else
    {
        line.clear();
        for (wchar_t c : name)
        {
            if (IsIniNameEscapeChar(c))
                line += L'\\';
            line += c;
        }
    }
    line += L'=';
    line += MustEscape(value) ? UnicodeEscapeIniValue(value) : value;
}

bool IsIniNameEscapeChar(wchar_t c)
{
    return c == L'\\' || c == L'\'' || c == L'"' || c == L';' || c == L'=' || c == L'[' || c == L']';
}

bool IniValueNeedsUnicodeEscaping(const std::wstring& text)
{
    for (wchar_t c : text)
    {
        if (!IsPrintableAscii(c))
            return true;
    }
    return false;
}

std::wstring UnicodeEscapeIniValue(const std::wstring& text)
{
    std::vector<uint16_t> units;
    ConvertToUTF16(text, units);
    std::wstring result = c_UnicodePrefix;
    for (uint16_t unit : units)
    {
        // Four digits and the terminating zero. A character beyond U+FFFF takes two units, so
        // U+1F600 is written as D83DDE00.
        wchar_t digits[5];
        std::swprintf(digits, 5, L"%04X", static_cast<unsigned>(unit));
        result += digits;
    }
    return result;
}

bool IniValueNeedsUnicodeUnescaping(const std::wstring& text)
{
    return StartsWithUnicodePrefix(text);
}

std::wstring UnicodeUnescapeIniValue(const std::wstring& text)
{
    if (!StartsWithUnicodePrefix(text))
        return text;
    const size_t hexLength = text.size() - c_UnicodePrefix.size();
    // Whole groups of four are required, which also keeps text[k] below within the string.
    if (hexLength == 0 || hexLength % 4 != 0)
        return text;
    std::vector<uint16_t> units;
    for (size_t i = c_UnicodePrefix.size(); i < text.size(); i += 4)
    {
        uint16_t unit = 0;
        for (size_t k = i; k < i + 4; ++k)
        {
            const wchar_t c = text[k];
            // One character that is no hexadecimal digit makes the whole text count as plain, and
            // the units decoded so far are discarded.
            int digit;
            if (c >= L'0' && c <= L'9')
                digit = c - L'0';
            else if (c >= L'a' && c <= L'f')
                digit = c - L'a' + 10;
            else if (c >= L'A' && c <= L'F')
                digit = c - L'A' + 10;
            else
                return text;
            // "00E9" builds up as 0, 0, 14 and then 14 * 16 + 9 = 233, which is 0xE9.
            unit = static_cast<uint16_t>(unit * 16 + digit);
        }
        units.push_back(unit);
    }
    std::wstring result;
    ConvertToUTF32(units, result);
    return result;
}

bool IsIniBoolValue(const std::wstring& text, bool& out)
{
    const std::wstring word = boost::algorithm::to_lower_copy(text);
    if (word == L"y" || word == L"yes" || word == L"1" || word == L"true" || word == L"t")
    {
        out = true;
        return true;
    }
    if (word == L"n" || word == L"no" || word == L"0" || word == L"false" || word == L"f")
    {
        out = false;
        return true;
    }
    // `out` is left untouched for any other word, so a default set by the caller stays.
    return false;
}

std::wstring ConvertIniBoolValue(bool flag)
{
    return flag ? L"y" : L"n";
}
