/*
 * Worker threads take numbered items from a shared atomic counter while the calling thread waits
 * and runs the jobs they queue for it. Start gives each thread its own reference to the pool and
 * then sizes the handler array through OnStarted, so it has to come before Exec. Exec makes the
 * handlers, resets the counters and wakes the threads, and the last worker to finish signals it
 * back. One static pool, created on the first parallel run, serves ExecRealtimeThreadPool until
 * CleanupThreadPools, registered here as a teardown step, takes it down.
 */
#include "runtime/ThreadPool.h"

#include "runtime/DocumentComponents.h"
#include "runtime/Settings.h"
#include "runtime/ThreadSanitizer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace
{
constexpr unsigned c_MaxPoolThreads = 128;

// Pool threads read this pointer without a lock when they queue a job. That works because it is
// set before Exec wakes them, and Exec does not return until they have finished their items.
boost::intrusive_ptr<RealtimeThreadPool> s_spRealtimeThreadPool;
std::atomic<void (*)()> s_CleanupMeshThreadsHook{nullptr};

const bool s_TeardownInstalled = []
{
    SetDocumentTeardownStep(DocumentTeardownStep::ThreadPools, &CleanupThreadPools);
    return true;
}();

// Distinct (package, core) pairs of the online processors' topology.
unsigned CountPhysicalCoresFromTopology()
{
    const QDir cpus("/sys/devices/system/cpu");
    // Logical processors sharing a core report the same pair, so the set drops them: eight on four
    // two-way cores give 4. Core ids may repeat between packages, hence the pair.
    std::set<std::pair<QByteArray, QByteArray>> cores;
    for (const QString& cpu : cpus.entryList({"cpu[0-9]*"}, QDir::Dirs))
    {
        QFile package(cpus.filePath(cpu + "/topology/physical_package_id"));
        QFile core(cpus.filePath(cpu + "/topology/core_id"));
        if (package.open(QIODevice::ReadOnly) && core.open(QIODevice::ReadOnly))
            cores.emplace(package.readAll().trimmed(), core.readAll().trimmed());
    }
    return static_cast<unsigned>(cores.size());
}

// Runs all items in order on the calling thread with one handler.
void ExecInline(const RealtimeThreadHandlerFactory& factory, std::uint32_t count)
{
    std::unique_ptr<RealtimeThreadHandler> handler(factory(-1));
    for (std::uint32_t i = 0; i < count; ++i)
        handler->Exec(i);
    handler->EndProcessing();
}
} // namespace

// Whether a pool thread entered run, and whether its thread-local objects are all destroyed since.
struct ThreadPool::ThreadPoolThread::ExitSignal
{
    std::mutex mutex;
    std::condition_variable changed;
    // Tells a thread that never started, for which WaitForExit must not block, from one that is
    // still ending.
    bool entered = false;
    bool ended = false;
};

// The first thread-local object of a pool thread with a destructor, and so the last destroyed.
struct ThreadPool::ThreadPoolThread::ExitNotice
{
    ~ExitNotice()
    {
        if (!signal)
            return;
        std::lock_guard<std::mutex> lock(signal->mutex);
        signal->ended = true;
        signal->changed.notify_all();
    }
    std::shared_ptr<ExitSignal> signal;
};

ThreadPool::ThreadPoolThread::ThreadPoolThread(ThreadPool* pool, unsigned index)
    : m_pPool(pool), m_Index(index), m_pExit(std::make_shared<ExitSignal>())
{
}

void ThreadPool::ThreadPoolThread::run()
{
    // Made before any thread-local object the work makes on this thread, so destroyed after all of them.
    thread_local ExitNotice t_exitNotice;
    {
        std::lock_guard<std::mutex> lock(m_pExit->mutex);
        m_pExit->entered = true;
    }
    t_exitNotice.signal = m_pExit;
    ThreadPool* pool = m_pPool;
    ApplyThreadPriority(pool->m_Priority);
    WorkerThread::run();
    // Gives back the reference taken in Start. This may delete the pool, so nothing may use it
    // afterwards.
    pool->Release();
}

