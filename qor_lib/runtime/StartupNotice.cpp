/*
 * Turns the parsed command line, the state of the settings store, the application folders and the
 * outcome of a run into sentences for the user. The describing functions build text and return it,
 * and only TellUser writes, so the caller decides whether and when a line goes out. The order of
 * calls matters: the command line can be described only after the store has read its file, and the
 * end of the run only after the settings write, whose result is passed in.
 */
#include "runtime/StartupNotice.h"

#include "runtime/AppFolders.h"
#include "runtime/DocumentComponents.h"
#include "runtime/FileTypes.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace
{
// Quotes inside the text are not escaped: the result is for reading, not for parsing back.
std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

// The extensions of the files that open as a document, as ".3dm, .igs, …".
std::wstring OpenableExtensions()
{
    std::wstring list;
    // The separator depends on whether the list is still empty, not on the position in the table,
    // so skipped entries leave no stray comma.
    for (const FileTypeEntry& entry : FileTypes)
        if (IsOpenableFileType(entry.type))
            list += (list.empty() ? L"" : L", ") + std::wstring(entry.extension);
    return list;
}

// The model extensions follow the file type table; the other three inputs are fixed text and must
// be kept in step with the command-line parser by hand.
std::wstring WhatQorTakes()
{
    return L"Qor takes a model to open (" + OpenableExtensions() +
           L"), a start-up script (.js), a settings file (.ini) and -showwindow";
}

// The argument that replaced `index` (the last of its kind).
const CommandLineArgument* LastOfKind(const CommandLineRequest& request, CommandLineArgumentKind kind)
{
    // Runs to the end instead of stopping at the first match; null when no argument has the kind.
    // The result points into the request's own list, which lets a caller compare addresses.
    const CommandLineArgument* last = nullptr;
    for (const CommandLineArgument& argument : request.arguments)
        if (argument.kind == kind)
            last = &argument;
    return last;
}

// "a", "a and b", "a, b and c".
std::wstring JoinList(const std::vector<std::wstring>& items, const std::wstring& conjunction)
{
    std::wstring text;
    // The test for the first item comes before the test for the last, so a single item gets no
    // conjunction. Three items get nothing, a comma and the conjunction in front of them in turn.
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? L"" : i + 1 == items.size() ? L" " + conjunction + L" " : L", ") + items[i];
    return text;
}

std::wstring SignalName(int signal)
{
    // Signals without a name here are told by number, as "signal 10".
    switch (signal)
    {
    case SIGINT:
        return L"SIGINT";
    case SIGTERM:
        return L"SIGTERM";
    case SIGHUP:
        return L"SIGHUP";
    default:
        return L"signal " + std::to_wstring(signal);
    }
}
} // namespace

bool MainWindowIsBuilt()
{
    // The step is only tested, not run, so this can be asked before the document is built.
    return bool(GetDocumentBuildStep(DocumentBuildStep::MainWindow));
}

// Lines about the settings store come first, then the arguments in the order given. The first
// switch handles the kinds that are told in any case; the second is reached only without a window.
std::vector<std::wstring> DescribeCommandLine(const CommandLineRequest& request,
                                              const SettingsManager& settings, bool hasWindow)
{
    const std::wstring& settingsFile = settings.GetIniFile();
    std::vector<std::wstring> lines;
    if (!hasWindow)
    {
        lines.push_back(
            L"there is no window yet: this build reads its settings and waits until Ctrl-C or SIGTERM "
            L"ends it, then writes them back (the main window, viewports, commands and file exchange "
            L"are still to come)");
        // Covers the default file only: a settings file named as an argument gets its line in the
        // loop below. An unreadable file is left to the next check, so that it is not told twice.
        if (request.settingsFiles.empty() &&
            settings.GetFileState() != SettingsManager::FileState::Unreadable)
            lines.push_back(L"settings file " + Quoted(settingsFile) +
                            (settings.GetFileState() == SettingsManager::FileState::Read
                                 ? L": read"
                                 : L": not there yet, so the defaults apply; it is written "
                                   L"when Qor ends"));
    }
    // Told with a window too: the user's settings are not in use, and why.
    if (settings.GetFileState() == SettingsManager::FileState::Unreadable)
        lines.push_back(L"settings file " + Quoted(settingsFile) + L": cannot be read (" +
                        settings.GetReadProblem() +
                        L"), so the defaults apply; the file is kept as it is and not written");

    for (const CommandLineArgument& argument : request.arguments)
    {
        const std::wstring name = Quoted(argument.text);
        // Cannot be null here, since the argument itself is of its kind; for the last of a kind it
        // points to that argument.
        const CommandLineArgument* last = LastOfKind(request, argument.kind);
        const std::wstring replacedBy =
            argument.replaced && last ? L", replaced by the later " + Quoted(last->text) : std::wstring();
        switch (argument.kind)
        {
        case CommandLineArgumentKind::NotUnderstood:
            lines.push_back(name + L": not understood, ignored. " + WhatQorTakes());
            // This continues the loop, not just the switch, so the argument is finished and gets
            // no second line.
            continue;
        case CommandLineArgumentKind::ExportOnlyFile:
            lines.push_back(name + L": Qor can write this kind of file but not open it; ignored");
            continue;
        default:
            break;
        }
        if (hasWindow)
            continue;
        switch (argument.kind)
        {
        case CommandLineArgumentKind::Empty:
            lines.push_back(L"an empty argument: ignored");
            break;
        case CommandLineArgumentKind::SettingsFile:
            // Compares addresses, not texts: the same path given twice is still two arguments, and
            // the first is told as replaced. For the last one an unreadable file adds nothing
            // here, as its line is already in the list.
            if (&argument != last)
                lines.push_back(name + L": settings file, read" + L", replaced by the later " +
                                Quoted(last->text));
            else if (settings.GetFileState() == SettingsManager::FileState::Read)
                lines.push_back(name + L": settings file, read; it is written back when Qor ends");
            else if (settings.GetFileState() == SettingsManager::FileState::Missing)
                lines.push_back(name +
                                L": settings file, not there yet, so the defaults apply; it is written when "
                                L"Qor ends");
            break;
        case CommandLineArgumentKind::FileToOpen:
            // Tested before the file is looked for: a replaced model is told as replaced whether
            // or not it exists.
            if (!replacedBy.empty())
                lines.push_back(name + L": a model to open" + replacedBy);
            else if (!FileExists(argument.text))
                lines.push_back(name + L": a model to open, but there is no such file");
            else
                lines.push_back(name +
                                L": a model to open; not opened: there is no window yet to show it in");
            break;
        case CommandLineArgumentKind::StartupScript:
            if (!replacedBy.empty())
                lines.push_back(name + L": a start-up script" + replacedBy);
            else if (!FileExists(argument.text))
                lines.push_back(name + L": a start-up script, but there is no such file");
            else
                lines.push_back(name +
                                L": a start-up script; not run: start-up scripts run with the main window, "
                                L"which does not exist yet");
            break;
        case CommandLineArgumentKind::ShowWindow:
            lines.push_back(name +
                            L": run the start-up script after the window shows; noted, but there is no "
                            L"window yet");
            break;
        default:
            break;
        }
    }
    return lines;
}

