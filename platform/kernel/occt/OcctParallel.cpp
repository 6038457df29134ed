#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwParallel.h"

#include <OSD_ThreadPool.hxx>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace
{
thread_local int t_parallelism = 1;

// One pool for every thread that spreads work: a caller takes as many of its
// threads as are free, and does the work alone when none is.
OSD_ThreadPool& Pool()
{
    static const Handle(OSD_ThreadPool) pool =
        new OSD_ThreadPool(static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    return *pool;
}
} // namespace

void IwSetThreadParallelism(int threads)
{
    t_parallelism = std::max(1, threads);
}

int IwThreadParallelism()
{
    return t_parallelism;
}

void IwParallelRun(int count, const std::function<void(int)>& task)
{
    // The pool's threads keep nothing of the caller's geometry after a task: their evaluation forms would
    // hold its curves and surfaces past the objects' end.
    IwParallelFor(count, [&](int i) {
        struct Release
        {
            ~Release() { IwReleaseThreadMemory(); }
        } release;
        task(i);
        return true;
    });
}

int IwParallelFor(int count, const std::function<bool(int)>& task)
{
    if (t_parallelism < 2 || count < 2)
    {
        for (int i = 0; i < count; ++i)
            if (!task(i))
                return i;
        return count;
    }
    // The first task that stopped so far; tasks after it are skipped.
    std::atomic<int> stoppedAt{count};
    std::mutex lock;
    std::exception_ptr failure;
    const auto stop = [&](int i, std::exception_ptr thrown) {
        std::lock_guard<std::mutex> guard(lock);
        if (i < stoppedAt)
        {
            stoppedAt = i;
            failure = thrown;
        }
    };
    OSD_ThreadPool::Launcher launcher(Pool(), std::min(t_parallelism, count));
    launcher.Perform(0, count, [&](int, int i) {
        if (i > stoppedAt)
            return;
        try
        {
            if (!task(i))
                stop(i, nullptr);
        }
        catch (...)
        {
            stop(i, std::current_exception());
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return stoppedAt;
}
