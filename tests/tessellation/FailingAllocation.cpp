/*
 * Replaces the global operator new and delete with malloc and free, and lets a test arm a single
 * failure for threads of a given name. Allocations ask ShouldFail first; the one that disarms the
 * switch records the failure, which StopFailingAllocations then reports and clears.
 */
#include "FailingAllocation.h"

#include <QThread>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> s_Armed{false};
std::atomic<bool> s_Failed{false};
QString s_ThreadName;
thread_local bool t_InCheck = false;

bool ShouldFail()
{
    if (!s_Armed.load(std::memory_order_acquire) || t_InCheck)
        return false;
    // Looking up the thread and its name may allocate and so re-enter operator new; the flag ends
    // that recursion.
    t_InCheck = true;
    const bool named = QThread::currentThread() && QThread::currentThread()->objectName() == s_ThreadName;
    t_InCheck = false;
    // Of several threads sharing the name, the exchange lets just one fail.
    if (!named || !s_Armed.exchange(false))
        return false;
    s_Failed = true;
    return true;
}
} // namespace

void FailNextAllocationOnThread(const QString& threadName)
{
    s_Armed = false;
    s_ThreadName = threadName;
    s_Failed = false;
    // Armed last, so a thread that sees the flag also sees the new name.
    s_Armed = true;
}

bool StopFailingAllocations()
{
    s_Armed = false;
    return s_Failed.exchange(false);
}

void* operator new(std::size_t size)
{
    if (ShouldFail())
        throw std::bad_alloc();
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

// The other plain forms allocate alike, so that every pair matches under a sanitizer's own allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return ShouldFail() ? nullptr : std::malloc(size != 0 ? size : 1);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
