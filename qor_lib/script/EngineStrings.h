#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string>

// An engine string released when it goes out of scope.
class JSStringHolder
{
public:
    explicit JSStringHolder(JSStringRef string) : m_String(string) {}
    explicit JSStringHolder(const std::wstring& text);
    JSStringHolder(const JSStringHolder&) = delete;
    JSStringHolder& operator=(const JSStringHolder&) = delete;
    ~JSStringHolder();

    JSStringRef Get() const { return m_String; }

private:
    JSStringRef m_String;
};

// An engine string from UTF-32 text; characters above U+FFFF become surrogate
// pairs.  The caller releases it.
JSStringRef JSStringCreateWithUTF32(const wchar_t* text, size_t length);

// The UTF-16 text of an engine string as wide text, surrogate pairs joined;
// empty for no string.
std::wstring ConvertString(JSStringRef string);

// The engine's string conversion of a value; empty without a context or value.
std::wstring ConvertToString(JSContextRef context, JSValueRef value);

// False for a string equal to "false" in any letter case, else the engine's truth rule.
bool ConvertToBoolean(JSContextRef context, JSValueRef value);
