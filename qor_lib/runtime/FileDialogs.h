#pragma once

// Every open and save dialog of the application: the platform's file dialog over the right window, with the
// caller's filter table, the filter the caller chose last, the proposed name's extension fitted to that
// filter, and the folder of the chosen file remembered for the next dialog. Main thread only.

#include <string>

// One row of a filter table.
struct FileFilterInfo
{
    const wchar_t* description;      // "IGES (*.igs; *.iges)"
    const wchar_t* patterns;         // "*.igs;*.iges"
    const wchar_t* defaultExtension; // ".igs"
};

enum FileDialog_t
{
    FileDialog_Open = 0,
    FileDialog_Save = 1
};

// On entry `path` is the proposed file (may be empty or relative); on success the chosen file, on cancel
// empty. `filterMemory` is the caller's row of the filter chosen last, updated with the user's choice. A
// save name typed without extension gets the selected filter's default extension.
bool GetFileNameDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                       unsigned& filterMemory, const std::wstring& title, FileDialog_t mode);
bool GetOpenFileNameDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                           unsigned& filterMemory, const std::wstring& title, bool* flag = nullptr);
bool GetSaveFileNameDialog(std::wstring& path, const FileFilterInfo* filters, unsigned count,
                           unsigned& filterMemory, const std::wstring& title);

std::wstring GetSaveAsDialogTitle();

// A filter row in the toolkit's form: "IGES (*.igs; *.iges)" gives "IGES (*.igs *.iges)", a description
// without patterns gets them appended in parentheses.
std::wstring ProcessFilter(const std::wstring& description, const std::wstring& patterns);

// Replaces the extension of the proposed file's name by the filter's default extension unless one of the
// filter's patterns matches it (letter case ignored). A name without a dot is left alone.
void FitFileExtensionToFilter(std::wstring& path, const FileFilterInfo& filter);
