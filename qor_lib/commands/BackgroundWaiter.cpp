// Waits of the runtime for background work (child processes, worker progress, file loading) are waits on
// AsyncUpdateWaiter objects, so that they take part in the waits' stack and cancellation.

#include "commands/WaitableObject.h"
#include "runtime/AsyncWaiter.h"

#include <memory>

namespace
{
class BackgroundWaiter : public AsyncWaiter
{
public:
    BackgroundWaiter() : m_Waiter(new AsyncUpdateWaiter)
    {
        // The work runs whatever commands do meanwhile; only a cancel of the wait itself ends it early.
        m_Waiter->SetIgnoresCommandChanges(true);
    }

    void SetFinished() override { m_Waiter->Complete(); }
    void Cancel() override { m_Waiter->Cancel(CancelReason_Other); }
    bool IsCancelled() const override { return m_Waiter->GetEventState() == WaitableEvent_Cancel; }
    // Work that ended before the wait began ends the wait at once: a wait starts from no event.
    bool WaitForFinishedOrCancel() override
    {
        switch (m_Waiter->GetEventState())
        {
        case WaitableEvent_Finished:
            return true;
        case WaitableEvent_Cancel:
            return false;
        default:
            return m_Waiter->WaitForFinishedOrCancel();
        }
    }

private:
    CRefPtr<AsyncUpdateWaiter> m_Waiter;
};

std::shared_ptr<AsyncWaiter> CreateBackgroundWaiter()
{
    return std::make_shared<BackgroundWaiter>();
}

const bool s_Installed = []
{
    SetAsyncWaiterFactory(&CreateBackgroundWaiter);
    return true;
}();
} // namespace
