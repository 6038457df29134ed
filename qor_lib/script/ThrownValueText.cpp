#include "script/ThrownValueText.h"

#include "script/EngineStrings.h"

namespace
{

const wchar_t* const c_Unreadable = L"uncaught exception (its text could not be read)";

// The string conversion, or false when it threw.
bool TryConvert(JSContextRef context, JSValueRef value, std::wstring& text)
{
    JSValueRef failure = nullptr;
    JSStringHolder string(JSValueToStringCopy(context, value, &failure));
    if (!string.Get() || failure)
        return false;
    text = ConvertString(string.Get());
    return true;
}

// A property that holds a string already, read without running script.
bool ReadStringProperty(JSContextRef context, JSObjectRef object, const wchar_t* name, std::wstring& text)
{
    JSStringHolder property{std::wstring(name)};
    JSValueRef failure = nullptr;
    JSValueRef value = JSObjectGetProperty(context, object, property.Get(), &failure);
    return !failure && value && JSValueIsString(context, value) && TryConvert(context, value, text);
}

// A symbol converts only explicitly, through String().
bool SymbolText(JSContextRef context, JSValueRef symbol, std::wstring& text)
{
    JSStringHolder name{std::wstring(L"String")};
    JSValueRef function = JSObjectGetProperty(context, JSContextGetGlobalObject(context), name.Get(), nullptr);
    if (!function || !JSValueIsObject(context, function))
        return false;
    JSValueRef failure = nullptr;
    JSValueRef converted = JSObjectCallAsFunction(context, JSValueToObject(context, function, nullptr), nullptr,
                                                  1, &symbol, &failure);
    return !failure && converted && JSValueIsString(context, converted) && TryConvert(context, converted, text);
}

} // namespace

std::wstring ThrownValueText(JSContextRef context, JSValueRef value)
{
    std::wstring text;
    if (!context || !value || TryConvert(context, value, text))
        return text;
    if (JSValueIsSymbol(context, value))
        return SymbolText(context, value, text) ? L"uncaught " + text : c_Unreadable;
    if (JSValueIsObject(context, value))
    {
        JSObjectRef object = JSValueToObject(context, value, nullptr);
        std::wstring name;
        if (ReadStringProperty(context, object, L"message", text) && !text.empty())
            return ReadStringProperty(context, object, L"name", name) && !name.empty() ? name + L": " + text
                                                                                          : text;
    }
    return c_Unreadable;
}
