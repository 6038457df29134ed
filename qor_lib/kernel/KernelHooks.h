#pragma once

#include "platform/kernel/IwSolverCancel.h"

#include <cstdint>

// Functions the kernel finds in the main library by their plain names.
extern "C"
{
    // Writes kernel text to the log as it comes, followed by a line end.
    __attribute__((visibility("default"))) void LogWideCharBuffer(const wchar_t* text);
    __attribute__((visibility("default"))) void LogCharBuffer(const char* text);
    // Kernel assertion failures are reported through the log only.
    __attribute__((visibility("default"))) void IwAssert();
}

// Stops kernel solvers of the calling thread once a time limit has passed, for
// the life of the scope. The state is the thread's own, so a time limit on the
// main thread never stops a solve that an import worker runs, and a worker
// cannot take the main thread's limit away. Scopes on one thread do not nest.
class IwGlobalSolverCanceler
{
public:
    explicit IwGlobalSolverCanceler(uint64_t milliseconds);
    ~IwGlobalSolverCanceler();
    IwGlobalSolverCanceler(const IwGlobalSolverCanceler&) = delete;
    IwGlobalSolverCanceler& operator=(const IwGlobalSolverCanceler&) = delete;

    // True once a solver was told to stop.
    bool WasCancelled() const { return m_cancelled; }

    // The function the kernel's solvers poll: 1 (stop) once the calling thread's
    // active canceler is past its deadline, else 0.
    static int SolverCancelFunc();

private:
    IwSolverCancelFunc m_previous;
    uint64_t m_deadline;
    bool m_cancelled = false;
};
