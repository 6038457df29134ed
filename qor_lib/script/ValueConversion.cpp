#include "script/ValueConversion.h"

#include "script/EngineStrings.h"
#include "script/JSObjectWrapper.h"
#include "script/QorObjClass.h"
#include "script/Scriptable.h"
#include "script/Variant.h"

bool ConvertToVariant(JSContextRef context, JSValueRef value, QorVariant& out)
{
    if (!context || !value)
        return false;
    switch (JSValueGetType(context, value))
    {
    case kJSTypeNull:
        out = static_cast<QorScriptable*>(nullptr);
        return true;
    case kJSTypeBoolean:
        out = JSValueToBoolean(context, value);
        return true;
    case kJSTypeNumber:
        out = JSValueToNumber(context, value, nullptr);
        return true;
    case kJSTypeString:
        out = ConvertToString(context, value);
        return true;
    case kJSTypeObject:
        if (JSValueIsObjectOfClass(context, value, GetQorObjClass()))
            out = IsQorScriptableJSObj(context, value);
        else
            out = CreateQorScriptableWrapper(context, JSValueToObject(context, value, nullptr));
        return true;
    default:
        // Undefined, and engine types that have no variant form (symbols).
        return false;
    }
}

JSValueRef ConvertFromVariant(JSContextRef context, const QorVariant& value)
{
    if (!context)
        return nullptr;
    switch (value.GetKind())
    {
    case QorVariant::KindUndefined:
        return nullptr;
    case QorVariant::KindBool:
        return JSValueMakeBoolean(context, value.ToBool());
    case QorVariant::KindInt32:
    case QorVariant::KindDouble:
        return JSValueMakeNumber(context, value.ToDouble());
    case QorVariant::KindString:
    case QorVariant::KindException:
    {
        JSStringHolder string(value.GetText());
        return JSValueMakeString(context, string.Get());
    }
    case QorVariant::KindObject:
        break;
    }
    QorScriptable* object = value.ToObject();
    if (!object)
        return JSValueMakeNull(context);
    if (JSObjectRef wrapped = IsJSObject(object))
        return wrapped;
    return CreateQorScriptableJSObj(context, object);
}
