#include "script/QorObjClass.h"

#include "script/Engine.h"
#include "script/EngineStrings.h"
#include "script/EscapeStop.h"
#include "script/Scriptable.h"
#include "script/ValueConversion.h"
#include "script/Variant.h"

#include <vector>

namespace
{

// Private data of each engine object of the class.
struct QorObjHolder
{
    CRefPtr<QorScriptable> object;
};

QorScriptable* NativeObject(JSObjectRef object)
{
    auto* holder = static_cast<QorObjHolder*>(JSObjectGetPrivate(object));
    return holder ? holder->object.Get() : nullptr;
}

void ThrowText(JSContextRef context, JSValueRef* exception, const std::wstring& text)
{
    if (!exception)
        return;
    JSStringHolder string(text);
    *exception = JSValueMakeString(context, string.Get());
}

void Finalize(JSObjectRef object)
{
    // Releasing the native object may release engine values it held; the
    // engine forbids that while it finalizes, so such work is deferred.
    EngineFinalizeScope scope;
    delete static_cast<QorObjHolder*>(JSObjectGetPrivate(object));
}

bool HasProperty(JSContextRef, JSObjectRef object, JSStringRef name)
{
    QorScriptable* native = NativeObject(object);
    return native && native->HasProperty(ConvertString(name));
}

JSValueRef GetProperty(JSContextRef context, JSObjectRef object, JSStringRef name, JSValueRef* exception)
{
    QorScriptable* native = NativeObject(object);
    if (!native)
        return JSValueMakeUndefined(context);
    QorVariant value;
    const bool handled = native->GetProperty(ConvertString(name), value);
    if (value.IsException())
    {
        ThrowText(context, exception, value.GetText());
        return JSValueMakeUndefined(context);
    }
    // The name was claimed by has-property, so the engine must get a value:
    // no value here would make it report a missing property.
    if (!handled || value.IsUndefined())
        return JSValueMakeUndefined(context);
    return ConvertFromVariant(context, value);
}

bool SetProperty(JSContextRef context, JSObjectRef object, JSStringRef name, JSValueRef engineValue,
                 JSValueRef* exception)
{
    QorScriptable* native = NativeObject(object);
    QorVariant value;
    // Unhandled writes, undefined ones included, are stored by the engine on this engine object.
    if (!native || !ConvertToVariant(context, engineValue, value))
        return false;
    if (!native->PutProperty(ConvertString(name), value))
        return false;
    if (value.IsException())
        ThrowText(context, exception, value.GetText());
    return true;
}

JSValueRef CallAsFunction(JSContextRef context, JSObjectRef function, JSObjectRef, size_t argumentCount,
                          const JSValueRef arguments[], JSValueRef* exception)
{
    if (ScriptInterrupted(context, exception))
        return JSValueMakeUndefined(context);
    QorScriptable* native = NativeObject(function);
    if (!native)
        return JSValueMakeUndefined(context);
    std::vector<QorVariant> args(argumentCount);
    for (size_t i = 0; i < argumentCount; ++i)
        ConvertToVariant(context, arguments[i], args[i]);
    const QorVariant result = native->CallFunctionObject(argumentCount, args.data());
    if (result.IsException() && exception)
    {
        ThrowText(context, exception, result.GetText());
        return JSValueMakeUndefined(context);
    }
    // The engine takes no value from a call as undefined.
    JSValueRef value = ConvertFromVariant(context, result);
    return value ? value : JSValueMakeUndefined(context);
}

} // namespace

JSClassRef GetQorObjClass()
{
    static const JSClassRef qorObjClass = []
    {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "QorObj";
        definition.finalize = &Finalize;
        definition.hasProperty = &HasProperty;
        definition.getProperty = &GetProperty;
        definition.setProperty = &SetProperty;
        definition.callAsFunction = &CallAsFunction;
        return JSClassCreate(&definition);
    }();
    return qorObjClass;
}

JSObjectRef CreateQorScriptableJSObj(JSContextRef context, QorScriptable* object)
{
    return JSObjectMake(context, GetQorObjClass(), new QorObjHolder{CRefPtr<QorScriptable>(object)});
}

QorScriptable* IsQorScriptableJSObj(JSContextRef context, JSValueRef value)
{
    if (!context || !value || !JSValueIsObjectOfClass(context, value, GetQorObjClass()))
        return nullptr;
    return NativeObject(JSValueToObject(context, value, nullptr));
}