// Fills two lists in step, the folder names and what is lost without them. With only "docs"
// missing the line starts with 'missing application folder "docs"' and ends with "there are no
// help pages without it"; with "ui" missing too it takes the plural, joins the names with "and"
// and the losses with "or".
std::wstring DescribeMissingFolders()
{
    const struct
    {
        const wchar_t* name;
        const std::wstring& (*folder)();
        const wchar_t* without;
    } folders[] = {
        {L"ui", &GetUIDir, L"interface pages"},
        {L"commands", &GetCommandsDir, L"commands"},
        {L"docs", &GetDocsDir, L"help pages"},
    };
    std::vector<std::wstring> names;
    std::vector<std::wstring> without;
    for (const auto& folder : folders)
    {
        // An empty path from the getter stands for a folder that was not found.
        if (folder.folder().empty())
        {
            names.push_back(Quoted(folder.name));
            without.push_back(folder.without);
        }
    }
    if (names.empty())
        return std::wstring();
    std::vector<std::wstring> places;
    for (const std::wstring& candidate : GetBuildDropDirCandidates(L""))
        places.push_back(Quoted(candidate));
    return std::wstring(names.size() == 1 ? L"missing application folder "
                                          : L"missing application folders ") +
           JoinList(names, L"and") + L" (looked for in " + JoinList(places, L"and") + L"): there are no " +
           JoinList(without, L"or") + L" without " + (names.size() == 1 ? L"it" : L"them");
}

// The signal and the state of the settings are told together: SIGINT after a successful write of
// changes gives "ended by SIGINT; settings written to" and the file name.
std::wstring DescribeEnd(int signal, bool changed, bool written, const SettingsManager& settings)
{
    const std::wstring file = Quoted(settings.GetIniFile());
    std::wstring text;
    // Must come before the plain failure below, which would also match: here the file was left
    // alone on purpose, there the write failed.
    if (!written && settings.GetFileState() == SettingsManager::FileState::Unreadable)
        text = L"the settings file " + file +
               L" could not be read, so it was kept as it is and the changes "
               L"to the settings are not saved";
    else if (!written)
        text = L"the settings file " + file + L" could not be written";
    else if (changed)
        text = L"settings written to " + file;
    else
        text = L"settings unchanged in " + file;
    // A run ended by a signal gets a line even when all went well.
    if (signal != 0)
        return L"ended by " + SignalName(signal) + L"; " + text;
    // Without a signal only a failed write is told; the two texts for a successful one serve the
    // signal line alone.
    return written ? std::wstring() : text;
}

void TellUser(const std::wstring& line)
{
    // Converted once to the local encoding; the log and standard error both read from this array.
    const QByteArray text = QString::fromStdWString(line).toLocal8Bit();
    QOR_LOG(text.constData());
    // The line is an argument and not the format, so a percent sign in a path is printed as it is.
    std::fprintf(stderr, "qor: %s\n", text.constData());
    std::fflush(stderr);
}
