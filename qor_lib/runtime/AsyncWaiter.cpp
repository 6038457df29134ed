#include "runtime/AsyncWaiter.h"

#include "runtime/EventLoop.h"

namespace
{
class NestedLoopWaiter : public AsyncWaiter, private QorEventLoop
{
public:
    void SetFinished() override
    {
        if (m_State == State::Cancelled)
            return;
        m_State = State::Finished;
        ExitEventLoop();
    }

    void Cancel() override
    {
        m_State = State::Cancelled;
        ExitEventLoop();
    }

    bool IsCancelled() const override { return m_State == State::Cancelled; }

    bool WaitForFinishedOrCancel() override
    {
        // Once the application is told to quit nothing more is delivered: the wait ends as cancelled.
        while (m_State == State::Waiting)
            if (!ExecEventLoop())
                m_State = State::Cancelled;
        return m_State == State::Finished;
    }

private:
    enum class State
    {
        Waiting,
        Cancelled,
        Finished
    };
    State m_State = State::Waiting;
};

std::shared_ptr<AsyncWaiter> CreateNestedLoopWaiter()
{
    return std::make_shared<NestedLoopWaiter>();
}

AsyncWaiterFactory s_Factory = &CreateNestedLoopWaiter;
} // namespace

void SetAsyncWaiterFactory(AsyncWaiterFactory factory)
{
    s_Factory = factory ? factory : &CreateNestedLoopWaiter;
}

std::shared_ptr<AsyncWaiter> CreateAsyncWaiter()
{
    return s_Factory();
}
