#pragma once

#include "script/Scriptable.h"

#include <JavaScriptCore/JavaScript.h>

// Engine objects of native classes with a fixed member table share one
// prototype per class: accessors for its properties and one function per
// method, each calling the member of the object it is used on.  Reading a
// member then asks no native code and makes no new function, and a call or
// read costs one call into native code.  Names are found in their declared
// spelling, all in lower case, all in upper case and with the case of their
// first letter changed.  One per class and VM.
JSObjectRef GetClassPrototype(JSContextRef context, const QorScriptable::FuncData& data);

// The engine function that calls the method of that lower-cased name on the
// object it is called on; shared by every class of the context's VM.
JSObjectRef GetMethodFunction(JSContextRef context, const std::wstring& key);

// The spellings under which a declared member name is found.
std::vector<std::wstring> MemberNameSpellings(const std::wstring& declared);
