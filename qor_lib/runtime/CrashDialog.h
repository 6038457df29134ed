#pragma once

// The crash dialog, shown at the start after a crash from the report the crash
// handler wrote: a signal handler cannot show windows or save models safely.
// The dialog says only what it can do: it offers Save Model As only when a
// recovery save is installed.

#include "runtime/CrashHandler.h"

#include <functional>
#include <string>

// Shows the crash dialog naming the report. On another thread it runs on the
// main thread and waits.
void ShowCrashDialog(const std::wstring& reportLocation);

// Start-up: the newest crash report written in `reportsDir` since this was
// last called, empty when there is none. The names of the frames of every new
// report are resolved (CrashReport.h), and the reports count as told.
std::wstring TakeNewCrashReport(const std::wstring& reportsDir = GetCrashReportsDir());

// Start-up, main thread: TakeNewCrashReport, then the crash dialog for the
// report and its folder opened. True when there was a report.
bool ShowPreviousCrashReport(const std::wstring& reportsDir = GetCrashReportsDir());

// Saves what could be recovered of the model under a new name chosen by the
// user, never over the user's own file; true when something was written.
// Installed by the geometry database; without it the dialog offers no save.
void SetCrashRecoverySave(std::function<bool()> save);

// The crash dialog's text for a report; it mentions Save Model As only when
// the dialog offers it.
std::wstring BuildCrashDialogText(const std::wstring& reportLocation, bool offersSave);
