#pragma once

// What start-up tells the user while there is no window to tell it in: one line each on standard error,
// beginning with "qor: ", and the same lines in the log. Until the main window exists, the program says
// that there is no window yet and what it did with each command-line argument; arguments it does not
// understand, missing application folders and the way it ended are told in any case.

#include "runtime/CommandLine.h"

#include <string>
#include <vector>

class SettingsManager;

// Whether the main window will be built: a subsystem installed the document's main-window step.
bool MainWindowIsBuilt();

// The lines for the command line: without a window the no-window line, the settings file and every
// argument; with a window only the arguments that were not understood and a settings file that could not
// be read. `settings` is the store after it read its file.
std::vector<std::wstring> DescribeCommandLine(const CommandLineRequest& request,
                                              const SettingsManager& settings, bool hasWindow);

// One line naming the missing "ui", "commands" and "docs" folders and where they were looked for; empty
// when all three exist.
std::wstring DescribeMissingFolders();

// The line for the end of a run that a signal asked for (signal 0: none) and the settings write (`written`:
// the write succeeded; `changed`: there was something to write). Empty when there is nothing to say: a run
// ended from its window whose settings were written.
std::wstring DescribeEnd(int signal, bool changed, bool written, const SettingsManager& settings);

// Writes "qor: ", the line and an end of line to standard error, and the line to the log.
void TellUser(const std::wstring& line);
