#include "runtime/Thread.h"
#include "runtime/ThreadSanitizer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutexLocker>

#include <memory>
#include <thread>

namespace
{
// Recorded by the library's static initialisation, which runs on the thread that loads the library.
const std::thread::id s_MainThreadId = std::this_thread::get_id();

class RunOnMainThreadEventReceiver : public QObject
{
protected:
    void customEvent(QEvent* event) override
    {
        if (auto* call = dynamic_cast<RunOnMainThreadEventBase*>(event))
            call->Complete();
    }
};

// Guards the receiver pointer against a post racing with its deletion: a call posted before the receiver
// goes is destroyed with it and thereby releases its waiting poster.
QMutex s_ReceiverLock;
RunOnMainThreadEventReceiver* s_pRunOnMainThreadEventReceiver = nullptr;

thread_local std::unique_ptr<AutoResetEvent> s_TlsWaitEvent;

std::atomic<int> s_NumRunningWorkerThreads{0};
std::atomic<void (*)()> s_ScratchMemoryReleaser{nullptr};

class WorkerMessageReceiver : public QObject
{
public:
    explicit WorkerMessageReceiver(WorkerThread* thread) : m_pThread(thread) {}

protected:
    void customEvent(QEvent* event) override
    {
        AnnotateTakeOver(m_pThread);
        if (event->type() == c_RunOnMainThreadEventType)
            m_pThread->DoWorkOnThread();
    }

private:
    WorkerThread* m_pThread;
};
} // namespace

bool IsMainThread()
{
    return std::this_thread::get_id() == s_MainThreadId;
}

void WakeUpEventLoop()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void InitMainThread()
{
    QMutexLocker lock(&s_ReceiverLock);
    if (!s_pRunOnMainThreadEventReceiver)
        s_pRunOnMainThreadEventReceiver = new RunOnMainThreadEventReceiver;
}

void CleanupRunOnMainThread()
{
    RunOnMainThreadEventReceiver* receiver;
    {
        QMutexLocker lock(&s_ReceiverLock);
        receiver = std::exchange(s_pRunOnMainThreadEventReceiver, nullptr);
    }
    delete receiver;
}

bool CanRunOnMainThread()
{
    QMutexLocker lock(&s_ReceiverLock);
    return s_pRunOnMainThreadEventReceiver != nullptr;
}

void CleanupMainThread()
{
    CleanupRunOnMainThread();
    ClearTlsData();
}

void SetThreadScratchMemoryReleaser(void (*releaser)())
{
    s_ScratchMemoryReleaser = releaser;
}

void ClearTlsData()
{
    if (void (*releaser)() = s_ScratchMemoryReleaser.load())
        releaser();
}

void AutoResetEvent::WaitForSignaled()
{
    QMutexLocker lock(&m_Mutex);
    const AnnotatedSection section(this);
    while (!m_Signaled)
        section.WhileWaiting([this] { m_Condition.wait(&m_Mutex); });
    m_Signaled = false;
}

void AutoResetEvent::SetSignaled()
{
    {
        QMutexLocker lock(&m_Mutex);
        const AnnotatedSection section(this);
        m_Signaled = true;
    }
    m_Condition.wakeOne();
}

RunOnMainThreadEventBase::RunOnMainThreadEventBase() : QEvent(c_RunOnMainThreadEventType) {}

RunOnMainThreadEventBase::~RunOnMainThreadEventBase()
{
    if (m_pWaitEvent)
        m_pWaitEvent->SetSignaled();
}

void RunOnMainThreadEventBase::Complete()
{
    RunOnMainThread();
    if (m_pRan)
        *m_pRan = true;
    if (AutoResetEvent* waitEvent = std::exchange(m_pWaitEvent, nullptr))
        waitEvent->SetSignaled();
}

bool RunOnMainThreadPostEvent(RunOnMainThreadEventBase* event, bool noWait)
{
    if (!noWait && IsMainThread())
    {
        // Nobody else could run it while this thread waits.
        event->Complete();
        delete event;
        return true;
    }

    bool ran = false;
    AutoResetEvent* waitEvent = nullptr;
    if (!noWait)
    {
        if (!s_TlsWaitEvent)
            s_TlsWaitEvent = std::make_unique<AutoResetEvent>();
        waitEvent = s_TlsWaitEvent.get();
        event->m_pWaitEvent = waitEvent;
        event->m_pRan = &ran;
    }
    {
        QMutexLocker lock(&s_ReceiverLock);
        if (!s_pRunOnMainThreadEventReceiver)
        {
            event->m_pWaitEvent = nullptr;
            delete event;
            return false;
        }
        QCoreApplication::postEvent(s_pRunOnMainThreadEventReceiver, event, Qt::HighEventPriority);
    }
    if (!waitEvent)
        return true;
    waitEvent->WaitForSignaled();
    return ran;
}

WorkerThread::WorkerThread() : m_pMessageReceiver(new WorkerMessageReceiver(this))
{
    m_pMessageReceiver->moveToThread(this);
}

WorkerThread::~WorkerThread()
{
    // The last reference may go on another thread in the instant the thread leaves run.
    wait();
    delete m_pMessageReceiver;
}

int WorkerThread::AddRef()
{
    return ++m_RefCount;
}

int WorkerThread::Release()
{
    const int count = --m_RefCount;
    if (count == 0)
    {
        // A thread object cannot be destroyed from inside its own run; its owning thread deletes it.
        if (QThread::currentThread() == this)
            deleteLater();
        else
            delete this;
    }
    return count;
}

bool WorkerThread::Start(QThread::Priority priority)
{
    if (isRunning())
        return false;
    AddRef();
    start(priority);
    OnStarted();
    return true;
}

void WorkerThread::run()
{
    ++s_NumRunningWorkerThreads;
    ThreadProc();
    ClearTlsData();
    --s_NumRunningWorkerThreads;
    Release();
}

void WorkerThread::WakeUp()
{
    auto* event = new QEvent(c_RunOnMainThreadEventType);
    // What the waking thread wrote is the worker's once it runs the event.
    AnnotateHandOver(this);
    QCoreApplication::postEvent(m_pMessageReceiver, event);
}

void WorkerThread::AttemptQuickShutdown()
{
    if (!isRunning())
        return;
    quit();
    wait(100);
}

void WorkerThread::SetThreadName(const char* name)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

int GetNumRunningWorkerThreads()
{
    return s_NumRunningWorkerThreads;
}
