#pragma once

// A child process whose end is reported on the main thread with its exit code.
// Used for the command processor, so that a crash in a calculation cannot take
// the window down.

#include "runtime/CallbackHandler.h"

#include <string>
#include <vector>

// A child ended by a signal reports this base plus the signal number (as the
// shells do), so that a crash is told apart from exit(1).
constexpr int c_SignalExitCodeBase = 128;

class WorkerProcess
{
public:
    WorkerProcess();
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Starts the program at `path` with the given arguments and the parent's
    // environment; false when it could not be started.
    bool Start(const std::wstring& path, const std::vector<std::wstring>& arguments);
    // The same with extra "NAME=value" entries added to the child's environment only, so that a secret
    // meant for the child never enters this process's own environment.
    bool Start(const std::wstring& path, const std::vector<std::wstring>& arguments,
               const std::vector<std::string>& extraEnvironment);

    bool IsRunning() const;
    bool IsFinished() const { return m_Finished; }
    int GetProcessId() const { return m_ProcessId; }
    int GetExitCode() const { return m_ExitCode; }

    // Sends SIGKILL and reports exit code 1 at once, without waiting for the
    // child to be reaped.
    void Kill();
    // Sends SIGTERM; the end is reported when the child has gone.
    void TryShutdown();
    // Marks the process finished with `code` and calls the callbacks, once.
    void Finished(int code);
    // Waits until the child has ended and its callbacks ran, at most
    // `timeoutMs` milliseconds (no limit when negative). True when it ended.
    bool WaitForFinished(int timeoutMs);

    // Called with the exit code when the process has finished.
    CallbackHandler<void(int)>& Callbacks() { return m_Callbacks; }

private:
    int m_ProcessId = 0;
    bool m_Started = false;
    bool m_Finished = false;
    int m_ExitCode = 0;
    CallbackHandler<void(int)> m_Callbacks;
};
