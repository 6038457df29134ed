/*
 * Gives each thread a kernel context made on demand and moves kernel objects from one thread's
 * context to another's. The thread functions all reach the context through GetIwContext; the
 * per-thread record owns it, so callers only borrow the pointer. A worker calls
 * BeginWorkerThreadIwContext before it creates objects and EndWorkerThreadIwContext when it is
 * done, and the receiving thread passes the collected list to TransferIwContextToCurrentThread.
 */
#include "kernel/KernelContext.h"

#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwObject.h"
#include "runtime/Thread.h"

#include <QThreadStorage>

#include <cstdlib>
#include <memory>

namespace
{
// The per-thread record; deleting it (at the thread's end) deletes the context.
struct ThreadContext
{
    std::unique_ptr<IwContext> context;
};

QThreadStorage<ThreadContext*> s_ThreadContext;
IwContext* s_pMainThreadIwContext = nullptr;

// A thread's end of work (and the main thread's clean-up) releases the kernel's per-thread memory.
const bool s_Installed = []
{
    SetThreadScratchMemoryReleaser(&IwReleaseThreadMemory);
    return true;
}();
}

IwContext* NewIwContext(IwMemPool* pool)
{
    auto context = std::make_unique<IwContext>(pool, 1000, 200, 200, 200);
    context->SetMaxApproximationSegments(20000);
    context->SetMaxSolverIterations(20000);
    // Ownership passes to the caller; GetIwContext puts the result into the thread's record.
    return context.release();
}

IwContext* GetIwContext()
{
    if (!s_ThreadContext.hasLocalData())
        s_ThreadContext.setLocalData(new ThreadContext);
    ThreadContext* record = s_ThreadContext.localData();
    if (!record->context)
        record->context.reset(NewIwContext(nullptr));
    return record->context.get();
}

IwContext* GetNonSerializedIwContext()
{
    return GetIwContext();
}

void InitMainThreadIwContext()
{
    s_pMainThreadIwContext = GetIwContext();
}

IwContext* GetMainThreadIwContext()
{
    return s_pMainThreadIwContext;
}

void BeginWorkerThreadIwContext()
{
    GetIwContext()->EnableIwObjectTracking();
}

void EndWorkerThreadIwContext(std::vector<IwObject*>& objects)
{
    IwContext* context = GetIwContext();
    context->FreeCachedObject();
    context->ReleaseTrackedIwObjects(objects);
}

void TransferIwContextToCurrentThread(const std::vector<IwObject*>& objects)
{
    IwContext* context = GetIwContext();
    // Before InitMainThreadIwContext has run the recorded pointer is null, so the main thread too
    // keeps tracking what it receives.
    const bool keepTracking = context != s_pMainThreadIwContext;
    for (IwObject* object : objects)
    {
        if (!object)
            continue;
        object->SetContext(*context);
        // The reset comes before AddTrackedIwObject, so it cannot undo an index that call may set.
        object->SetTrackIndex(-1);
        if (keepTracking)
            context->AddTrackedIwObject(object);
        if (object->IsKindOf(IW_TYPE_BREP))
            object->DropCaches();
    }
}

void* NonSerializedMalloc(std::size_t size)
{
    return std::malloc(size);
}

void NonSerializedFree(void* pointer)
{
    std::free(pointer);
}

void NonSerializedHeapCompact()
{
}
