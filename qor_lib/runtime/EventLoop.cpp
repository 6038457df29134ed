#include "runtime/EventLoop.h"

#include "runtime/SystemServices.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace
{
std::vector<QorEventLoop*> s_EventLoops;
std::atomic<uint64_t> s_LastMainThreadEventLoopWaitTime{0};
} // namespace

QorEventLoop::QorEventLoop()
{
    s_EventLoops.push_back(this);
}

QorEventLoop::~QorEventLoop()
{
    s_EventLoops.erase(std::remove(s_EventLoops.begin(), s_EventLoops.end(), this), s_EventLoops.end());
}

bool QorEventLoop::ExecEventLoop()
{
    QEventLoop loop;
    QEventLoop* const outer = m_pRunningLoop;
    const int outerLevel = m_RunLevel;
    m_pRunningLoop = &loop;
    m_RunLevel = GetEventLoopNestingLevel() + 1;
    // The toolkit refuses every nested loop, at once and with -1, once the application is told to quit.
    const bool ran = loop.exec() != -1;
    m_pRunningLoop = outer;
    m_RunLevel = outerLevel;
    return ran;
}

void QorEventLoop::ExitEventLoop()
{
    if (!m_pRunningLoop)
        return;
    m_pRunningLoop->exit(0);
    m_bExited = true;
}

bool QorEventLoop::IsInnermostRunningLoop() const
{
    // Asked to exit, the loop still delivers the rest of the events it is dispatching before it returns;
    // they are the wait's, not its caller's.
    return m_pRunningLoop && GetEventLoopNestingLevel() == m_RunLevel;
}

const std::vector<QorEventLoop*>& GetEventLoops()
{
    return s_EventLoops;
}

QorEventLoop* GetActiveHookLoop()
{
    if (s_EventLoops.empty() || !s_EventLoops.back()->IsInnermostRunningLoop())
        return nullptr;
    return s_EventLoops.back();
}

int GetEventLoopNestingLevel()
{
    return QThread::currentThread()->loopLevel();
}

uint64_t GetLastMainThreadEventLoopWaitTime()
{
    return s_LastMainThreadEventLoopWaitTime;
}

void OnAboutToBlockInEventDispatcher()
{
    s_LastMainThreadEventLoopWaitTime = QorGetTickCount();
}

void ConnectEventLoopWaitTime()
{
    static QPointer<QAbstractEventDispatcher> s_Connected;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || dispatcher == s_Connected)
        return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                     &OnAboutToBlockInEventDispatcher, Qt::DirectConnection);
    s_Connected = dispatcher;
}
