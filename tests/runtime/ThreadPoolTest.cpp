#include "runtime/ThreadPool.h"

#include "runtime/Settings.h"

#include "ShellTestApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <numeric>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// What the handlers of one run saw, shared by all of them.
struct RunLog
{
    std::mutex mutex;
    std::vector<unsigned long> items; // in the order they ran
    std::vector<int> threadIndices;   // of the handlers made
    int endProcessingCalls = 0;
    int handlersDeleted = 0;
    std::vector<unsigned long> flushed; // main-thread items, in the order they ran
    bool flushOffMainThread = false;
};

class FlushItem : public MainThreadWorkItem
{
public:
    FlushItem(RunLog& log, unsigned long item) : m_Log(log), m_Item(item) {}
    void Exec() override
    {
        // Only the main thread touches this list here: no lock, so a race would show under the sanitizer.
        if (!IsMainThread())
            m_Log.flushOffMainThread = true;
        m_Log.flushed.push_back(m_Item);
    }

private:
    RunLog& m_Log;
    unsigned long m_Item;
};

class RecordingHandler : public RealtimeThreadHandler
{
public:
    RecordingHandler(RunLog& log, bool queueFlushes) : m_Log(log), m_QueueFlushes(queueFlushes) {}
    ~RecordingHandler() override
    {
        std::lock_guard<std::mutex> lock(m_Log.mutex);
        ++m_Log.handlersDeleted;
    }
    void Exec(unsigned long item) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Log.mutex);
            m_Log.items.push_back(item);
        }
        if (m_QueueFlushes)
            QueueMainThreadWorkItem(new FlushItem(m_Log, item));
    }
    void EndProcessing() override
    {
        std::lock_guard<std::mutex> lock(m_Log.mutex);
        ++m_Log.endProcessingCalls;
    }

private:
    RunLog& m_Log;
    bool m_QueueFlushes;
};

RealtimeThreadHandlerFactory Factory(RunLog& log, bool queueFlushes = false)
{
    return [&log, queueFlushes](int index)
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.threadIndices.push_back(index);
        return new RecordingHandler(log, queueFlushes);
    };
}

std::vector<unsigned long> Iota(std::size_t count)
{
    std::vector<unsigned long> items(count);
    std::iota(items.begin(), items.end(), 0ul);
    return items;
}

class ThreadPoolTest : public testing::Test
{
protected:
    void SetUp() override { EnsureTestApplication(); }
    void TearDown() override { CleanupThreadPools(); }
};

// A pool whose threads each record their index and the thread they ran on.
class CountingPool : public ThreadPool
{
public:
    void DoWorkOnThread(ThreadPoolThread* thread) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Indices.push_back(thread->GetIndex());
        if (QThread::currentThread() != thread)
            m_WrongThread = true;
        ++m_Runs;
    }
    void OnStarted() override { m_StartedThreads = GetNumThreads(); }

    std::mutex m_Mutex;
    std::vector<unsigned> m_Indices;
    std::atomic<int> m_Runs{0};
    bool m_WrongThread = false;
    std::size_t m_StartedThreads = 0;
};

// A pool whose work takes longer than a quick shutdown waits.
struct SlowPool : ThreadPool
{
    ~SlowPool() override { s_Destroyed = true; }
    void DoWorkOnThread(ThreadPoolThread*) override
    {
        s_Working = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    static inline std::atomic<bool> s_Working{false};
    static inline std::atomic<bool> s_Destroyed{false};
};

// A thread-local object whose destruction takes a while.
struct SlowToDestroy
{
    ~SlowToDestroy()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++s_Destroyed;
    }
    void Use() { ++m_Uses; }
    int m_Uses = 0;
    static inline std::atomic<int> s_Destroyed{0};
};

// A pool whose work makes a thread-local object; each run ends its thread at once, as the file loader's
// conversion pool does, or the thread waits for a quick shutdown, as the display pool's do.
struct ThreadLocalPool : ThreadPool
{
    ThreadLocalPool(WaitMode mode, bool quit) : ThreadPool(mode), m_Quit(quit) {}
    void DoWorkOnThread(ThreadPoolThread* thread) override
    {
        thread_local SlowToDestroy state;
        state.Use();
        if (m_Quit)
            thread->Quit();
    }
    const bool m_Quit;
};

