#pragma once

// The crash dialog, shown at the start after a crash from the report the crash
// handler wrote: a signal handler cannot show windows or save models safely.

#include "runtime/CrashHandler.h"

#include <functional>
#include <string>

// Shows the crash dialog naming the report. On another thread it runs on the
// main thread and waits.
void ShowCrashDialog(const std::wstring& reportLocation);

// Start-up, main thread: when crash reports were written in `reportsDir` since
// this was last called, shows the crash dialog for the newest and opens the
// folder. True when it did.
bool ShowPreviousCrashReport(const std::wstring& reportsDir = GetCrashReportsDir());

// Saves what could be recovered of the model under a new name chosen by the
// user, never over the user's own file; true when something was written.
// Installed by the geometry database; without it the dialog offers no save.
void SetCrashRecoverySave(std::function<bool()> save);

// The crash dialog's text for a report.
std::wstring BuildCrashDialogText(const std::wstring& reportLocation);
