#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctParallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// Waits until `done` holds, for at most `limit`: whether it did.
template <typename Done> bool WaitFor(const Done& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Another thread's loop as wide as can be, its tasks holding every thread of the kernel's they get until
// released.
class EveryThreadTaken
{
public:
    EveryThreadTaken()
        : thread_([this] {
              IwSetThreadParallelism(1024);
              IwParallelRun(1024, [this](int) {
                  ++running_;
                  WaitFor([this] { return release_.load(); }, 20s);
              });
          })
    {
    }
    ~EveryThreadTaken() { Release(); }

    // Whether the loop got threads of the kernel's; then gives the pool's other threads time to be taken.
    bool Started()
    {
        const bool started = WaitFor([this] { return running_ > 1; }, 10s);
        std::this_thread::sleep_for(50ms);
        return started;
    }

    void Release()
    {
        release_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> release_{false};
    std::atomic<int> running_{0};
    std::thread thread_;  // last: its loop reads the members above
};
} // namespace

// A loop stops as a plain loop would: at the first task that returns false or throws, whichever thread ran it
// and whatever ran after it.
TEST(KernelParallelism, LoopsStopAtTheFirstTaskThatStops)
{
    const IwScopedThreadParallelism parallelism(4);
    struct Case
    {
        int stops;  // -1: none
        bool throws;
        int expected;
    };
    for (const Case& c : {Case{-1, false, 40}, Case{0, false, 0}, Case{17, false, 17}, Case{39, false, 39},
                          Case{23, true, -1}})
    {
        SCOPED_TRACE(c.stops);
        // Every task after the stopping one stops too: the earliest must win.
        const auto task = [&](int i) {
            if (c.stops >= 0 && i >= c.stops)
            {
                if (c.throws)
                    throw std::runtime_error(std::to_string(i));
                return false;
            }
            return true;
        };
        if (!c.throws)
        {
            EXPECT_EQ(IwParallelFor(40, task), c.expected);
            continue;
        }
        try
        {
            IwParallelFor(40, task);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "23");
        }
    }
}

// A loop started while every one of the kernel's threads is at work on another loop gets threads as they come
// free: its two tasks, each waiting for the other to run, meet once the first loop ends. Threads taken only when
// a loop starts would leave the second to its caller alone, one task after the other.
TEST(KernelParallelism, ALoopStartedWhileEveryThreadIsTakenIsJoinedAsThreadsComeFree)
{
    EveryThreadTaken first;
    ASSERT_TRUE(first.Started());

    std::atomic<int> arrived{0};
    std::atomic<bool> met[2] = {false, false};
    std::thread second([&] {
        IwSetThreadParallelism(2);
        IwParallelRun(2, [&](int i) {
            ++arrived;
            met[i] = WaitFor([&] { return arrived == 2; }, 10s);
        });
    });
    std::this_thread::sleep_for(50ms);
    first.Release();
    second.join();
    EXPECT_TRUE(met[0]);
    EXPECT_TRUE(met[1]);
}

// A loop whose caller has its loops joined late wakes no thread as it starts: its second task, which its first
// waits for, is taken only once the loop has run for the join delay (a millisecond), and then it is.
TEST(KernelParallelism, ALoopJoinedLateWakesNoThreadAsItStartsAndIsJoinedOnceItRunsLong)
{
    std::atomic<int> arrived{0};
    std::atomic<bool> met[2] = {false, false};
    std::chrono::steady_clock::duration secondAfter{};
    std::thread caller([&] {
        IwSetThreadParallelism(2);
        const std::atomic<bool> late{true};
        IwSetThreadLoopsJoinedLate(&late);
        const auto start = std::chrono::steady_clock::now();
        IwParallelRun(2, [&](int i) {
            if (++arrived == 2)
                secondAfter = std::chrono::steady_clock::now() - start;
            met[i] = WaitFor([&] { return arrived == 2; }, 10s);
        });
        IwSetThreadLoopsJoinedLate(nullptr);
    });
    caller.join();
    EXPECT_TRUE(met[0]);
    EXPECT_TRUE(met[1]);
    EXPECT_GE(secondAfter, 1ms);
}

// A caller whose own tasks are done while a helper's task runs a loop that gets no thread (every other one is
// taken) takes that loop's tasks instead of waiting idle: the inner loop's two tasks, each waiting for the
// other to run, meet. A caller that only waits would leave the inner loop to the helper alone.
TEST(KernelParallelism, ACallerWaitingForItsHelpersTakesTheTasksOfLoopsTheyStarted)
{
    std::atomic<int> arrived{0};
    std::atomic<bool> blocked{false};
    std::atomic<int> inner{0};
    std::atomic<bool> met[2] = {false, false};
    std::thread caller([&] {
        const std::thread::id self = std::this_thread::get_id();
        IwSetThreadParallelism(2);
        IwParallelRun(2, [&](int) {
            ++arrived;
            if (std::this_thread::get_id() == self)
            {
                WaitFor([&] { return arrived == 2; }, 10s);
                return;
            }
            WaitFor([&] { return blocked.load(); }, 10s);
            const IwScopedThreadParallelism two(2);
            IwParallelRun(2, [&](int i) {
                ++inner;
                met[i] = WaitFor([&] { return inner == 2; }, 5s);
            });
        });
    });
    ASSERT_TRUE(WaitFor([&] { return arrived == 2; }, 10s));
    EveryThreadTaken blocker;
    ASSERT_TRUE(blocker.Started());
    blocked = true;
    caller.join();
    blocker.Release();
    EXPECT_TRUE(met[0]);
    EXPECT_TRUE(met[1]);
}

