#include "runtime/WorkerThreadProgress.h"

#include "runtime/AsyncWaiter.h"
#include "runtime/Document.h"
#include "runtime/SystemServices.h"

#include <QCoreApplication>
#include <QEvent>

#include <cmath>

namespace
{
constexpr QEvent::Type c_ProgressEvent = QEvent::Type(1222);
constexpr QEvent::Type c_FinishedEvent = QEvent::Type(1223);
constexpr QEvent::Type c_OutOfMemoryEvent = QEvent::Type(1224);

// Progress reaches the screen at most this often.
constexpr uint64_t c_UpdateIntervalMs = 1500;

ProgressDisplay* s_pDisplay = nullptr;

void SetBusy(bool busy)
{
    if (QorDocument* document = QorDocument::Current())
        document->SetBusyCursor(busy);
}
} // namespace

void SetProgressDisplay(ProgressDisplay* display)
{
    s_pDisplay = display;
}

WorkerThreadProgressHandler::WorkerThreadProgressHandler(const std::wstring& page, int32_t total)
    : m_pWaiter(CreateAsyncWaiter()), m_Total(total), m_LastUpdateTime(QorGetTickCount())
{
    SetBusy(true);
    if (!page.empty() && s_pDisplay)
    {
        s_pDisplay->PushPage(page);
        m_bPagePushed = true;
    }
}

WorkerThreadProgressHandler::~WorkerThreadProgressHandler()
{
    if (m_bPagePushed && s_pDisplay)
        s_pDisplay->PopPage();
    SetBusy(false);
}

void WorkerThreadProgressHandler::WorkerThreadProgress()
{
    ++m_Done;
    if (QorGetTickCount() - m_LastUpdateTime > c_UpdateIntervalMs)
        QCoreApplication::postEvent(this, new QEvent(c_ProgressEvent));
}

void WorkerThreadProgressHandler::WorkerThreadFinished()
{
    QCoreApplication::postEvent(this, new QEvent(c_FinishedEvent));
}

void WorkerThreadProgressHandler::WorkerThreadOutOfMemory()
{
    QCoreApplication::postEvent(this, new QEvent(c_OutOfMemoryEvent));
}

void WorkerThreadProgressHandler::customEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == c_ProgressEvent)
        OnProgressUpdate();
    else if (type == c_FinishedEvent)
        OnProgressFinished();
    else if (type == c_OutOfMemoryEvent)
        OnOutOfMemory();
}

void WorkerThreadProgressHandler::OnProgressUpdate()
{
    const uint64_t now = QorGetTickCount();
    if (now - m_LastUpdateTime <= c_UpdateIntervalMs)
        return;
    m_LastUpdateTime = now;
    const int32_t done = m_Done;
    if (m_Total != 0 && done <= m_Total && s_pDisplay)
        s_pDisplay->SetProgressBarValue(int(std::lround(double(done) / m_Total * 100.0)));
}

void WorkerThreadProgressHandler::OnProgressFinished()
{
    // SetFinished leaves a cancelled wait cancelled.
    m_pWaiter->SetFinished();
}

void WorkerThreadProgressHandler::OnOutOfMemory()
{
    if (s_pDisplay)
        s_pDisplay->ShowOutOfMemory();
    SetBusy(false);
}
