#pragma once

// The handle of the command-processor process: the child that calculates factories away from the window,
// so that a calculation that crashes or runs too long costs only that process.  Each start listens on a
// fresh socket (CommandProcessorSocket.h) and hands the child a fresh random token, so a killed
// processor's link is never reused.  Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class WorkerProcess;

class CommandProcessor
{
public:
    // Told on the main thread when the running process ends by itself (a crash, an exit, the OOM killer),
    // with its exit code.  Ends that Close causes are not reported.
    using EndedCallback = std::function<void(int exitCode)>;

    explicit CommandProcessor(EndedCallback onEnded = {});
    ~CommandProcessor();
    CommandProcessor(const CommandProcessor&) = delete;
    CommandProcessor& operator=(const CommandProcessor&) = delete;

    // Starts a new process and sets up its link; the caller closes the old one first.  False, with the
    // reason logged where the spawn itself did not fail, when no linked process can be had: the program
    // could not be spawned, there is no private folder for the socket, or no receiver of run-on-main-thread
    // calls (InitMainThread) would hear the link.
    bool Create();
    // Kills a running process and drops the handle and its link.
    void Close();
    // False when there is no process or it has ended; an ended process is closed first.
    bool IsRunning();

    // One process serves at most this many calculations: the one that started it and 49 more.
    static constexpr uint64_t c_MaxUses = 50;
    // Makes sure a usable process runs: a running one counts one more use and is renewed after its
    // fiftieth use or when renewal was requested; one that does not run is started.  False when no
    // process could be started.
    bool Ensure();
    // The last calculation produced nothing: the next use starts a fresh process.
    void RequestRenewal() { m_bRenewalRequested = true; }
    bool IsRenewalRequested() const { return m_bRenewalRequested; }
    uint64_t GetUses() const { return m_Uses; }
    // The running child's process id, 0 when none.
    int GetProcessId() const;
    // Counts the starts of this process; a link notice names the start it belongs to.
    uint64_t GetGeneration() const { return m_Generation; }

private:
    void OnProcessFinished(const WorkerProcess* process, int exitCode);

    std::unique_ptr<WorkerProcess> m_pProcess;
    uint64_t m_Uses = 0;
    bool m_bRenewalRequested = false;
    uint64_t m_Generation = 0;
    EndedCallback m_OnEnded;
};

// The executable: by default "libexec/qor_commandprocessor" in the main library's folder.  A test or
// an unusual installation may point elsewhere; an empty path restores the default.
void SetCommandProcessorPath(const std::wstring& path);
std::wstring GetCommandProcessorPath();