void ThreadPool::ThreadPoolThread::ThreadProc()
{
    if (m_pPool->m_WaitMode == WaitMode::EventLoop)
    {
        WorkerThread::ThreadProc();
        return;
    }
    for (;;)
    {
        m_WakeSignal.WaitForSignaled();
        // Tested after each wake-up and before the work, so a wake-up that coincides with the end
        // request starts no further run.
        if (m_EndRequested)
            return;
        DoWorkOnThread();
    }
}

void ThreadPool::ThreadPoolThread::Wake()
{
    if (m_pPool->m_WaitMode == WaitMode::EventLoop)
        WakeUp();
    else
        m_WakeSignal.SetSignaled();
}

void ThreadPool::ThreadPoolThread::WaitForExit()
{
    // Once the toolkit's wait returns, the thread either ran, and its notice is on its way, or never started.
    wait();
    std::unique_lock<std::mutex> lock(m_pExit->mutex);
    m_pExit->changed.wait(lock, [this] { return !m_pExit->entered || m_pExit->ended; });
}

void ThreadPool::ThreadPoolThread::EndWaiting()
{
    if (m_pPool->m_WaitMode == WaitMode::EventLoop)
    {
        Quit();
        return;
    }
    // The flag must be set before the signal; otherwise the thread could wake, still read false
    // and go back to sleep with the signal used up.
    m_EndRequested = true;
    m_WakeSignal.SetSignaled();
}

ThreadPool::~ThreadPool() = default;

int ThreadPool::Release()
{
    // The count is kept in a local because the member is gone once the pool is deleted.
    const int count = --m_RefCount;
    if (count == 0)
        delete this;
    return count;
}

void ThreadPool::Start(QThread::Priority priority)
{
    // The list is not emptied at shutdown, so a pool that has been shut down cannot be started
    // again; one in which no thread started can.
    if (!m_Threads.empty())
        return;
    m_Priority = priority;
    unsigned n = GetNumPhysicalProcessors();
    if (m_ThreadLimit != 0 && m_ThreadLimit < n)
        n = m_ThreadLimit;
    // With 8 cores a limit of 3 gives 3 threads and a limit of 20 gives 8; 200 cores without a
    // limit give 128.
    n = std::clamp(n, 1u, c_MaxPoolThreads);

    // Keep the pool alive while threads that fail to start drop their reference.
    const boost::intrusive_ptr<ThreadPool> self(this);
    // With the room reserved, push_back cannot fail on memory after a thread has started and so
    // lose track of it.
    m_Threads.reserve(n);
    for (unsigned i = 0; i < n; ++i)
    {
        // Indices count started threads only, so that they stay 0 … size-1.
        boost::intrusive_ptr<ThreadPoolThread> thread(
            new ThreadPoolThread(this, static_cast<unsigned>(m_Threads.size())));
        // Taken before the start, since a quick thread could end and release its reference before
        // Start returns. A failed start gives it back below.
        AddRef();
        if (thread->Start(priority))
            m_Threads.push_back(std::move(thread));
        else
            Release();
    }
    OnStarted();
}

void ThreadPool::WakeUp()
{
    for (const auto& thread : m_Threads)
        thread->Wake();
}

void ThreadPool::WakeUpOthers(unsigned index)
{
    for (const auto& thread : m_Threads)
    {
        if (thread->GetIndex() != index)
            thread->Wake();
    }
}

void ThreadPool::Wait()
{
    for (const auto& thread : m_Threads)
        thread->WaitForExit();
}

