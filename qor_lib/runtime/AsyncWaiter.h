#pragma once

// A wait of the main thread for work done elsewhere (a child process, a worker's computation) during which
// the interface keeps running and the user can cancel.
//
// The command framework installs a factory whose waiters take part in its cancellation (Escape, a new
// command, shutdown). Until it does, a waiter is a nested event loop that only SetFinished or Cancel ends.

#include <memory>

class AsyncWaiter
{
public:
    virtual ~AsyncWaiter() = default;

    // Ends the wait as finished, unless it was cancelled before. Main thread.
    virtual void SetFinished() = 0;
    virtual void Cancel() = 0;
    virtual bool IsCancelled() const = 0;
    // Waits in nested event loops; true when the work finished, false when the wait was cancelled.
    virtual bool WaitForFinishedOrCancel() = 0;
};

using AsyncWaiterFactory = std::shared_ptr<AsyncWaiter> (*)();

// Null restores the nested-loop waiter.
void SetAsyncWaiterFactory(AsyncWaiterFactory factory);
std::shared_ptr<AsyncWaiter> CreateAsyncWaiter();
