#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string>

class QorScriptable;
class QorVariant;

// A small script body compiled once as a function without parameters, for
// bindings that evaluate the same expression many times.  It keeps its
// context's global object alive while it exists.
class ScriptFunction
{
public:
    ScriptFunction(JSContextRef context, const std::wstring& body);
    ~ScriptFunction();
    ScriptFunction(const ScriptFunction&) = delete;
    ScriptFunction& operator=(const ScriptFunction&) = delete;

    // False when the body did not compile or the call threw.
    bool Call(QorScriptable* thisObject, QorVariant& result);
    // Undefined when the body did not compile; null when the call threw.
    JSValueRef Call(JSObjectRef thisObject);

private:
    JSGlobalContextRef m_Global = nullptr;
    JSObjectRef m_Function = nullptr;
};
