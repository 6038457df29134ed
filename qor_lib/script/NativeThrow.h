#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string>

struct ScriptErrorInfo;

// Throws a native member's error text in the script as a string, and notes the
// script line and source of the statement that reached the native member, so
// that the error report can name them (a thrown string carries neither).
void ThrowNativeError(JSContextRef context, JSValueRef* exception, const std::wstring& text);

// When text is the last native error thrown in the running scripts, sets the
// line and source of info from it; else leaves info as it is.
void FindNativeErrorPlace(const std::wstring& text, ScriptErrorInfo& info);

// Forgets the noted error; the outermost script run starts with none.
void ForgetNativeError();
