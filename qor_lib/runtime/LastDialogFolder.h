#pragma once

// The folder the next file dialog starts in: the folder of the last file chosen in any dialog of this
// process or announced by another running instance, kept in the settings across sessions. The settings may
// also name a working directory to enter at start. Main thread only.

#include <string>

// Normally ends in the separator; empty until a dialog ran or the settings gave one.
void SetLastFileDialogDirectory(const std::wstring& folder);
const std::wstring& GetLastFileDialogDirectory();

// While the document is built: enters "StartupWorkingDirectory" when it names a folder, and restores the
// last dialog folder from "LastFileDialogDirectory" when none is set yet.
void InitStartupWorkingDirectory();
// When the settings are written: stores the working directory when "SaveWorkingDirectoryAtExit" asks for it
// (else makes both keys visible in the file), and the last dialog folder.
void SaveStartupWorkingDirectory();
