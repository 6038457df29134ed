#include "script/Script.h"

#include "script/Engine.h"
#include "script/EngineStrings.h"
#include "script/EscapeStop.h"
#include "script/NativeThrow.h"
#include "script/ScriptHooks.h"
#include "script/ThrownValueText.h"
#include "script/ValueConversion.h"
#include "script/Variant.h"

#include <cmath>
#include <cwchar>

namespace
{

// The engine's rule for turning a number into a signed 32-bit integer.
int32_t EngineToInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    const double positive = wrapped < 0 ? wrapped + 4294967296.0 : wrapped;
    return static_cast<int32_t>(static_cast<uint32_t>(positive));
}

JSValueRef ReadProperty(JSContextRef context, JSObjectRef object, const wchar_t* name)
{
    JSStringHolder property(name);
    return JSObjectGetProperty(context, object, property.Get(), nullptr);
}

// Releases the run's context on every path out of ExecScript.
class GlobalContextHolder
{
public:
    GlobalContextHolder() : m_Context(CreateGlobalContext()) {}
    ~GlobalContextHolder() { JSGlobalContextRelease(m_Context); }
    GlobalContextHolder(const GlobalContextHolder&) = delete;
    GlobalContextHolder& operator=(const GlobalContextHolder&) = delete;
    JSGlobalContextRef Get() const { return m_Context; }

private:
    JSGlobalContextRef m_Context;
};

} // namespace

void AddObjectModel(JSContextRef context, QorScriptable* objectModel)
{
    SetGlobal(context, L"qor", QorVariant(objectModel ? objectModel : GetRootObjectModel()));
}

ScriptErrorInfo GetScriptErrorInfo(JSContextRef context, JSValueRef exception)
{
    ScriptErrorInfo info;
    info.message = ThrownValueText(context, exception);
    if (info.message == pwzScriptInterruptedException || ScriptStoppedByEscape())
    {
        info.message.clear();
        return info;
    }
    if (!JSValueIsObject(context, exception))
    {
        FindNativeErrorPlace(info.message, info);
        return info;
    }
    JSObjectRef error = JSValueToObject(context, exception, nullptr);
    info.line = EngineToInt32(JSValueToNumber(context, ReadProperty(context, error, L"line"), nullptr));
    JSValueRef source = ReadProperty(context, error, L"sourceURL");
    if (source && !JSValueIsUndefined(context, source) && !JSValueIsNull(context, source))
        info.source = ConvertToString(context, source);
    return info;
}

bool ExecScript(const wchar_t* script, const wchar_t* sourceURL, QorScriptable* objectModel,
                const ScriptGlobals* globals, QorVariant* result, bool showErrors, const wchar_t* prelude,
                ScriptErrorInfo* errorOut)
{
    if (!script || !*script)
        return false;
    GlobalContextHolder context;
    AddObjectModel(context.Get(), objectModel);
    if (globals)
    {
        for (const auto& [name, value] : *globals)
            SetGlobal(context.Get(), name, value);
    }
    if (prelude)
    {
        JSStringHolder preludeText(prelude);
        JSEvaluateScript(context.Get(), preludeText.Get(), nullptr, nullptr, 1, nullptr);
    }

    JSValueRef exception = nullptr;
    JSValueRef completion = nullptr;
    ScriptErrorInfo info;
    {
        ScriptRunScope run(context.Get());
        JSStringHolder scriptText(script);
        JSStringHolder source(sourceURL ? JSStringCreateWithUTF32(sourceURL, std::wcslen(sourceURL))
                                        : nullptr);
        completion = JSEvaluateScript(context.Get(), scriptText.Get(), nullptr, source.Get(), 1, &exception);
        // Read before the run ends: the stop flag belongs to the outermost run.
        if (exception && (errorOut || showErrors))
            info = GetScriptErrorInfo(context.Get(), exception);
    }
    FlushDeferredEngineWork();

    if (exception)
    {
        if (errorOut)
            *errorOut = info;
        if (showErrors)
            DisplayScriptError(info, script);
        return false;
    }
    if (result)
        ConvertToVariant(context.Get(), completion, *result);
    return true;
}

void SetGlobal(JSContextRef context, const std::wstring& name, JSValueRef value)
{
    if (!context)
        return;
    JSStringHolder property(name);
    JSObjectSetProperty(context, JSContextGetGlobalObject(context), property.Get(),
                        value ? value : JSValueMakeUndefined(context), kJSPropertyAttributeNone, nullptr);
}

void SetGlobal(JSContextRef context, const std::wstring& name, const QorVariant& value)
{
    SetGlobal(context, name, ConvertFromVariant(context, value));
}

JSValueRef GetGlobal(JSContextRef context, const std::wstring& name)
{
    if (!context)
        return nullptr;
    JSStringHolder property(name);
    return JSObjectGetProperty(context, JSContextGetGlobalObject(context), property.Get(), nullptr);
}

void GetGlobal(JSContextRef context, const std::wstring& name, QorVariant& value)
{
    ConvertToVariant(context, GetGlobal(context, name), value);
}

bool HasGlobal(JSContextRef context, const std::wstring& name)
{
    if (!context)
        return false;
    JSStringHolder property(name);
    return JSObjectHasProperty(context, JSContextGetGlobalObject(context), property.Get());
}

void DeleteGlobal(JSContextRef context, const std::wstring& name)
{
    if (!context)
        return;
    JSStringHolder property(name);
    JSObjectDeleteProperty(context, JSContextGetGlobalObject(context), property.Get(), nullptr);
}

JSValueRef CallScriptFunction(JSContextRef context, const std::wstring& name, const JSValueRef* args,
                              size_t count)
{
    if (!context)
        return nullptr;
    if (name.empty())
        return JSValueMakeUndefined(context);
    JSValueRef function = GetGlobal(context, name);
    if (!function || !JSValueIsObject(context, function))
        return JSValueMakeUndefined(context);
    JSObjectRef global = JSContextGetGlobalObject(context);
    JSValueRef exception = nullptr;
    ScriptErrorInfo info;
    JSValueRef value = nullptr;
    {
        ScriptRunScope run(context);
        value = JSObjectCallAsFunction(context, JSValueToObject(context, function, nullptr), global, count,
                                       args, &exception);
        if (exception)
            info = GetScriptErrorInfo(context, exception);
    }
    if (exception)
    {
        DisplayScriptError(info, std::wstring());
        return JSValueMakeNull(context);
    }
    return value;
}
