#pragma once

// File names as scripts give them to the document's file commands: leading options ("filetype=IGES",
// quoted when the value holds blanks), quotes around the name, and the suffixes "readonly" and "template"
// of an open; and the filter tables of the open and save dialogs with their screening by the file dialogs'
// excluded types and their choice by the "filetype" option.

#include "runtime/FileDialogs.h"

#include <map>
#include <string>
#include <vector>

using FileNameOptions = std::map<std::wstring, std::wstring>;

enum OpenBehavior_Type : int32_t
{
    OpenBehavior_Normal = 0,
    OpenBehavior_Template = 1, // the file's content becomes a new untitled document
    OpenBehavior_ReadOnly = 2, // the document keeps the name; a plain save asks for a new one
};

// Removes the leading "filetype=value" options from the name into `options` (a later one wins).
void ParseFileNameOptions(std::wstring& name, FileNameOptions& options);
// Removes every leading and trailing double quote.
void TrimQuotes(std::wstring& name);
// A name longer than the word ending in "readonly" (else "template"), any case, loses the word and the blanks
// around what is left; the behaviour it asks for, or normal.
OpenBehavior_Type TakeOpenBehaviorSuffix(std::wstring& name);
// A script's name as a native path: options taken, quotes trimmed, drive form converted.
std::wstring ScriptFileNameToNative(const std::wstring& scriptName, FileNameOptions& options);

// The filters of the open dialog (before screening), of the save and export dialog, and the two that are
// never screened.
extern const FileFilterInfo c_OpenFileFilters[6];
extern const FileFilterInfo c_SaveFileFilters[12];
extern const FileFilterInfo c_3DMFileFilter;
extern const FileFilterInfo c_AllSupportedFileFilter;

// The file dialogs' options (section "FileDialog"). They come from the settings object once it installs
// itself as their source, so that a change in the Options dialog reaches the next dialog; until then from
// the settings file.
struct FileDialogOptions
{
    std::wstring excludeFileTypes;
    bool enableReadOnlyCheckbox = false;
    bool allSupportedAtBottom = false;
};
FileDialogOptions GetFileDialogOptions();
void SetFileDialogOptionsSource(FileDialogOptions (*source)());

// Copies the rows whose patterns name none of the excluded types, in table order.
void ScreenFilters(const FileFilterInfo* table, unsigned long count, std::vector<FileFilterInfo>& out);
// With a "filetype" option: the first filter it names ("All" names "All supported"); else `index` stays.
void SetFilterFromOptions(unsigned& index, const std::vector<FileFilterInfo>& filters,
                          const FileNameOptions& options);
