#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwParallel.h"

#include <OSD.hxx>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
thread_local int t_parallelism = 1;

// One loop spread over the pool: its caller takes tasks, and so do up to `helpers` of the pool's threads at a
// time, which join whenever they are free, while tasks are left.
struct Loop
{
    const std::function<void(int)>& task;
    const int count;
    const int helpers;
    std::atomic<int> next{0};
    // Pool threads at work on the loop; guarded by the pool's lock.
    int working = 0;
};

// One set of threads for every thread that spreads work, however deeply its loops nest. A thread that ends
// its share of one loop turns to whichever loop still has tasks and room for it, the latest first (a loop
// started inside a task holds up the loop that task belongs to): a loop started while every thread was
// busy gets them as they come free, rather than running alone to its end. A caller runs only its own
// loop's tasks, with its own thread's settings.
class Pool
{
public:
    Pool()
    {
        const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < threads; ++i)
            std::thread([this] { Work(); }).detach();
    }

    void Run(Loop& loop)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_loops.push_back(&loop);
        }
        for (int i = 0; i < loop.helpers; ++i)
            m_wake.notify_one();
        Take(loop);
        std::unique_lock<std::mutex> guard(m_lock);
        m_loops.erase(std::find(m_loops.begin(), m_loops.end(), &loop));
        m_left.wait(guard, [&] { return loop.working == 0; });
    }

private:
    static void Take(Loop& loop)
    {
        for (int i = loop.next++; i < loop.count; i = loop.next++)
            loop.task(i);
    }

    Loop* Open()
    {
        for (auto it = m_loops.rbegin(); it != m_loops.rend(); ++it)
            if ((*it)->working < (*it)->helpers && (*it)->next.load() < (*it)->count)
                return *it;
        return nullptr;
    }

    // The pool's threads live as long as the program: loops may run until its very end.
    [[noreturn]] void Work()
    {
        // Floating-point signals as OCCT's own pool threads have them.
        OSD::SetThreadLocalSignal(OSD::SignalMode(), OSD::ToCatchFloatingSignals());
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;)
        {
            Loop* loop = Open();
            if (!loop)
            {
                m_wake.wait(guard);
                continue;
            }
            ++loop->working;
            guard.unlock();
            Take(*loop);
            guard.lock();
            if (--loop->working == 0)
                m_left.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_left;
    std::vector<Loop*> m_loops;
};

Pool& SharedPool()
{
    static Pool* const pool = new Pool;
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
    const std::function<void(int)> guarded = [&](int i) {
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
    };
    Loop loop{guarded, count, std::min(t_parallelism, count) - 1};
    SharedPool().Run(loop);
    if (failure)
        std::rethrow_exception(failure);
    return stoppedAt;
}
