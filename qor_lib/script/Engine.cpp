#include "script/Engine.h"

#include "runtime/DocumentComponents.h"
#include "runtime/Thread.h"
#include "script/EscapeStop.h"

#include <cstdlib>
#include <mutex>
#include <vector>

// Declared by the engine's private headers, exported by its library.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace
{

thread_local int s_FinalizeDepth = 0;

std::mutex s_DeferredMutex;
std::vector<std::function<void()>> s_Deferred;

// The engine interrupts optimized code for the Escape stop either by signals or
// by checks the code polls.  Signals can miss a loop that was optimized while
// an earlier stop was delivered, leaving it unstoppable; polling never does.
// The engine reads its options once, when it first starts, so this is set as
// the library loads.
const bool s_PollingInterrupts = []
{
    setenv("JSC_usePollingTraps", "1", 0);
    return true;
}();

// At shutdown, script wrappers drop their references to native objects first.
const bool s_TeardownInstalled = []
{
    SetDocumentTeardownStep(DocumentTeardownStep::ScriptGarbageCollect, &ScriptGarbageCollect);
    return true;
}();

} // namespace

JSContextGroupRef GetCommonVM()
{
    static const JSContextGroupRef group = []
    {
        JSContextGroupRef created = JSContextGroupCreate();
        InstallEscapeStop(created);
        return created;
    }();
    return group;
}

JSGlobalContextRef CreateGlobalContext()
{
    return JSGlobalContextCreateInGroup(GetCommonVM(), nullptr);
}

void ScriptGarbageCollect()
{
    FlushDeferredEngineWork();
    JSGlobalContextRef context = CreateGlobalContext();
    JSSynchronousGarbageCollectForDebugging(context);
    JSGlobalContextRelease(context);
    // Finalized engine objects may have deferred the release of wrappers they held.
    FlushDeferredEngineWork();
}

bool CanTouchEngineNow()
{
    return IsMainThread() && s_FinalizeDepth == 0;
}

void RunWhenEngineIsFree(std::function<void()> work)
{
    if (CanTouchEngineNow())
    {
        work();
        return;
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(s_DeferredMutex);
        first = s_Deferred.empty();
        s_Deferred.push_back(std::move(work));
    }
    // Without the main thread's receiver (before start-up, after shutdown) the work
    // waits for the next flush on the main thread.
    if (first)
        RunOnMainThreadImpl(true, &FlushDeferredEngineWork);
}

void FlushDeferredEngineWork()
{
    if (!CanTouchEngineNow())
        return;
    for (;;)
    {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> lock(s_DeferredMutex);
            work.swap(s_Deferred);
        }
        if (work.empty())
            return;
        for (std::function<void()>& item : work)
            item();
    }
}

EngineFinalizeScope::EngineFinalizeScope()
{
    ++s_FinalizeDepth;
}

EngineFinalizeScope::~EngineFinalizeScope()
{
    --s_FinalizeDepth;
}
