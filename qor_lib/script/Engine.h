#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <functional>

// The script VM shared by every command script: one context group, created on
// first use with the Escape stop installed.
JSContextGroupRef GetCommonVM();

// A new global context in the common VM with the engine's default global
// object; the caller releases it.
JSGlobalContextRef CreateGlobalContext();

// A full collection of script garbage now, so that engine objects drop their
// references to native objects.
void ScriptGarbageCollect();

// Whether engine values may be protected and released here now: on the main
// thread, outside the engine's finalization of collected objects.
bool CanTouchEngineNow();

// Runs work that releases engine values: at once when CanTouchEngineNow, else
// later on the main thread (wrappers may lose their last reference on any
// thread, or while the engine finalizes the object that held them).
void RunWhenEngineIsFree(std::function<void()> work);

// Runs the work deferred by RunWhenEngineIsFree; call from the main thread.
void FlushDeferredEngineWork();

// Marks the current thread as inside the engine's finalization while it lives.
class EngineFinalizeScope
{
public:
    EngineFinalizeScope();
    ~EngineFinalizeScope();
    EngineFinalizeScope(const EngineFinalizeScope&) = delete;
    EngineFinalizeScope& operator=(const EngineFinalizeScope&) = delete;
};
