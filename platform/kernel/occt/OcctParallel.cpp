#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwParallel.h"

#include <OSD.hxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
thread_local int t_parallelism = 1;
thread_local const std::atomic<bool>* t_joinedLate = nullptr;

// One loop spread over the pool: its caller takes tasks, and so do up to `helpers` of the pool's threads at a
// time, while tasks are left.
struct Loop
{
    const std::function<void(int)>& task;
    const int count;
    const int helpers;
    // The loop whose task started this one, if any: it cannot end before this one has.
    Loop* const within;
    // Whether it is the loop of a job beside the caller's own (IwRunBeside): its caller, once its own job is done,
    // is the thread the job beside was left one short of, and joins the loops that job spreads however many
    // helpers they have.
    const bool beside;
    // Whether it wakes no threads as it starts, leaving them to join once it has run long enough.
    const bool late = t_joinedLate && t_joinedLate->load(std::memory_order_relaxed);
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::atomic<int> next{0};
    // Guarded by the pool's lock: threads woken for the loop that have not come yet, threads at work on it, and
    // callers of a job beside at work on it beyond those (no helper's room taken).
    int invited = 0;
    int working = 0;
    int joined = 0;
    std::condition_variable left;

    Loop(const std::function<void(int)>& task, int count, int helpers, Loop* within, bool beside)
        : task(task), count(count), helpers(helpers), within(within), beside(beside)
    {
    }
};

// The loop whose task the thread is running, if any.
thread_local Loop* t_loop = nullptr;

// A loop running this long takes threads that come free while it runs; a shorter one, only those free when it
// started. Threads joining short loops late cost more in handing tasks over than they save: the caller waits
// for each one's last task, and on a busy machine for being woken itself.
constexpr std::chrono::milliseconds c_JoinedLate{1};

// One set of threads for every thread that spreads work, however deeply its loops nest. A loop takes the
// threads that are free when it starts, as OCCT's own pool would, and a long one also those that come free
// while it runs, the latest loop first (a loop started inside a task holds up the loop that task belongs to):
// a large B-rep's meshing started while every thread was at work on another's face checks would otherwise
// run on its caller alone to its end. A caller runs its own loop's tasks with its own thread's settings; once
// none is left to take, it takes tasks of loops started inside its loop's tasks, as a pool thread would, until
// its helpers are done: those loops are what it waits for.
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
        int wake = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_loops.push_back(&loop);
            wake = loop.invited = loop.late ? 0 : std::max(0, std::min(loop.helpers, m_sleeping - m_woken));
            m_woken += wake;
            // A loop that invites no thread needs one watching for it to run long enough, if none is.
            if (loop.late && !m_watching && m_sleeping > m_woken)
                wake = 1;
            for (Loop* outer = loop.within; outer; outer = outer->within)
                outer->left.notify_one();
        }
        for (int i = 0; i < wake; ++i)
            m_wake.notify_one();
        Take(loop);
        std::unique_lock<std::mutex> guard(m_lock);
        m_loops.erase(std::find(m_loops.begin(), m_loops.end(), &loop));
        // Threads woken for the loop that come after it ended find nothing to do.
        m_woken -= loop.invited;
        while (loop.working + loop.joined > 0)
        {
            Loop* inner = OpenWithin(loop);
            if (!inner)
            {
                loop.left.wait(guard);
                continue;
            }
            int& at = loop.beside ? inner->joined : inner->working;
            ++at;
            guard.unlock();
            {
                // As a pool thread runs them.
                const IwScopedThreadParallelism one(1);
                Take(*inner);
            }
            guard.lock();
            --at;
            if (inner->working + inner->joined == 0)
                inner->left.notify_one();
        }
    }