template <typename Predicate> bool WaitUntil(Predicate done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}
} // namespace

TEST_F(ThreadPoolTest, PhysicalProcessorsAreCountedOnce)
{
    const unsigned physical = GetNumPhysicalProcessors();
    EXPECT_GE(physical, 1u);
    EXPECT_LE(physical, GetNumLogicalProcessors());
    EXPECT_EQ(GetNumPhysicalProcessors(), physical);
}

TEST_F(ThreadPoolTest, PoolThreadsFollowTheLimit)
{
    const unsigned cores = GetNumPhysicalProcessors();
    for (const std::uint32_t limit : {0u, 1u, 2u, cores + 5})
    {
        boost::intrusive_ptr<CountingPool> pool(new CountingPool);
        pool->SetThreadLimit(limit);
        pool->Start(QThread::LowPriority);
        const unsigned expected = limit == 0 ? cores : std::min(limit, cores);
        EXPECT_EQ(pool->GetNumThreads(), expected) << "limit " << limit;
        EXPECT_EQ(pool->m_StartedThreads, expected);
        pool->Start(QThread::LowPriority); // a started pool is left alone
        EXPECT_EQ(pool->GetNumThreads(), expected);

        // Each wake-up runs the work once on every thread, on that thread.
        pool->WakeUp();
        pool->WakeUp();
        EXPECT_TRUE(WaitUntil([&] { return pool->m_Runs == static_cast<int>(2 * expected); }));
        pool->AttemptQuickShutdown();
        pool->Wait();
        std::sort(pool->m_Indices.begin(), pool->m_Indices.end());
        std::vector<unsigned> indices;
        for (unsigned i = 0; i < expected; ++i)
            indices.insert(indices.end(), {i, i});
        EXPECT_EQ(pool->m_Indices, indices);
        EXPECT_FALSE(pool->m_WrongThread);
    }
}

TEST_F(ThreadPoolTest, LowPriorityPoolThreadsAreNiced)
{
    struct NicePool : ThreadPool
    {
        void DoWorkOnThread(ThreadPoolThread*) override
        {
            errno = 0;
            m_Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        }
        std::atomic<int> m_Nice{-100};
    };
    boost::intrusive_ptr<NicePool> pool(new NicePool);
    pool->SetThreadLimit(1);
    pool->Start(QThread::LowPriority);
    pool->WakeUp();
    EXPECT_TRUE(WaitUntil([&] { return pool->m_Nice != -100; }));
    EXPECT_GE(pool->m_Nice, 10);
    pool->AttemptQuickShutdown();
    pool->Wait();
}

