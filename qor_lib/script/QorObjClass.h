#pragma once

#include "script/Scriptable.h"

#include <JavaScriptCore/JavaScript.h>

// The engine class "QorObj" through which scripts reach native objects: every
// property read and write on its objects goes to the native object.  Native
// objects that stand for a callable are made with a derived class that can
// be called, so that only they have the type "function".
JSClassRef GetQorObjClass();

// A new engine object holding one reference to the native object (an empty
// holder for null).  Each call makes a new engine object.
JSObjectRef CreateQorScriptableJSObj(JSContextRef context, QorScriptable* object);

// The native object behind an engine object of the class, else null.
QorScriptable* IsQorScriptableJSObj(JSContextRef context, JSValueRef value);

// The same for an engine object, without asking the engine for its class (so
// without taking the engine's lock, which callbacks have given up): the
// private data of the bridge's engine objects begins with its kind.
struct EnginePrivateData
{
    const void* kind;
};
QorScriptable* NativeObjectOf(JSObjectRef object);

// The native object with its class's member table, which is fixed for the
// object's life and so kept with it: member calls need both.  Both null when
// the engine object is not one of the bridge's.
struct NativeMembers
{
    QorScriptable* object = nullptr;
    const QorScriptable::FuncData* table = nullptr;
};
NativeMembers NativeMembersOf(JSObjectRef object);