// Loops nested three deep, started at once from several threads that each may spread wide, all end with every
// task run once: no thread waits for a loop that no thread will finish.
TEST(KernelParallelism, NestedLoopsFromManyThreadsRunEveryTaskOnce)
{
    constexpr int c_Callers = 8, c_Width = 6;
    std::vector<std::atomic<int>> runs(c_Callers * c_Width * c_Width * c_Width);
    std::vector<std::thread> callers;
    for (int caller = 0; caller < c_Callers; ++caller)
        callers.emplace_back([&, caller] {
            IwSetThreadParallelism(8);
            for (int round = 0; round < 20; ++round)
                IwParallelFor(c_Width, [&](int a) {
                    const IwScopedThreadParallelism inner(8);
                    IwParallelFor(c_Width, [&](int b) {
                        const IwScopedThreadParallelism innermost(3);
                        IwParallelRun(c_Width, [&](int c) {
                            ++runs[static_cast<size_t>(((caller * c_Width + a) * c_Width + b) * c_Width + c)];
                        });
                        return true;
                    });
                    return true;
                });
        });
    for (std::thread& caller : callers)
        caller.join();
    for (const std::atomic<int>& count : runs)
        ASSERT_EQ(count.load(), 20);
}

// The job beside runs at the same time as the caller's own, on another thread, with one thread less than the
// caller's parallelism: the two jobs, each waiting for the other to start, meet. On one thread the caller runs
// its own job first and the other after it, with its own parallelism. The caller's own job always runs on the
// caller, whose kernel objects it may make.
TEST(KernelParallelism, AJobBesideRunsWhileTheCallerRunsItsOwn)
{
    struct Case
    {
        int parallelism;
        bool together;
        int besideWidth;
    };
    for (const Case& c : {Case{1, false, 1}, Case{2, true, 1}, Case{4, true, 3}})
    {
        SCOPED_TRACE(c.parallelism);
        const IwScopedThreadParallelism parallelism(c.parallelism);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> started{0};
        std::atomic<bool> ownOnCaller{false}, besideOnCaller{false}, ownFirst{false};
        std::atomic<int> besideWidth{0};
        bool met[2] = {false, false};
        IwRunBeside(
            [&] {
                ownOnCaller = std::this_thread::get_id() == caller;
                ownFirst = started++ == 0;
                met[0] = WaitFor([&] { return started == 2; }, c.together ? 10s : 50ms);
            },
            [&] {
                besideOnCaller = std::this_thread::get_id() == caller;
                besideWidth = IwThreadParallelism();
                ++started;
                met[1] = WaitFor([&] { return started == 2; }, 10s);
            });
        EXPECT_TRUE(ownOnCaller);
        EXPECT_EQ(met[0], c.together);
        EXPECT_TRUE(met[1]);
        EXPECT_EQ(besideOnCaller, !c.together);
        EXPECT_EQ(besideWidth, c.besideWidth);
        EXPECT_TRUE(c.together || ownFirst);
        EXPECT_EQ(IwThreadParallelism(), c.parallelism);
    }
}

// Once its own job is done, the caller takes tasks of the loop the job beside spreads, which then has the caller's
// whole parallelism: that many of its tasks, each waiting for all of them to run, meet; and never more threads are
// at work than the parallelism, the own job's included. A caller that only waited would leave the loop one short.
TEST(KernelParallelism, TheCallerJoinsTheJobBesideOnceItsOwnIsDone)
{
    for (const int parallelism : {3, 4})
    {
        SCOPED_TRACE(parallelism);
        const IwScopedThreadParallelism scoped(parallelism);
        std::atomic<int> atWork{0}, most{0}, inLoop{0}, met{0};
        const auto enter = [&] {
            const int now = ++atWork;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);)
                ;
        };
        IwRunBeside(
            [&] {
                enter();
                // Until the job beside is under way on another thread.
                WaitFor([&] { return inLoop > 0; }, 3s);
                --atWork;
            },
            [&] {
                IwParallelRun(parallelism, [&](int) {
                    enter();
                    ++inLoop;
                    if (WaitFor([&] { return inLoop == parallelism; }, 3s))
                        ++met;
                    --atWork;
                });
            });
        EXPECT_EQ(met, parallelism);
        EXPECT_LE(most, parallelism);
    }
}

// Both jobs run whichever throws, and the caller's own job's exception is the one raised again.
TEST(KernelParallelism, BothJobsBesideEachOtherRunAndTheOwnJobsExceptionComesFirst)
{
    const IwScopedThreadParallelism parallelism(4);
    struct Case
    {
        bool ownThrows, besideThrows;
        const char* expected;
    };
    for (const Case& c : {Case{true, false, "own"}, Case{false, true, "beside"}, Case{true, true, "own"}})
    {
        SCOPED_TRACE(c.expected);
        std::atomic<int> ran{0};
        const auto job = [&](bool throws, const char* name) {
            return [&ran, throws, name] {
                ++ran;
                if (throws)
                    throw std::runtime_error(name);
            };
        };
        try
        {
            IwRunBeside(job(c.ownThrows, "own"), job(c.besideThrows, "beside"));
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.expected);
        }
        EXPECT_EQ(ran, 2);
    }
}