void ThreadPool::AttemptQuickShutdown()
{
    if (m_Threads.empty())
        return;
    m_ShuttingDown = true;
    // All threads are asked before any is waited for, so they wind down side by side.
    for (const auto& thread : m_Threads)
        thread->EndWaiting();
    QElapsedTimer clock;
    clock.start();
    for (const auto& thread : m_Threads)
    {
        // The 100 ms are shared: if the first thread takes 70, the second gets at most 30.
        const qint64 left = 100 - clock.elapsed();
        if (left <= 0)
            break;
        thread->Wait(static_cast<unsigned long>(left));
    }
}

void ApplyThreadPriority(QThread::Priority priority)
{
    int nice = 0;
    switch (priority)
    {
    case QThread::IdlePriority:
        nice = 19;
        break;
    case QThread::LowestPriority:
        nice = 15;
        break;
    case QThread::LowPriority:
        nice = 10;
        break;
    default:
        // Leaves the inherited nice value alone; an unprivileged thread may not normally lower it
        // again.
        return;
    }
    // On Linux a thread id names just that thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

unsigned GetNumPhysicalProcessors()
{
    static const unsigned s_Count = []
    {
        unsigned count = CountPhysicalCoresFromTopology();
        // Without readable topology files the logical count stands in. The inner max keeps a
        // negative count from becoming a huge unsigned number.
        if (count == 0)
            count = static_cast<unsigned>(std::max(QThread::idealThreadCount(), 0));
        return std::max(count, 1u);
    }();
    return s_Count;
}

unsigned GetNumLogicalProcessors()
{
    return static_cast<unsigned>(std::max(QThread::idealThreadCount(), 1));
}

bool RealtimeThreadPool::Exec(const RealtimeThreadHandlerFactory& factory, std::uint32_t count)
{
    const std::size_t threads = GetNumThreads();
    // Refused before the factory is called, so the caller can run everything inline without any
    // item being done twice.
    if (threads == 0 || m_Handlers.size() != threads)
        return false;
    for (std::size_t i = 0; i < threads; ++i)
        m_Handlers[i] = factory(static_cast<int>(i));

    // No worker runs yet: the list needs no lock.
    for (MainThreadWorkItem* item : m_MainThreadWorkItems)
        delete item;
    m_MainThreadWorkItems.clear();
    // The handlers and the item count are plain fields, so everything the workers read must be in
    // place before WakeUp.
    m_FinishedThreads = 0;
    m_ItemCount = count;
    m_NextItem = 0;

    WakeUp();
    // The count decides, not the signal: queued jobs set the same event, and a signal left over
    // from an earlier run merely costs one more round.
    while (m_FinishedThreads.load() < threads)
    {
        m_CallerEvent.WaitForSignaled();
        ProcessMainThreadWorkItems();
    }
    // Items queued after the last signal.
    ProcessMainThreadWorkItems();

    for (std::size_t i = threads; i-- > 0;)
    {
        delete m_Handlers[i];
        m_Handlers[i] = nullptr;
    }
    return true;
}

void RealtimeThreadPool::QueueMainThreadWorkItem(MainThreadWorkItem* item)
{
    {
        QMutexLocker lock(&m_MainThreadWorkItemsMutex);
        const AnnotatedSection section(&m_MainThreadWorkItems);
        m_MainThreadWorkItems.push_back(item);
    }
    // Signalled after the push, so that the woken caller finds the item instead of an empty list.
    m_CallerEvent.SetSignaled();
}

void RealtimeThreadPool::ProcessMainThreadWorkItems()
{
    for (;;)
    {
        MainThreadWorkItem* item = nullptr;
        {
            // The lock covers just the removal. The job runs without it, so workers can go on
            // queueing, and this loop picks up what they add.
            QMutexLocker lock(&m_MainThreadWorkItemsMutex);
            const AnnotatedSection section(&m_MainThreadWorkItems);
            if (m_MainThreadWorkItems.empty())
                return;
            item = m_MainThreadWorkItems.front();
            m_MainThreadWorkItems.pop_front();
        }
        if (item == nullptr)
            return;
        item->Exec();
        delete item;
    }
}

void RealtimeThreadPool::DoWorkOnThread(ThreadPoolThread* thread)
{
    if (RealtimeThreadHandler* handler = m_Handlers[thread->GetIndex()])
    {
        for (;;)
        {
            // The atomic increment gives each number to one thread. With 5 items and 2 threads, 0
            // to 4 are worked on, and 5 and 6 end the two loops.
            const std::uint32_t i = m_NextItem++;
            if (i >= m_ItemCount)
                break;
            handler->Exec(i);
        }
        // Called even when the thread got no item, and before the thread counts as finished,
        // because the caller deletes the handlers once all have.
        handler->EndProcessing();
    }
    // Just one thread sees the full count. This relies on one call per thread and run, which the
    // default event-loop mode gives: a second call would count a thread twice.
    if (++m_FinishedThreads == GetNumThreads())
        m_CallerEvent.SetSignaled();
}

void RealtimeThreadPool::OnStarted()
{
    m_Handlers.assign(GetNumThreads(), nullptr);
}

std::uint32_t GetRealtimeThreadLimit()
{
    static const std::uint32_t s_Limit = ReadThreadLimitSetting(L"View", L"DisplayThreadLimit");
    return s_Limit;
}

void ExecRealtimeThreadPool(const RealtimeThreadHandlerFactory& factory, std::uint32_t count)
{
    if (count == 0)
        return;
    if (GetNumPhysicalProcessors() == 1 || GetRealtimeThreadLimit() == 1)
    {
        ExecInline(factory, count);
        return;
    }
    if (!s_spRealtimeThreadPool)
    {
        boost::intrusive_ptr<RealtimeThreadPool> pool(new RealtimeThreadPool);
        pool->SetThreadLimit(GetRealtimeThreadLimit());
        try
        {
            pool->Start(QThread::NormalPriority);
        }
        catch (...)
        {
            // Threads started before the exception are told to quit; they hold their own
            // references, so dropping ours does not delete the pool under them.
            pool->AttemptQuickShutdown();
            pool.reset();
        }
        // A pool without threads is kept and not started again, so later calls run inline. After
        // an exception null is stored, and the next call tries afresh.
        s_spRealtimeThreadPool = std::move(pool);
    }
    // A frame must not lose its geometry because no pool thread could start.
    if (!s_spRealtimeThreadPool || !s_spRealtimeThreadPool->Exec(factory, count))
        ExecInline(factory, count);
}

void QueueMainThreadWorkItem(MainThreadWorkItem* item)
{
    if (s_spRealtimeThreadPool && !IsMainThread())
    {
        s_spRealtimeThreadPool->QueueMainThreadWorkItem(item);
        return;
    }
    // Frees the item even if its Exec throws.
    std::unique_ptr<MainThreadWorkItem> owned(item);
    if (owned)
        owned->Exec();
}

void SetCleanupMeshThreadsHook(void (*hook)())
{
    s_CleanupMeshThreadsHook = hook;
}

void CleanupThreadPools()
{
    if (void (*cleanupMeshThreads)() = s_CleanupMeshThreadsHook.load())
        cleanupMeshThreads();
    // The static pointer is cleared first, so a second call finds nothing to do; the local
    // reference keeps the pool alive through Wait.
    if (boost::intrusive_ptr<RealtimeThreadPool> pool = std::exchange(s_spRealtimeThreadPool, nullptr))
    {
        pool->AttemptQuickShutdown();
        // Teardown goes on to free what the threads use; never leave one running.
        pool->Wait();
    }
}

std::uint32_t ReadThreadLimitSetting(const std::wstring& section, const std::wstring& key)
{
    unsigned limit = 0;
    if (Settings.GetValue(section, key, limit))
        return limit;
    Settings.AddBlankKeyIfNotPresent(section, key);
    return 0;
}
