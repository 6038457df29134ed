#pragma once

// Crash signals (SIGILL, SIGFPE, SIGBUS, SIGSEGV). Nothing in a signal handler
// may lock, allocate or wait, so the window process's handler only writes a
// crash report file and lets the process die of the same signal; the report
// is shown at the next start. The report holds the raw frame addresses and the
// lines of the process's memory map that contain them: looking up names would
// take the dynamic loader's lock, which the crashing thread may hold, so the
// names are resolved when the report is shown (CrashReport.h). The command
// processor just exits with code 17, which its window reads as a crash of the
// calculation.

#include <string>

// Exit code of a command processor that died of a crash signal.
constexpr int c_CrashExitCode = 17;

// The folder crash reports are written to.
std::wstring GetCrashReportsDir();

// Installs SignalHandler, writing reports into `reportsDir` (start-up).
void InitCrashHandler(const std::wstring& reportsDir = GetCrashReportsDir());
// Installs SilentExitSignalHandler (command-processor process).
void InitSilentCrashHandler();

// sigaction for each crash signal: the handler, an empty mask, the flags.
void SetSignalHandler(void (*handler)(int), int flags);

// Writes the crash report, then re-raises the signal with the default action,
// so that the process ends the way the system expects.
void SignalHandler(int signal);
// Ends the process at once with c_CrashExitCode.
void SilentExitSignalHandler(int signal);
