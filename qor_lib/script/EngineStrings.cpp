/*
 * Converts text between wide strings and the engine's UTF-16 strings, taking each wchar_t as one
 * whole code point. ConvertToString passes the engine's result through a JSStringHolder, which
 * releases it, into ConvertString, and ConvertToBoolean builds on that. A null engine string is
 * accepted along this path and reads as empty text.
 */
#include "script/EngineStrings.h"

#include "script/Scriptable.h"

#include <vector>

JSStringHolder::JSStringHolder(const std::wstring& text)
    : m_String(JSStringCreateWithUTF32(text.data(), text.size()))
{
}

JSStringHolder::~JSStringHolder()
{
    if (m_String)
        JSStringRelease(m_String);
}

JSStringRef JSStringCreateWithUTF32(const wchar_t* text, size_t length)
{
    std::vector<JSChar> units;
    units.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (c > 0xffff && c <= 0x10ffff)
        {
            // U+1F600 less 0x10000 is 0xf600: its top bits 0x3d give 0xd83d, its low ten bits
            // 0x200 give 0xde00.
            units.push_back(static_cast<JSChar>(0xd800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<JSChar>(0xdc00 + ((c - 0x10000) & 0x3ff)));
        }
        else
        {
            units.push_back(static_cast<JSChar>(c > 0xffff ? 0xfffd : c));
        }
    }
    return JSStringCreateWithCharacters(units.data(), units.size());
}

std::wstring ConvertString(JSStringRef string)
{
    if (!string)
        return std::wstring();
    const JSChar* units = JSStringGetCharactersPtr(string);
    const size_t count = JSStringGetLength(string);
    std::wstring text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t unit = units[i];
        // The length test comes before the look at the next unit; a surrogate without its partner
        // is copied unchanged.
        if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < count && units[i + 1] >= 0xdc00 &&
            units[i + 1] < 0xe000)
        {
            text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xd800) << 10) + (units[i + 1] - 0xdc00)));
            ++i;
        }
        else
        {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    return text;
}

std::wstring ConvertToString(JSContextRef context, JSValueRef value)
{
    if (!context || !value)
        return std::wstring();
    // A toString that throws yields a null string here, so the caller gets empty text and no
    // exception.
    JSStringHolder string(JSValueToStringCopy(context, value, nullptr));
    return ConvertString(string.Get());
}

bool ConvertToBoolean(JSContextRef context, JSValueRef value)
{
    if (JSValueIsString(context, value) && LowerCaseScriptName(ConvertToString(context, value)) == L"false")
        return false;
    return JSValueToBoolean(context, value);
}
