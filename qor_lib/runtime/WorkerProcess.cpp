#include "runtime/WorkerProcess.h"

#include "runtime/FileUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Main-thread state: every live WorkerProcess, and the children started through
// one that have not been reaped. Only these ids are ever waited for, so that
// children of other code (QProcess among them) are never stolen.
std::set<WorkerProcess*> s_WorkerProcesses;
std::set<pid_t> s_ActivePids;

// SIGCHLD reaches the main loop through a pipe: the signal handler only writes
// a byte, and a socket notifier on the main thread does the reaping.
int s_SigChldPipe[2] = {-1, -1};
struct sigaction s_PreviousSigChld;
QPointer<QSocketNotifier> s_pSigChldNotifier;

void SigChldHandler(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(s_SigChldPipe[1], &byte, 1);
    errno = savedErrno;

    // Other code (QProcess) may have had its own handler; it still needs to run.
    if (s_PreviousSigChld.sa_flags & SA_SIGINFO)
    {
        if (s_PreviousSigChld.sa_sigaction != nullptr)
            s_PreviousSigChld.sa_sigaction(signal, info, context);
    }
    else if (s_PreviousSigChld.sa_handler != SIG_DFL && s_PreviousSigChld.sa_handler != SIG_IGN)
    {
        s_PreviousSigChld.sa_handler(signal);
    }
}

void DrainSigChldPipe()
{
    char bytes[64];
    while (read(s_SigChldPipe[0], bytes, sizeof(bytes)) > 0)
    {
    }
}

int ExitCodeFromStatus(int status)
{
    if (WIFSIGNALED(status))
        return c_SignalExitCodeBase + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Reaps every known child that has ended, then reports the ends to their
// WorkerProcess objects. Several children ending between two signals are all
// found in one pass.
void OnSIGCHLD()
{
    DrainSigChldPipe();

    std::map<pid_t, int> ended;
    for (const pid_t pid : std::set<pid_t>(s_ActivePids))
    {
        int status = 0;
        const pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == pid)
            ended[pid] = ExitCodeFromStatus(status);
        else if (result < 0 && errno == ECHILD)
            ended[pid] = 1; // reaped elsewhere: its status is lost
    }
    if (ended.empty())
        return;
    for (const auto& entry : ended)
        s_ActivePids.erase(entry.first);

    // Callbacks may destroy WorkerProcess objects, so walk a copy and skip any
    // that have gone meanwhile.
    for (WorkerProcess* process : std::set<WorkerProcess*>(s_WorkerProcesses))
    {
        if (s_WorkerProcesses.count(process) == 0 || !process->IsRunning())
            continue;
        const auto found = ended.find(process->GetProcessId());
        if (found != ended.end())
            process->Finished(found->second);
    }
}

// Installs the SIGCHLD handler once, before the first child is spawned so that
// no end goes unnoticed.
bool InitSigChldHandler()
{
    if (s_SigChldPipe[0] >= 0)
        return true;
    if (pipe2(s_SigChldPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // The previous handler is recorded before ours can run and chain to it.
    sigaction(SIGCHLD, nullptr, &s_PreviousSigChld);
    struct sigaction action = {};
    action.sa_sigaction = SigChldHandler;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
    return true;
}

// The notifier belongs to the application object; a new one is made when the
// application object was replaced.
void EnsureSigChldNotifier()
{
    if (s_pSigChldNotifier || QCoreApplication::instance() == nullptr)
        return;
    s_pSigChldNotifier =
        new QSocketNotifier(s_SigChldPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(s_pSigChldNotifier, &QSocketNotifier::activated, [] { OnSIGCHLD(); });
}
} // namespace

WorkerProcess::WorkerProcess()
{
    s_WorkerProcesses.insert(this);
}

WorkerProcess::~WorkerProcess()
{
    s_WorkerProcesses.erase(this);
    if (IsRunning())
        Kill();
}

bool WorkerProcess::Start(const std::wstring& path, const std::vector<std::wstring>& arguments)
{
    return Start(path, arguments, {});
}

bool WorkerProcess::Start(const std::wstring& path, const std::vector<std::wstring>& arguments,
                          const std::vector<std::string>& extraEnvironment)
{
    if (m_Started || !InitSigChldHandler())
        return false;
    EnsureSigChldNotifier();

    std::vector<std::string> bytes;
    bytes.push_back(FileNameW2A(path));
    for (const std::wstring& argument : arguments)
        bytes.push_back(FileNameW2A(argument));
    std::vector<char*> argv;
    for (std::string& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> extra = extraEnvironment;
    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry)
        envp.push_back(*entry);
    for (std::string& entry : extra)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return false;
    s_ActivePids.insert(pid);
    m_ProcessId = pid;
    m_Started = true;
    return true;
}

bool WorkerProcess::IsRunning() const
{
    return m_ProcessId != 0 && m_Started && !m_Finished;
}

void WorkerProcess::Kill()
{
    if (!IsRunning())
        return;
    kill(m_ProcessId, SIGKILL);
    Finished(1);
}

void WorkerProcess::TryShutdown()
{
    if (IsRunning())
        kill(m_ProcessId, SIGTERM);
}

void WorkerProcess::Finished(int code)
{
    if (m_Finished)
        return;
    m_Finished = true;
    m_ExitCode = code;
    m_Callbacks.DoCallback(code);
}

bool WorkerProcess::WaitForFinished(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;)
    {
        OnSIGCHLD();
        if (!IsRunning())
            return m_Finished;
        const qint64 left = timeoutMs < 0 ? 50 : timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        // The pipe wakes us when SIGCHLD arrives; the cap guards against a
        // handler that another library replaced without chaining to ours.
        pollfd wake = {s_SigChldPipe[0], POLLIN, 0};
        poll(&wake, 1, static_cast<int>(std::min<qint64>(left, 50)));
    }
}
