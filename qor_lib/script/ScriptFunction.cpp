#include "script/ScriptFunction.h"

#include "script/Engine.h"
#include "script/EngineStrings.h"
#include "script/EscapeStop.h"
#include "script/QorObjClass.h"
#include "script/ValueConversion.h"

#include <QtDebug>

ScriptFunction::ScriptFunction(JSContextRef context, const std::wstring& body)
{
    if (!context)
        return;
    m_Global = JSGlobalContextRetain(JSContextGetGlobalContext(context));
    JSStringHolder text(body);
    JSValueRef exception = nullptr;
    m_Function = JSObjectMakeFunction(m_Global, nullptr, 0, nullptr, text.Get(), nullptr, 1, &exception);
    if (m_Function)
        JSValueProtect(m_Global, m_Function);
    else
        qWarning().noquote() << "Script function does not compile:"
                             << QString::fromStdWString(ConvertToString(m_Global, exception)) << "in"
                             << QString::fromStdWString(body);
}

ScriptFunction::~ScriptFunction()
{
    if (!m_Global)
        return;
    RunWhenEngineIsFree(
        [global = m_Global, function = m_Function]
        {
            if (function)
                JSValueUnprotect(global, function);
            JSGlobalContextRelease(global);
        });
}

bool ScriptFunction::Call(QorScriptable* thisObject, QorVariant& result)
{
    if (!m_Function)
        return false;
    JSObjectRef engineThis = thisObject ? CreateQorScriptableJSObj(m_Global, thisObject) : nullptr;
    ScriptRunScope run(m_Global);
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectCallAsFunction(m_Global, m_Function, engineThis, 0, nullptr, &exception);
    if (!value)
        return false;
    ConvertToVariant(m_Global, value, result);
    return true;
}

JSValueRef ScriptFunction::Call(JSObjectRef thisObject)
{
    if (!m_Function)
        return m_Global ? JSValueMakeUndefined(m_Global) : nullptr;
    ScriptRunScope run(m_Global);
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectCallAsFunction(m_Global, m_Function, thisObject, 0, nullptr, &exception);
    return value ? value : JSValueMakeNull(m_Global);
}
