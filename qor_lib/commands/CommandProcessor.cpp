#include "commands/CommandProcessor.h"

#include "commands/CommandProcessorSocket.h"
#include "commands/ProcessorLink.h"
#include "runtime/Log.h"
#include "runtime/Startup.h"
#include "runtime/SystemServices.h"
#include "runtime/Thread.h"
#include "runtime/WorkerProcess.h"

#include <QCoreApplication>

#include <algorithm>

namespace
{
std::wstring s_Path;
uint64_t s_LastStartTick = 0;

// The start's tick count names its socket, so two starts in one millisecond must not share it.
uint64_t NextStartTick()
{
    s_LastStartTick = std::max(QorGetTickCount(), s_LastStartTick + 1);
    return s_LastStartTick;
}
} // namespace

void SetCommandProcessorPath(const std::wstring& path)
{
    s_Path = path;
}

std::wstring GetCommandProcessorPath()
{
    if (!s_Path.empty())
        return s_Path;
    return CommandProcessorExecutablePath();
}

CommandProcessor::CommandProcessor(EndedCallback onEnded) : m_OnEnded(std::move(onEnded)) {}

CommandProcessor::~CommandProcessor()
{
    Close();
}

bool CommandProcessor::Create()
{
    auto process = std::make_unique<WorkerProcess>();
    const WorkerProcess* started = process.get();
    process->Callbacks().Subscribe([this, started](int exitCode) { OnProcessFinished(started, exitCode); });

    const long long processId = QCoreApplication::applicationPid();
    const long long tickCount = static_cast<long long>(NextStartTick());
    const QByteArray token = GenerateProcessorToken();
    m_Uses = 0;
    m_bRenewalRequested = false;
    // The link tells the main thread of the child's connection and answers through run-on-main-thread
    // calls; without their receiver the child would connect and nobody would hear it.
    if (!CanRunOnMainThread())
    {
        WriteLog("Command processor: not started, since nothing receives its link's notices on the main thread\n");
        return false;
    }
    // Without a private folder for the socket there is no safe link.
    if (CommandProcessorSocketPath(processId, tickCount).isEmpty())
    {
        WriteLog("Command processor: not started, since there is no private runtime folder for its socket\n");
        return false;
    }
    if (!process->Start(GetCommandProcessorPath(), {std::to_wstring(processId), std::to_wstring(tickCount)},
                        {std::string(c_ProcessorTokenVariable) + "=" + token.toStdString()}))
        return false;
    m_pProcess = std::move(process);
    ++m_Generation;
    // The child retries its connection until the server listens.
    SetUpCommandProcessorLink(m_Generation, processId, tickCount, m_pProcess->GetProcessId(), token);
    return true;
}

void CommandProcessor::Close()
{
    // The handle lets go first, so that the kill's end report is not taken for a crash.
    std::unique_ptr<WorkerProcess> process = std::move(m_pProcess);
    if (process && process->IsRunning())
        process->Kill();
    m_Uses = 0;
    m_bRenewalRequested = false;
    if (process && !g_ShuttingDown)
        CloseCommandProcessorLink();
}

bool CommandProcessor::IsRunning()
{
    if (!m_pProcess)
        return false;
    if (m_pProcess->IsRunning())
        return true;
    Close();
    return false;
}

bool CommandProcessor::Ensure()
{
    if (IsRunning())
    {
        ++m_Uses;
        if (m_Uses < c_MaxUses && !m_bRenewalRequested)
            return true;
        Close();
    }
    return Create();
}

int CommandProcessor::GetProcessId() const
{
    return m_pProcess && m_pProcess->IsRunning() ? m_pProcess->GetProcessId() : 0;
}

void CommandProcessor::OnProcessFinished(const WorkerProcess* process, int exitCode)
{
    if (g_ShuttingDown || process != m_pProcess.get())
        return;
    if (m_OnEnded)
        m_OnEnded(exitCode);
}
