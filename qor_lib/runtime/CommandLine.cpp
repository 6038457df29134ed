/*
 * Turns the program's arguments into a request for the start-up: settings files to read, a
 * document to open, a script to run and when to run it. Arguments are first decoded to wide
 * strings, then each one is classified by its ending or exact text, the first matching rule
 * deciding. Each argument is also recorded with its kind and whether a later one displaced it.
 */
#include "runtime/CommandLine.h"

#include "runtime/FileTypes.h"
#include "runtime/FileUtils.h"

#include <cwctype>

namespace
{
bool EndsWithIgnoringCase(const std::wstring& text, const std::wstring& suffix)
{
    // Without this test the unsigned subtraction below would wrap around for a short text.
    if (text.size() < suffix.size())
        return false;
    const size_t offset = text.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::towlower(text[offset + i]) != std::towlower(suffix[i]))
            return false;
    return true;
}

bool EqualsIgnoringCase(const std::wstring& text, const std::wstring& other)
{
    // With equal lengths the suffix starts at offset 0, so the suffix test compares the whole
    // text.
    return text.size() == other.size() && EndsWithIgnoringCase(text, other);
}
} // namespace

void GetCommandLineArgs(std::vector<std::wstring>& list, int argc, char** argv)
{
    list.resize(size_t(argc));
    for (int i = 0; i < argc; ++i)
        list[size_t(i)] = FileNameA2W(argv[i]);
}

bool HasScriptFileExtension(const std::wstring& path)
{
    // The length test rules out a bare ".js" with no name before it.
    return path.size() > 3 && EndsWithIgnoringCase(path, L".js");
}

CommandLineRequest ReadCommandLine(std::vector<std::wstring>& args)
{
    CommandLineRequest request;
    // Element 0 is the program path and is skipped.
    for (size_t i = 1; i < args.size(); ++i)
    {
        // A reference, so stripping the quotes also changes the caller's list.
        std::wstring& arg = args[i];
        CommandLineArgumentKind kind = CommandLineArgumentKind::NotUnderstood;
        if (arg.empty())
        {
            request.arguments.push_back({arg, CommandLineArgumentKind::Empty});
            continue;
        }
        // Three characters at least, so a lone pair of quotes is not reduced to an empty text.
        if (arg.size() >= 3 && arg.front() == L'"' && arg.back() == L'"')
            arg = arg.substr(1, arg.size() - 2);

        if (arg.size() >= 5 && EndsWithIgnoringCase(arg, L".ini"))
        {
            request.settingsFiles.push_back(arg);
            kind = CommandLineArgumentKind::SettingsFile;
        }
        else if (GetGeometryFileType(arg) != 0 && IsOpenableFileType(arg))
        {
            request.fileToOpen = arg;
            kind = CommandLineArgumentKind::FileToOpen;
        }
        else if (HasScriptFileExtension(arg))
        {
            request.startupScript = arg;
            kind = CommandLineArgumentKind::StartupScript;
        }
        else if (EqualsIgnoringCase(arg, L"/showwindow") || EqualsIgnoringCase(arg, L"-showwindow"))
        {
            request.showWindow = true;
            kind = CommandLineArgumentKind::ShowWindow;
        }
        else if (GetGeometryFileType(arg) != 0)
        {
            // Reached only by geometry types that the openable test above turned down.
            kind = CommandLineArgumentKind::ExportOnlyFile;
        }
        // Runs before the new entry is appended, so the argument does not mark itself as replaced.
        if (kind == CommandLineArgumentKind::FileToOpen || kind == CommandLineArgumentKind::StartupScript ||
            kind == CommandLineArgumentKind::ShowWindow)
            for (CommandLineArgument& earlier : request.arguments)
                if (earlier.kind == kind)
                    earlier.replaced = true;
        request.arguments.push_back({arg, kind});
    }
    return request;
}
