#include "script/Engine.h"

#include "script/EscapeStop.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <mutex>
#include <thread>
#include <vector>

// Declared by the engine's private headers, exported by its library.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace
{

// The thread that loaded the library is the main thread, where scripts run.
const std::thread::id s_MainThread = std::this_thread::get_id();

thread_local int s_FinalizeDepth = 0;

std::mutex s_DeferredMutex;
std::vector<std::function<void()>> s_Deferred;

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
    return std::this_thread::get_id() == s_MainThread && s_FinalizeDepth == 0;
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
    QCoreApplication* application = QCoreApplication::instance();
    if (first && application)
        QMetaObject::invokeMethod(application, &FlushDeferredEngineWork, Qt::QueuedConnection);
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
