/*
 * Lets native code read, write and call an engine object through the scriptable interface.
 * Property access and calls run inside a ScriptRunScope, because getters, setters and functions
 * may execute script that Escape must be able to stop. What such script throws comes back as an
 * exception stored in the variant. CallMethod is a GetProperty followed by CallFunctionObject on
 * the object found.
 */
#include "script/JSObjectWrapper.h"

#include "script/Engine.h"
#include "script/EngineStrings.h"
#include "script/EscapeStop.h"
#include "script/ValueConversion.h"
#include "script/Variant.h"

#include <vector>

JSObjectWrapper::JSObjectWrapper(JSContextRef context, JSObjectRef object)
{
    if (!context || !object)
        return;
    FlushDeferredEngineWork();
    m_Global = JSGlobalContextRetain(JSContextGetGlobalContext(context));
    m_Object = object;
    // The engine's collector does not see a pointer kept in native heap memory; without this the
    // object could be collected while the wrapper still uses it.
    JSValueProtect(m_Global, m_Object);
}

JSObjectWrapper::~JSObjectWrapper()
{
    if (!m_Global)
        return;
    // The handles are captured by value because the wrapper is gone once the destructor ends.
    // Unprotecting needs a live context, so it comes before the release.
    RunWhenEngineIsFree(
        [global = m_Global, object = m_Object]
        {
            JSValueUnprotect(global, object);
            JSGlobalContextRelease(global);
        });
}

bool JSObjectWrapper::HasProperty(const std::wstring& name)
{
    if (!m_Global)
        return false;
    JSStringHolder property(name);
    ScriptRunScope run(m_Global);
    return JSObjectHasProperty(m_Global, m_Object, property.Get());
}

bool JSObjectWrapper::GetProperty(const std::wstring& name, QorVariant& out)
{
    if (!m_Global)
        return false;
    JSStringHolder property(name);
    ScriptRunScope run(m_Global);
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetProperty(m_Global, m_Object, property.Get(), &exception);
    if (exception)
    {
        // A throwing getter counts as handled: the caller gets true and finds the error in out.
        out.Exception(ThrownText(m_Global, exception));
        return true;
    }
    // An undefined property reads as not handled.
    return ConvertToVariant(m_Global, value, out);
}

bool JSObjectWrapper::PutProperty(const std::wstring& name, QorVariant& value)
{
    if (!m_Global)
        return false;
    JSStringHolder property(name);
    JSValueRef engineValue = ConvertFromVariant(m_Global, value);
    ScriptRunScope run(m_Global);
    JSValueRef exception = nullptr;
    JSObjectSetProperty(m_Global, m_Object, property.Get(),
                        engineValue ? engineValue : JSValueMakeUndefined(m_Global), kJSPropertyAttributeNone,
                        &exception);
    // The argument doubles as the way back: a throwing setter's text replaces the value the caller
    // passed in.
    if (exception)
        value.Exception(ThrownText(m_Global, exception));
    return true;
}

bool JSObjectWrapper::CallMethod(const std::wstring& name, size_t argc, const QorVariant* args,
                                 QorVariant& result)
{
    QorVariant function;
    if (!GetProperty(name, function) || !function.IsObject() || !function.ToObject())
        return false;
    result = function.ToObject()->CallFunctionObject(argc, args);
    return true;
}

QorVariant JSObjectWrapper::CallFunctionObject(size_t argc, const QorVariant* args)
{
    QorVariant result;
    if (!m_Global)
        return result;
    std::vector<JSValueRef> arguments(argc);
    for (size_t i = 0; i < argc; ++i)
    {
        arguments[i] = ConvertFromVariant(m_Global, args[i]);
        if (!arguments[i])
            arguments[i] = JSValueMakeUndefined(m_Global);
    }
    // Must still be open when ThrownText runs, which reports the Escape text only while a run is
    // active.
    ScriptRunScope run(m_Global);
    JSValueRef exception = nullptr;
    JSValueRef value =
        JSObjectCallAsFunction(m_Global, m_Object, nullptr, argc, arguments.data(), &exception);
    if (exception)
        result.Exception(ThrownText(m_Global, exception));
    else
        ConvertToVariant(m_Global, value, result);
    return result;
}

bool JSObjectWrapper::IsCallable()
{
    return m_Global && JSObjectIsFunction(m_Global, m_Object);
}

JSObjectWrapper* CreateQorScriptableWrapper(JSContextRef context, JSObjectRef object)
{
    return new JSObjectWrapper(context, object);
}

JSObjectRef IsJSObject(QorScriptable* object)
{
    // A null object passes through the cast as null, and a wrapper that holds nothing also gives
    // null.
    auto* wrapper = dynamic_cast<JSObjectWrapper*>(object);
    return wrapper ? wrapper->GetObject() : nullptr;
}
