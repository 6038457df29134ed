#pragma once

// The main thread's identity, calls handed to the main thread from other threads, and the common base of
// the application's worker threads.

#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <tuple>
#include <utility>

// True on the thread that loaded the library; only that thread may touch the interface, the scripts, the
// database and the renderer.
bool IsMainThread();

// Wakes the calling thread's event dispatcher, so that a loop blocked waiting for events re-checks its state.
void WakeUpEventLoop();

// The receiver of run-on-main-thread calls exists from InitMainThread (start-up) to CleanupMainThread.
void InitMainThread();
void CleanupMainThread();
void CleanupRunOnMainThread();
// True while that receiver exists: only then do calls posted from other threads reach the main thread.
bool CanRunOnMainThread();

// Releases the calling thread's geometry-kernel scratch memory. The kernel adaptors install the releaser;
// until they do, there is nothing to release.
void ClearTlsData();
void SetThreadScratchMemoryReleaser(void (*releaser)());

// A signal one thread waits for and another gives. A signal given while nobody waits stays set until the
// next wait; several signals before a wait count as one.
class AutoResetEvent
{
public:
    void WaitForSignaled();
    void SetSignaled();

private:
    QMutex m_Mutex;
    QWaitCondition m_Condition;
    bool m_Signaled = false;
};

// Event type of a run-on-main-thread call and of a worker thread's wake-up.
constexpr QEvent::Type c_RunOnMainThreadEventType = QEvent::Type(1000);

class RunOnMainThreadEventBase : public QEvent
{
public:
    RunOnMainThreadEventBase();
    ~RunOnMainThreadEventBase() override;

    virtual void RunOnMainThread() = 0;

    // Runs the call and releases a waiting poster.
    void Complete();

    // Set by a waiting poster: its wait event and the flag that tells it the call ran. An event destroyed
    // without having run (its receiver went away) still releases the poster, with the flag left false.
    AutoResetEvent* m_pWaitEvent = nullptr;
    bool* m_pRan = nullptr;
};

template <typename R> class RunOnMainThreadEvent;

template <> class RunOnMainThreadEvent<void> : public RunOnMainThreadEventBase
{
public:
    explicit RunOnMainThreadEvent(std::function<void()> fn) : m_Function(std::move(fn)) {}
    void RunOnMainThread() override { m_Function(); }

private:
    std::function<void()> m_Function;
};

// Posts the call to the main thread with high priority. Unless noWait is set, the caller blocks until the
// main thread ran it; a waiting call made on the main thread itself runs at once. False when the call could
// not be delivered because the receiver does not exist (before start-up or after shutdown).
bool RunOnMainThreadPostEvent(RunOnMainThreadEventBase* event, bool noWait);

// Runs fn with copies of args on the main thread; see RunOnMainThreadPostEvent.
template <typename R = void, typename F, typename... Args>
bool RunOnMainThreadImpl(bool noWait, F fn, Args... args)
{
    static_assert(std::is_void_v<R>, "run-on-main-thread calls return nothing; results come back by pointer");
    auto call = [fn, bound = std::make_tuple(std::move(args)...)]() mutable { std::apply(fn, bound); };
    return RunOnMainThreadPostEvent(new RunOnMainThreadEvent<void>(std::move(call)), noWait);
}

// A reference-counted worker thread. The running thread holds one reference to itself, so an object whose
// creator let go is deleted when its thread ends. Reference counts start at 0.
class WorkerThread : public QThread
{
public:
    WorkerThread();
    ~WorkerThread() override;

    int AddRef();
    int Release();

    // False when the thread already runs.
    bool Start(QThread::Priority priority);

    // Runs DoWorkOnThread on the worker thread once its event loop runs.
    void WakeUp();
    // Asks a running thread's loop to quit and waits at most 100 ms.
    void AttemptQuickShutdown();
    bool Wait(unsigned long ms) { return wait(ms); }
    void Quit() { quit(); }
    void SetThreadName(const char* name);

    virtual void DoWorkOnThread() {}
    virtual void ThreadProc() { QThread::run(); }
    virtual void OnStarted() {}

protected:
    void run() override;

private:
    QObject* m_pMessageReceiver;
    std::atomic<int> m_RefCount{0};
};

int GetNumRunningWorkerThreads();
// Leak checks are not part of this platform's runtime: nothing to suppress.
inline void SuppressCRTLeakCheckIfWorkerThreadsRunning() {}