private:
    static void Take(Loop& loop)
    {
        Loop* const outer = t_loop;
        t_loop = &loop;
        for (int i = loop.next++; i < loop.count; i = loop.next++)
            loop.task(i);
        t_loop = outer;
    }

    // The latest loop started inside `loop`'s tasks with a task left to take and room for one more thread; for
    // the loop of a job beside, whatever room: its caller is the thread the job was left one short of.
    Loop* OpenWithin(const Loop& loop) const
    {
        for (auto it = m_loops.rbegin(); it != m_loops.rend(); ++it)
        {
            Loop* inner = *it;
            if ((!loop.beside && inner->working >= inner->helpers) || inner->next.load() >= inner->count)
                continue;
            for (const Loop* outer = inner->within; outer; outer = outer->within)
                if (outer == &loop)
                    return inner;
        }
        return nullptr;
    }

    // The loop a thread takes tasks of: one it was woken for, or a long one; else null, with `later` the time
    // at which a loop that could take it now will have run long enough, if there is one.
    Loop* Open(bool woken, std::chrono::steady_clock::time_point& later)
    {
        const auto now = std::chrono::steady_clock::now();
        later = std::chrono::steady_clock::time_point::max();
        for (auto it = m_loops.rbegin(); it != m_loops.rend(); ++it)
        {
            Loop& loop = **it;
            if (loop.working >= loop.helpers || loop.next.load() >= loop.count)
                continue;
            if (woken && loop.invited > 0)
            {
                --loop.invited;
                --m_woken;
                return &loop;
            }
            if (now - loop.started >= c_JoinedLate)
                return &loop;
            later = std::min(later, loop.started + c_JoinedLate);
        }
        return nullptr;
    }

    // The pool's threads live as long as the program: loops may run until its very end.
    [[noreturn]] void Work()
    {
        // Floating-point signals as OCCT's own pool threads have them.
        OSD::SetThreadLocalSignal(OSD::SignalMode(), OSD::ToCatchFloatingSignals());
        std::unique_lock<std::mutex> guard(m_lock);
        bool woken = false;
        for (;;)
        {
            std::chrono::steady_clock::time_point later;
            Loop* loop = Open(woken, later);
            if (!loop)
            {
                ++m_sleeping;
                // One thread watches for a loop that runs long enough; it wakes the others when it joins.
                if (later == std::chrono::steady_clock::time_point::max() || m_watching)
                {
                    m_wake.wait(guard);
                    woken = true;
                }
                else
                {
                    m_watching = true;
                    woken = m_wake.wait_until(guard, later) == std::cv_status::no_timeout;
                    m_watching = false;
                }
                --m_sleeping;
                continue;
            }
            const bool late = !woken;
            woken = false;
            ++loop->working;
            if (late && loop->working < loop->helpers && m_sleeping > m_woken)
                m_wake.notify_one();
            guard.unlock();
            Take(*loop);
            guard.lock();
            if (--loop->working + loop->joined == 0)
                loop->left.notify_one();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<Loop*> m_loops;
    // Threads waiting to be woken, and how many of them loops have woken that have not come yet.
    int m_sleeping = 0;
    int m_woken = 0;
    bool m_watching = false;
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

void IwSetThreadLoopsJoinedLate(const std::atomic<bool>* late)
{
    t_joinedLate = late;
}

int IwThreadParallelism()
{
    return t_parallelism;
}

void IwParallelRun(int count, const std::function<void(int)>& task)
{
    // The pool's threads keep nothing of the caller's geometry after a task: their evaluation forms would
    // hold its curves and surfaces past the objects' end. The caller keeps its own, as after any evaluation
    // of its geometry: what it evaluates next is mostly the same geometry.
    const std::thread::id caller = std::this_thread::get_id();
    IwParallelFor(count, [&](int i) {
        struct Release
        {
            bool pool;
            ~Release()
            {
                if (pool)
                    IwReleaseThreadMemory();
            }
        } release{std::this_thread::get_id() != caller};
        task(i);
        return true;
    });
}

namespace
{
int Spread(int count, const std::function<bool(int)>& task, bool beside)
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
    Loop loop{guarded, count, std::min(t_parallelism, count) - 1, t_loop, beside};
    SharedPool().Run(loop);
    if (failure)
        std::rethrow_exception(failure);
    return stoppedAt;
}
} // namespace

int IwParallelFor(int count, const std::function<bool(int)>& task)
{
    return Spread(count, task, false);
}

void IwRunBeside(const std::function<void()>& own, const std::function<void()>& beside)
{
    const std::thread::id caller = std::this_thread::get_id();
    const int width = std::max(1, t_parallelism - 1);
    std::atomic<bool> ownTaken{false}, besideTaken{false};
    std::exception_ptr ownFailure, besideFailure;
    const auto run = [](const std::function<void()>& job, std::exception_ptr& failure) {
        try
        {
            job();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
    };
    // The caller's first task is its own job; any other task takes the job beside unless it is taken.
    Spread(2, [&](int) {
        const bool onCaller = std::this_thread::get_id() == caller;
        if (onCaller && !ownTaken.exchange(true))
            run(own, ownFailure);
        else if (!besideTaken.exchange(true))
        {
            const IwScopedThreadParallelism scoped(onCaller ? t_parallelism : width);
            run(beside, besideFailure);
        }
        return true;
    }, true);
    // A pool thread took both tasks before the caller came to one.
    if (!ownTaken)
        run(own, ownFailure);
    if (ownFailure)
        std::rethrow_exception(ownFailure);
    if (besideFailure)
        std::rethrow_exception(besideFailure);
}