TEST_F(ThreadPoolTest, SignalledThreadsLoseNoWakeUpAndEndOnQuickShutdown)
{
    // The first run on each thread holds until released, so that wake-ups arrive while it is busy.
    struct GatedPool : ThreadPool
    {
        GatedPool() : ThreadPool(WaitMode::Signal) {}
        void DoWorkOnThread(ThreadPoolThread* thread) override
        {
            if (QThread::currentThread() != thread)
                m_WrongThread = true;
            if (m_Runs++ == 0)
                while (!m_Release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            errno = 0;
            m_Nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        }
        std::atomic<int> m_Runs{0};
        std::atomic<bool> m_Release{false};
        std::atomic<int> m_Nice{-100};
        std::atomic<bool> m_WrongThread{false};
    };
    const int runningBefore = GetNumRunningWorkerThreads();
    boost::intrusive_ptr<GatedPool> pool(new GatedPool);
    pool->SetThreadLimit(1);
    pool->Start(QThread::LowPriority);
    ASSERT_EQ(pool->GetNumThreads(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return GetNumRunningWorkerThreads() == runningBefore + 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pool->m_Runs, 0) << "no work before the first wake-up";

    pool->WakeUp();
    ASSERT_TRUE(WaitUntil([&] { return pool->m_Runs == 1; }));
    // Wake-ups given while the thread is busy are not lost; they make one more run.
    pool->WakeUp();
    pool->WakeUp();
    pool->WakeUpOthers(0); // the only thread: wakes nobody
    pool->m_Release = true;
    EXPECT_TRUE(WaitUntil([&] { return pool->m_Runs == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pool->m_Runs, 2);
    EXPECT_FALSE(pool->m_WrongThread);
    EXPECT_GE(pool->m_Nice, 10) << "low priority holds without an event loop too";

    // An idle thread waiting on its signal ends at once.
    pool->AttemptQuickShutdown();
    EXPECT_TRUE(WaitUntil([&] { return GetNumRunningWorkerThreads() == runningBefore; }));
    pool->Wait();
    EXPECT_EQ(pool->m_Runs, 2);
}

TEST_F(ThreadPoolTest, ThreadStillRunningAfterQuickShutdownKeepsThePoolAlive)
{
    // Fresh flags, so that the test also holds when run repeatedly in one process.
    SlowPool::s_Working = false;
    SlowPool::s_Destroyed = false;
    {
        boost::intrusive_ptr<SlowPool> pool(new SlowPool);
        pool->SetThreadLimit(1);
        pool->Start(QThread::NormalPriority);
        pool->WakeUp();
        ASSERT_TRUE(WaitUntil([] { return SlowPool::s_Working.load(); }));
        pool->AttemptQuickShutdown(); // gives up after 100 ms
    }
    EXPECT_FALSE(SlowPool::s_Destroyed);
    EXPECT_TRUE(WaitUntil([] { return SlowPool::s_Destroyed.load(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A thread's thread-local objects are destroyed after it leaves run, where the toolkit's wait already
// returns: a pool's wait must not return before they are gone (whoever waits goes on to free what they
// use, or the process ends under a leak check that then finds them half torn down).
TEST_F(ThreadPoolTest, WaitReturnsOnlyOnceEveryThreadsThreadLocalObjectsAreDestroyed)
{
    for (const auto& [mode, quit] : {std::pair{ThreadPool::WaitMode::EventLoop, true},
                                     std::pair{ThreadPool::WaitMode::EventLoop, false},
                                     std::pair{ThreadPool::WaitMode::Signal, false}})
    {
        SCOPED_TRACE(quit ? "ended by its work" : mode == ThreadPool::WaitMode::Signal ? "signalled" : "event loop");
        SlowToDestroy::s_Destroyed = 0;
        boost::intrusive_ptr<ThreadLocalPool> pool(new ThreadLocalPool(mode, quit));
        pool->SetThreadLimit(2);
        pool->Start(QThread::NormalPriority);
        const int threads = static_cast<int>(pool->GetNumThreads());
        pool->WakeUp();
        if (!quit)
        {
            ASSERT_TRUE(WaitUntil([&] { return GetNumRunningWorkerThreads() >= threads; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pool->AttemptQuickShutdown();
        }
        pool->Wait();
        EXPECT_EQ(SlowToDestroy::s_Destroyed, threads);
    }
}

TEST_F(ThreadPoolTest, CleanupEndsTheDisplayPoolThreads)
{
    RunLog log;
    ExecRealtimeThreadPool(Factory(log), 10);
    CleanupThreadPools();
    EXPECT_EQ(GetNumRunningWorkerThreads(), 0);
    // A later run makes a new pool.
    RunLog again;
    ExecRealtimeThreadPool(Factory(again), 10);
    EXPECT_EQ(again.items.size(), 10u);
}

TEST_F(ThreadPoolTest, EveryItemRunsOnceOnThePool)
{
    for (const std::uint32_t count : {1u, 3u, 1000u})
    {
        RunLog log;
        ExecRealtimeThreadPool(Factory(log), count);
        std::sort(log.items.begin(), log.items.end());
        EXPECT_EQ(log.items, Iota(count));
        // Every handler, also of a thread that took no item, ends its processing and is deleted.
        EXPECT_EQ(log.endProcessingCalls, static_cast<int>(log.threadIndices.size()));
        EXPECT_EQ(log.handlersDeleted, static_cast<int>(log.threadIndices.size()));
        if (GetNumPhysicalProcessors() > 1)
        {
            std::sort(log.threadIndices.begin(), log.threadIndices.end());
            std::vector<int> indices(GetNumPhysicalProcessors());
            std::iota(indices.begin(), indices.end(), 0);
            EXPECT_EQ(log.threadIndices, indices);
        }
    }
}

TEST_F(ThreadPoolTest, ZeroItemsMakeNoHandlers)
{
    RunLog log;
    ExecRealtimeThreadPool(Factory(log), 0);
    EXPECT_TRUE(log.threadIndices.empty());
}

TEST_F(ThreadPoolTest, QueuedMainThreadItemsAllRunOnTheMainThreadBeforeExecReturns)
{
    for (int run = 0; run < 20; ++run)
    {
        RunLog log;
        ExecRealtimeThreadPool(Factory(log, true), 500);
        EXPECT_FALSE(log.flushOffMainThread);
        std::sort(log.flushed.begin(), log.flushed.end());
        ASSERT_EQ(log.flushed, Iota(500)) << "run " << run;
    }
}

TEST_F(ThreadPoolTest, MainThreadItemQueuedOutsideThePoolRunsAtOnce)
{
    RunLog log;
    QueueMainThreadWorkItem(new FlushItem(log, 7));
    EXPECT_EQ(log.flushed, std::vector<unsigned long>{7});
}

namespace
{
// Runs `check` in a fresh process, where the display thread limit has not been read yet, with a settings
// file of its own. The process exits 0 when `check` returns true.
template <typename Check> void InFreshProcess(Check check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureTestApplication();
            QTemporaryDir dir;
            Settings.SetIniFile(dir.filePath("qor.ini").toStdWString());
            const bool ok = check();
            CleanupThreadPools();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace

TEST(ThreadPoolSettings, DisplayThreadLimitOneRunsInlineInIndexOrder)
{
    InFreshProcess(
        []
        {
            Settings.SetValue(L"View", L"DisplayThreadLimit", 1u);
            RunLog log;
            ExecRealtimeThreadPool(Factory(log), 50);
            return log.threadIndices == std::vector<int>{-1} && log.items == Iota(50) &&
                   log.endProcessingCalls == 1 && log.handlersDeleted == 1 &&
                   GetNumRunningWorkerThreads() == 0;
        });
}

TEST(ThreadPoolSettings, AbsentOrBadDisplayThreadLimitMeansOneThreadPerCoreAndShowsTheKey)
{
    InFreshProcess(
        []
        {
            Settings.SetValue(L"View", L"DisplayThreadLimit", L"many");
            RunLog log;
            ExecRealtimeThreadPool(Factory(log), 50);
            return GetRealtimeThreadLimit() == 0 &&
                   log.threadIndices.size() ==
                       (GetNumPhysicalProcessors() == 1 ? 1u : GetNumPhysicalProcessors());
        });
    InFreshProcess(
        []
        {
            std::wstring value = L"unset";
            return GetRealtimeThreadLimit() == 0 &&
                   Settings.GetString(L"View", L"DisplayThreadLimit", value) && value.empty();
        });
}

TEST(ThreadPoolSettings, ThreadLimitSettingIsReadEachTime)
{
    QTemporaryDir dir;
    Settings.SetIniFile(dir.filePath("qor.ini").toStdWString());
    EXPECT_EQ(ReadThreadLimitSetting(L"Settings", L"FileLoaderThreadLimit"), 0u);
    std::wstring value = L"unset";
    EXPECT_TRUE(Settings.GetString(L"Settings", L"FileLoaderThreadLimit", value));
    EXPECT_EQ(value, L"");
    Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", 3u);
    EXPECT_EQ(ReadThreadLimitSetting(L"Settings", L"FileLoaderThreadLimit"), 3u);
    Settings.SetIniFile(std::wstring());
}
