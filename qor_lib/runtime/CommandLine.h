#pragma once

// The command line of a window process: a settings file, a file to open, a start-up script and when that
// script runs.

#include <string>
#include <vector>

// What an argument after the program path was taken for.
enum class CommandLineArgumentKind
{
    Empty,          // skipped
    SettingsFile,   // ".ini": read in turn, the last one stays the settings file
    FileToOpen,     // a geometry file of a type that opens as a document
    StartupScript,  // ".js"
    ShowWindow,     // "/showwindow" or "-showwindow": the start-up script runs after the window first showed
    ExportOnlyFile, // a geometry file of a type that can only be written (the mesh types): ignored
    NotUnderstood,  // anything else: ignored
};

struct CommandLineArgument
{
    std::wstring text; // quotes stripped
    CommandLineArgumentKind kind = CommandLineArgumentKind::NotUnderstood;
    // A later argument of the same kind replaces this one (never for settings files, which are all read).
    bool replaced = false;
};

struct CommandLineRequest
{
    // ".ini" arguments in order: each is read in turn, the last one stays the settings file.
    std::vector<std::wstring> settingsFiles;
    std::wstring fileToOpen;
    std::wstring startupScript;
    // The start-up script runs after the main window first showed instead of before.
    bool showWindow = false;
    // Every argument after the program path, in order, with what it was taken for.
    std::vector<CommandLineArgument> arguments;
};

// Fills list with the argc arguments, each decoded as a file name.
void GetCommandLineArgs(std::vector<std::wstring>& list, int argc, char** argv);

// Applies the rules to every argument after the program path; a later argument of a kind replaces an
// earlier one, anything unrecognised is ignored. One pair of surrounding double quotes is stripped from an
// argument of at least three characters, in args itself.
CommandLineRequest ReadCommandLine(std::vector<std::wstring>& args);

// True for a path longer than three characters ending in ".js", ignoring case.
bool HasScriptFileExtension(const std::wstring& path);
