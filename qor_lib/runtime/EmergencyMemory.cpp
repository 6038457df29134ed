#include "runtime/EmergencyMemory.h"

#include "runtime/Log.h"
#include "runtime/Thread.h"

#include <QMutex>

#include <atomic>
#include <new>
#include <vector>

namespace
{
QMutex s_CompactorsMutex;
std::vector<void (*)()> s_Compactors;

EmergencyMemoryRelease* s_pRelease = nullptr;
// Set while a release is posted to the main thread, so that workers failing
// together post it once.
std::atomic<bool> s_MainThreadReleasePending{false};

void ShowUndoHistoryDropped()
{
    if (s_pRelease != nullptr)
        s_pRelease->ShowUndoHistoryDropped();
}

void ReleaseMainThreadMemory()
{
    if (!IsMainThread())
    {
        if (s_MainThreadReleasePending.exchange(true))
            return;
        bool posted = false;
        try
        {
            posted = RunOnMainThreadImpl(true, &ReleaseMainThreadMemory);
        }
        catch (const std::bad_alloc&)
        {
        }
        if (!posted)
            s_MainThreadReleasePending = false;
        return;
    }
    s_MainThreadReleasePending = false;
    if (s_pRelease == nullptr)
        return;
    s_pRelease->ReleaseHitTestMap();
    s_pRelease->ClearDisplayMeshes();
    if (s_pRelease->ClearUndoHistory())
    {
        WriteLog("Out of memory: undo history cleared\n");
        // Not from inside the failed allocation: the message runs its own loop.
        RunOnMainThreadImpl(true, &ShowUndoHistoryDropped);
    }
}
} // namespace

void AddTlsBufferCompactor(void (*compactor)())
{
    QMutexLocker lock(&s_CompactorsMutex);
    s_Compactors.push_back(compactor);
}

void CompactTlsBuffers()
{
    QMutexLocker lock(&s_CompactorsMutex);
    for (void (*compactor)() : s_Compactors)
        compactor();
}

void SetEmergencyMemoryRelease(EmergencyMemoryRelease* release)
{
    s_pRelease = release;
}

void EmergencyFreeMemory()
{
    CompactTlsBuffers();
    ReleaseMainThreadMemory();
}
