#pragma once

#include <JavaScriptCore/JavaScript.h>

class QorScriptable;

// The engine class "QorObj" through which scripts reach native objects: every
// property test, read, write and call on its objects goes to the native object.
JSClassRef GetQorObjClass();

// A new engine object holding one reference to the native object (an empty
// holder for null).  Each call makes a new engine object.
JSObjectRef CreateQorScriptableJSObj(JSContextRef context, QorScriptable* object);

// The native object behind an engine object of the class, else null.
QorScriptable* IsQorScriptableJSObj(JSContextRef context, JSValueRef value);
