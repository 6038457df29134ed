#pragma once

// Pools of worker threads, one per physical core up to a limit, woken together;
// each thread runs the pool's work function. The display pool hands out work
// items by a shared atomic counter while the calling main thread waits and
// runs the small jobs the workers queue for it.
//
// An idle pool thread waits in one of two ways. By default it runs its own
// event loop and every wake-up is a posted event, so that each WakeUp runs the
// work once more. A pool made with WaitMode::Signal has threads that sleep on
// a signal of their own instead: waking one costs no event and no dispatcher
// round, which matters to pools woken many times a second, but wake-ups given
// while the thread is busy count as one more run, and the thread has no event
// loop (nothing may post events to objects living on it).

#include "runtime/Thread.h"

#include <boost/intrusive_ptr.hpp>

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ThreadPool
{
public:
    class ThreadPoolThread : public WorkerThread
    {
    public:
        ThreadPoolThread(ThreadPool* pool, unsigned index);

        ThreadPool* GetPool() const { return m_pPool; }
        unsigned GetIndex() const { return m_Index; }

        void DoWorkOnThread() override { m_pPool->DoWorkOnThread(this); }
        // Signal mode: runs DoWorkOnThread on every signal until asked to end.
        void ThreadProc() override;

        // Runs DoWorkOnThread on this thread, as the pool's wait mode says.
        void Wake();
        // Ends the thread's wait loop; work in progress runs to its end.
        void EndWaiting();
        // Waits until the thread has wholly ended, its thread-local objects destroyed too: the toolkit's
        // wait returns as the thread leaves run, before they are, and whoever frees what they use (or ends
        // the process) must not race with them.
        void WaitForExit();

    protected:
        // The thread holds one reference to its pool until it ends.
        void run() override;

    private:
        struct ExitSignal;
        struct ExitNotice;

        ThreadPool* m_pPool;
        unsigned m_Index;
        AutoResetEvent m_WakeSignal;
        std::atomic<bool> m_EndRequested{false};
        // Shared with the thread's last thread-local object, which may outlive this one.
        std::shared_ptr<ExitSignal> m_pExit;
    };

    enum class WaitMode
    {
        EventLoop,
        Signal
    };

    explicit ThreadPool(WaitMode waitMode = WaitMode::EventLoop) : m_WaitMode(waitMode) {}
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    virtual ~ThreadPool();

    // Reference count, starting at 0; the pool is deleted when the last goes.
    int AddRef() { return ++m_RefCount; }
    int Release();

    // Creates and starts the threads when the pool has none.
    void Start(QThread::Priority priority);
    // Runs DoWorkOnThread on every thread: once per call in event-loop mode;
    // in signal mode at least once after the call.
    void WakeUp();
    // As WakeUp, but for the thread of the given index, which is running and
    // calls DoWorkOnThread again on its own.
    void WakeUpOthers(unsigned index);
    // Waits for every thread to end wholly (WaitForExit).
    void Wait();
    // Asks every thread's loop to quit and waits for them at most 100 ms in
    // all. Threads still running keep the pool alive until they end.
    void AttemptQuickShutdown();

    std::size_t GetNumThreads() const { return m_Threads.size(); }
    // 0: one thread per physical core (at most 128).
    void SetThreadLimit(std::uint32_t limit) { m_ThreadLimit = limit; }

    virtual void DoWorkOnThread(ThreadPoolThread* thread) = 0;
    // Called once all threads were started.
    virtual void OnStarted() {}

    friend void intrusive_ptr_add_ref(ThreadPool* pool) { pool->AddRef(); }
    friend void intrusive_ptr_release(ThreadPool* pool) { pool->Release(); }
    friend void intrusive_ptr_add_ref(ThreadPoolThread* thread) { thread->AddRef(); }
    friend void intrusive_ptr_release(ThreadPoolThread* thread) { thread->Release(); }

protected:
    bool IsShuttingDown() const { return m_ShuttingDown; }

private:
    const WaitMode m_WaitMode;
    std::atomic<int> m_RefCount{0};
    QThread::Priority m_Priority = QThread::InheritPriority;
    std::vector<boost::intrusive_ptr<ThreadPoolThread>> m_Threads;
    std::atomic<bool> m_ShuttingDown{false};
    std::uint32_t m_ThreadLimit = 0;
};

// Gives the calling thread the nice value of a toolkit priority below normal
// (the toolkit's own priorities have no effect under Linux's default
// scheduler); normal and higher priorities leave it as it is.
void ApplyThreadPriority(QThread::Priority priority);

// Physical cores of the machine, read once; at least 1.
unsigned GetNumPhysicalProcessors();
// Logical cores (the toolkit's ideal thread count).
unsigned GetNumLogicalProcessors();

// Reads a thread limit from the settings; 0 (no limit) when the key is absent,
// empty or not a number, in which case an empty key is added for the user to
// fill in.
std::uint32_t ReadThreadLimitSetting(const std::wstring& section, const std::wstring& key);

// Processes display work items on the display pool's threads. One object per
// pool thread, made by the caller's factory for each run.
class RealtimeThreadHandler
{
public:
    virtual ~RealtimeThreadHandler() = default;
    virtual void Exec(unsigned long item) = 0;
    // Called once after the thread's last item of the run.
    virtual void EndProcessing() {}
};

// A job that a display worker must not do itself (flushing a full renderer
// buffer); run by the waiting main thread.
class MainThreadWorkItem
{
public:
    virtual ~MainThreadWorkItem() = default;
    virtual void Exec() = 0;
};

// Makes the handler of a pool thread; the index is -1 when the work runs on
// the calling thread.
using RealtimeThreadHandlerFactory = std::function<RealtimeThreadHandler*(int threadIndex)>;

class RealtimeThreadPool : public ThreadPool
{
public:
    // Runs `count` items on the pool; main thread; returns when all are done.
    // False when the pool has no running threads, so that nothing ran.
    bool Exec(const RealtimeThreadHandlerFactory& factory, std::uint32_t count);
    // Pool threads only: the pool owns the item from here on.
    void QueueMainThreadWorkItem(MainThreadWorkItem* item);

    void DoWorkOnThread(ThreadPoolThread* thread) override;
    void OnStarted() override;

private:
    void ProcessMainThreadWorkItems();

    std::vector<RealtimeThreadHandler*> m_Handlers;
    AutoResetEvent m_CallerEvent;
    std::atomic<std::uint32_t> m_FinishedThreads{0};
    std::uint32_t m_ItemCount = 0;
    std::atomic<std::uint32_t> m_NextItem{0};
    std::deque<MainThreadWorkItem*> m_MainThreadWorkItems;
    QMutex m_MainThreadWorkItemsMutex;
};

// Runs `count` display work items, on the display pool when the machine has
// several cores and the display thread limit allows, else in order on the
// calling thread. Main thread.
void ExecRealtimeThreadPool(const RealtimeThreadHandlerFactory& factory, std::uint32_t count);
// The setting "DisplayThreadLimit" of section "View", read once.
std::uint32_t GetRealtimeThreadLimit();
// Hands an item to the main thread waiting in ExecRealtimeThreadPool. On the
// main thread itself (work run inline) the item runs at once. Takes ownership.
void QueueMainThreadWorkItem(MainThreadWorkItem* item);
// Shutdown: ends the mesh-export threads and the display pool, and waits for
// its threads to end.
void CleanupThreadPools();
// Installed by the tessellation: ends the mesh-export threads at shutdown.
void SetCleanupMeshThreadsHook(void (*hook)());
