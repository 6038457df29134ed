#pragma once

// The application runs one process per window: a new window is a new process of the application that
// receives the given arguments (a file to open, or none for an empty document). Main thread only.

#include <string>
#include <vector>

// Writes the settings first, since the new process reads them at its start. False, and logged, when the
// process could not be started.
bool OpenNewWindowOSX(const std::vector<std::wstring>& args);
// The new-window menu item.
void OnNewWindowTriggered(bool checked);
