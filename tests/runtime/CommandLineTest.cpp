/*
 * Feeds argument lists to ReadCommandLine and checks which settings files, model, startup script
 * and window switch it finds. Arguments are sorted by extension or switch name, without regard to
 * case. Settings files add up in order, whereas a later model or script takes the place of an
 * earlier one. The last test checks the parallel list that records, for each argument, its kind
 * and whether a later one replaced it.
 */
#include "runtime/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
// Puts the program path in front, since the first argument is not read as a request. The list is a
// copy, so a test that looks at the stripped arguments calls ReadCommandLine itself.
CommandLineRequest Read(std::vector<std::wstring> args)
{
    args.insert(args.begin(), L"/opt/qor/qor");
    return ReadCommandLine(args);
}
} // namespace

TEST(CommandLine, NoArgumentsAskForNothing)
{
    const CommandLineRequest request = Read({});
    EXPECT_TRUE(request.settingsFiles.empty());
    EXPECT_TRUE(request.fileToOpen.empty());
    EXPECT_TRUE(request.startupScript.empty());
    EXPECT_FALSE(request.showWindow);
}

TEST(CommandLine, SurroundingQuotesAreStrippedInPlace)
{
    std::vector<std::wstring> args = {L"/opt/qor/qor", L"\"model.3dm\"", L"\"\"", L"\"a\"", L"\"x.js"};
    const CommandLineRequest request = ReadCommandLine(args);
    EXPECT_EQ(L"model.3dm", request.fileToOpen);
    // The caller's own list is changed: a quoted "a" becomes a, while the program path is left as
    // it was.
    EXPECT_EQ((std::vector<std::wstring>{L"/opt/qor/qor", L"model.3dm", L"\"\"", L"a", L"\"x.js"}), args)
        << "a lone pair of quotes and an unbalanced quote stay";
    // The unbalanced quote does not hide the extension, so the argument still counts as a script.
    EXPECT_EQ(L"\"x.js", request.startupScript);
}

TEST(CommandLine, SettingsFilesNeedANameBeforeTheExtension)
{
    struct Case
    {
        const wchar_t* arg;
        bool isSettings;
    };
    const Case cases[] = {
        {L"a.ini", true}, {L"SETTINGS.INI", true}, {L".ini", false}, {L"ini", false}, {L"a.ini.bak", false}};
    // For names that are no settings file, the list must differ from one holding just that
    // argument.
    for (const Case& c : cases)
        EXPECT_EQ(c.isSettings, Read({c.arg}).settingsFiles == std::vector<std::wstring>{c.arg}) << c.arg;

    EXPECT_EQ((std::vector<std::wstring>{L"first.ini", L"second.ini"}),
              Read({L"first.ini", L"second.ini"}).settingsFiles)
        << "each is read in turn, the last stays";
}

TEST(CommandLine, LaterArgumentsOfAKindReplaceEarlierOnes)
{
    // The two models compete for one place although their extensions differ, and the empty
    // argument between them clears nothing.
    const CommandLineRequest request = Read({L"one.3dm", L"first.js", L"two.igs", L"", L"second.JS"});
    EXPECT_EQ(L"two.igs", request.fileToOpen);
    EXPECT_EQ(L"second.JS", request.startupScript);
}

TEST(CommandLine, OnlyOpenableFilesAndRealScriptsCount)
{
    // The mesh file comes after the model, so it would have replaced it if it counted as openable.
    const CommandLineRequest request = Read({L"model.3dm", L"export.stl", L".js", L"notes.txt"});
    EXPECT_EQ(L"model.3dm", request.fileToOpen) << "a mesh type is not opened";
    EXPECT_TRUE(request.startupScript.empty()) << "\".js\" alone is no script";
}

TEST(CommandLine, ShowWindowSwitch)
{
    // One dash or a slash is accepted and the rest must match in full, so a double dash or an
    // extra letter fails.
    for (const wchar_t* arg : {L"-showwindow", L"-SHOWWINDOW", L"/ShowWindow"})
        EXPECT_TRUE(Read({arg}).showWindow) << arg;
    for (const wchar_t* arg : {L"--showwindow", L"showwindow", L"-showwindows"})
        EXPECT_FALSE(Read({arg}).showWindow) << arg;
}

TEST(CommandLine, ScriptExtension)
{
    EXPECT_TRUE(HasScriptFileExtension(L"a.js"));
    EXPECT_TRUE(HasScriptFileExtension(L"Start.JS"));
    EXPECT_FALSE(HasScriptFileExtension(L".js"));
    EXPECT_FALSE(HasScriptFileExtension(L"a.jsx"));
}

TEST(CommandLine, EveryArgumentIsListedWithWhatItWasTakenFor)
{
    using Kind = CommandLineArgumentKind;
    const CommandLineRequest request = Read({L"a.3dm", L"\"b.ini\"", L"", L"s.js", L"-showwindow",
                                             L"mesh.stl", L"--bogus", L"c.igs", L"t.ini", L"/SHOWWINDOW"});
    const struct
    {
        const wchar_t* text;
        Kind kind;
        // True for an argument that a later one of its kind overrides: c.igs replaces a.3dm, but
        // t.ini does not replace b.ini because both are read.
        bool replaced;
    } expected[] = {
        {L"a.3dm", Kind::FileToOpen, true},
        {L"b.ini", Kind::SettingsFile, false},
        {L"", Kind::Empty, false},
        {L"s.js", Kind::StartupScript, false},
        {L"-showwindow", Kind::ShowWindow, true},
        {L"mesh.stl", Kind::ExportOnlyFile, false},
        {L"--bogus", Kind::NotUnderstood, false},
        {L"c.igs", Kind::FileToOpen, false},
        {L"t.ini", Kind::SettingsFile, false},
        {L"/SHOWWINDOW", Kind::ShowWindow, false},
    };
    // Stops the test on a mismatch, as the loop indexes both lists with the same counter.
    ASSERT_EQ(std::size(expected), request.arguments.size());
    for (size_t i = 0; i < request.arguments.size(); ++i)
    {
        EXPECT_EQ(expected[i].text, request.arguments[i].text) << i;
        EXPECT_EQ(expected[i].kind, request.arguments[i].kind) << i;
        EXPECT_EQ(expected[i].replaced, request.arguments[i].replaced) << i;
    }
}
