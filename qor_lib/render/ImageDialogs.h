#pragma once

// The file dialogs for opening and saving images; each remembers the filter chosen last for the life of
// the process.  Main thread only.

#include <string>

// True, with the chosen path in name, when the user chose a file.
bool GetImageOpenFileName(std::wstring& name);
// name is the proposed name on entry and the chosen path on return.
bool GetImageSaveFileName(std::wstring& name);
