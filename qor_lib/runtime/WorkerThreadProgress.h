#pragma once

// Progress of a long computation on a worker thread, shown in the command area's progress bar while the
// main thread waits for it.

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class AsyncWaiter;

// The command area as the progress handler drives it. The command framework installs it; until it does,
// progress is not shown.
class ProgressDisplay
{
public:
    virtual ~ProgressDisplay() = default;
    // Shows page in the command area in place of the current one.
    virtual void PushPage(const std::wstring& page) = 0;
    virtual void PopPage() = 0;
    // Sets the value of the element "progressbar", a percentage.
    virtual void SetProgressBarValue(int percent) = 0;
    // Shows the memory warning and hides the element "progressbar".
    virtual void ShowOutOfMemory() = 0;
};

void SetProgressDisplay(ProgressDisplay* display);

// Made and destroyed on the main thread, which waits on GetWaiter(); the worker reports through
// WorkerThreadProgress, WorkerThreadFinished and WorkerThreadOutOfMemory. Through the waiter the command's
// Escape and cancel reach the computation.
class WorkerThreadProgressHandler : public QObject
{
public:
    // An empty page pushes nothing.
    WorkerThreadProgressHandler(const std::wstring& page, int32_t total);
    ~WorkerThreadProgressHandler() override;

    AsyncWaiter& GetWaiter() const { return *m_pWaiter; }

    // Worker thread.
    void WorkerThreadProgress();
    void WorkerThreadFinished();
    void WorkerThreadOutOfMemory();

protected:
    void customEvent(QEvent* event) override;

private:
    void OnProgressUpdate();
    void OnProgressFinished();
    void OnOutOfMemory();

    std::shared_ptr<AsyncWaiter> m_pWaiter;
    std::atomic<int32_t> m_Done{0};
    const int32_t m_Total;
    // Written by the main thread, read by the worker without a lock: a stale read only shifts when the next
    // progress event is posted.
    std::atomic<uint64_t> m_LastUpdateTime;
    bool m_bPagePushed = false;
};
