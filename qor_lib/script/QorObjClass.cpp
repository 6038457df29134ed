#include "script/QorObjClass.h"

#include "script/Engine.h"
#include "script/EngineCalls.h"
#include "script/EngineMembers.h"
#include "script/EngineStrings.h"
#include "script/EscapeStop.h"
#include "script/NativeThrow.h"
#include "script/Scriptable.h"
#include "script/ValueConversion.h"
#include "script/Variant.h"

namespace
{

const char c_HolderKind = 0;

// Private data of each engine object of the class.
struct QorObjHolder : EnginePrivateData
{
    explicit QorObjHolder(QorScriptable* native)
        : EnginePrivateData{&c_HolderKind}, object(native), table(native ? &native->ScriptableGetFuncData() : nullptr)
    {
    }
    CRefPtr<QorScriptable> object;
    const QorScriptable::FuncData* table;
};

QorScriptable* NativeObject(JSObjectRef object)
{
    return NativeObjectOf(object);
}

void Finalize(JSObjectRef object)
{
    // Releasing the native object may release engine values it held; the
    // engine forbids that while it finalizes, so such work is deferred.
    EngineFinalizeScope scope;
    delete static_cast<QorObjHolder*>(JSObjectGetPrivate(object));
}

// Objects with dynamic members are asked for every name.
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
    const std::wstring text = ConvertString(name);
    const QorScriptable::FuncData& data = native->ScriptableGetFuncData();
    const std::wstring key = LowerCaseScriptName(text);
    if (!data.getters.count(key) && data.methods.count(key))
        return GetMethodFunction(context, key);
    QorVariant value;
    const bool handled = native->GetProperty(text, value);
    // The name was claimed by has-property, so the engine must get a value:
    // no value here would make it report a missing property.
    if (!handled || value.IsUndefined())
        return JSValueMakeUndefined(context);
    JSValueRef engineValue = ReturnToEngine(context, value, exception);
    return engineValue ? engineValue : JSValueMakeUndefined(context);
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
        ThrowNativeError(context, exception, value.GetText());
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
    EngineArguments args(context, argumentCount, arguments);
    // The engine takes no value from a call as undefined.
    JSValueRef value = ReturnToEngine(context, native->CallFunctionObject(args.GetCount(), args.GetArgs()),
                                      exception);
    return value ? value : JSValueMakeUndefined(context);
}

JSClassRef MakeClass(JSClassRef parent, bool dynamic, bool callable)
{
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "QorObj";
    definition.parentClass = parent;
    if (dynamic)
    {
        definition.hasProperty = &HasProperty;
        definition.getProperty = &GetProperty;
        definition.setProperty = &SetProperty;
    }
    if (callable)
        definition.callAsFunction = &CallAsFunction;
    return JSClassCreate(&definition);
}

// The four kinds of engine objects, all of the base class: members from the
// class prototype or asked of the object, callable or not.
JSClassRef EngineClass(bool dynamic, bool callable)
{
    static const JSClassRef dynamicClass = MakeClass(GetQorObjClass(), true, false);
    static const JSClassRef callableClass = MakeClass(GetQorObjClass(), false, true);
    static const JSClassRef dynamicCallableClass = MakeClass(dynamicClass, false, true);
    if (dynamic)
        return callable ? dynamicCallableClass : dynamicClass;
    return callable ? callableClass : GetQorObjClass();
}

} // namespace

JSClassRef GetQorObjClass()
{
    static const JSClassRef qorObjClass = []
    {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "QorObj";
        definition.finalize = &Finalize;
        return JSClassCreate(&definition);
    }();
    return qorObjClass;
}

JSObjectRef CreateQorScriptableJSObj(JSContextRef context, QorScriptable* object)
{
    auto* holder = new QorObjHolder(object);
    if (!object)
        return JSObjectMake(context, GetQorObjClass(), holder);
    const bool dynamic = object->HasDynamicMembers();
    JSObjectRef engineObject = JSObjectMake(context, EngineClass(dynamic, object->IsCallable()), holder);
    if (!dynamic)
        JSObjectSetPrototype(context, engineObject, GetClassPrototype(context, object->ScriptableGetFuncData()));
    return engineObject;
}

namespace
{
const QorObjHolder* HolderOf(JSObjectRef object)
{
    const auto* data = object ? static_cast<const EnginePrivateData*>(JSObjectGetPrivate(object)) : nullptr;
    return data && data->kind == &c_HolderKind ? static_cast<const QorObjHolder*>(data) : nullptr;
}
} // namespace

QorScriptable* NativeObjectOf(JSObjectRef object)
{
    const QorObjHolder* holder = HolderOf(object);
    return holder ? holder->object.Get() : nullptr;
}

NativeMembers NativeMembersOf(JSObjectRef object)
{
    const QorObjHolder* holder = HolderOf(object);
    return holder && holder->object ? NativeMembers{holder->object.Get(), holder->table} : NativeMembers{};
}

QorScriptable* IsQorScriptableJSObj(JSContextRef context, JSValueRef value)
{
    if (!context || !value || !JSValueIsObjectOfClass(context, value, GetQorObjClass()))
        return nullptr;
    return NativeObject(JSValueToObject(context, value, nullptr));
}
