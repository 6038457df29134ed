#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QorScriptable;
class QorVariant;

// A script error: the thrown value as text, its line and the failing script's source URL.
struct ScriptErrorInfo
{
    std::wstring message;
    int32_t line = 1;
    std::wstring source;
};

using ScriptGlobals = std::vector<std::pair<std::wstring, QorVariant>>;

// Runs a script in a fresh global context of the common VM, with the object
// model (the document's root one when null) as the global "qor" and the extra
// globals after it.  True when the script ran to its end; result then holds
// its completion value.  A script stopped with Escape reports an empty message.
bool ExecScript(const wchar_t* script, const wchar_t* sourceURL = nullptr,
                QorScriptable* objectModel = nullptr, const ScriptGlobals* globals = nullptr,
                QorVariant* result = nullptr, bool showErrors = false, const wchar_t* prelude = nullptr,
                ScriptErrorInfo* errorOut = nullptr);

// Sets "qor" to the object, or to the document's root object model when null.
void AddObjectModel(JSContextRef context, QorScriptable* objectModel);

// The error a thrown value describes: its text, and for error objects the
// "line" and "sourceURL" properties.
ScriptErrorInfo GetScriptErrorInfo(JSContextRef context, JSValueRef exception);

// Globals of a context: its global object's properties (errors are ignored).
void SetGlobal(JSContextRef context, const std::wstring& name, JSValueRef value);
void SetGlobal(JSContextRef context, const std::wstring& name, const QorVariant& value);
// Looks through the prototype chain; undefined when absent.
JSValueRef GetGlobal(JSContextRef context, const std::wstring& name);
// Converts; an undefined global leaves the variant untouched.
void GetGlobal(JSContextRef context, const std::wstring& name, QorVariant& value);
bool HasGlobal(JSContextRef context, const std::wstring& name);
void DeleteGlobal(JSContextRef context, const std::wstring& name);

// Calls the global function of that name with the global object as this-object.
// An error it throws is shown at once, and gives null; a name that is no
// function gives undefined and calls nothing.
JSValueRef CallScriptFunction(JSContextRef context, const std::wstring& name,
                              const JSValueRef* args = nullptr, size_t count = 0);
