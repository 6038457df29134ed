#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/IwParallel.h"

#include <OSD_ThreadPool.hxx>

#include <algorithm>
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

void IwParallelFor(int count, const std::function<void(int)>& task)
{
    if (t_parallelism < 2 || count < 2)
    {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    // Every task runs; the exception of the lowest-numbered one that threw is raised as it was thrown.
    std::mutex lock;
    int failedAt = count;
    std::exception_ptr failure;
    OSD_ThreadPool::Launcher launcher(Pool(), std::min(t_parallelism, count));
    launcher.Perform(0, count, [&](int, int i) {
        try
        {
            task(i);
        }
        catch (...)
        {
            std::lock_guard<std::mutex> guard(lock);
            if (i < failedAt)
            {
                failedAt = i;
                failure = std::current_exception();
            }
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}
