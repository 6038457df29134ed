#include "commands/CommandManager.h"
#include "commands/CommandUILink.h"
#include "commands/KeyboardInput.h"
#include "commands/ShortcutKeys.h"
#include "commands/WaitableObjectManager.h"

#include "CommandsFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <Qt>

#include <gtest/gtest.h>

namespace
{
TEST(ShortcutKeysTest, ChordTextNormalises)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"ctrl+shift+c", L"Ctrl+Shift+C"}, {L"Shift+Ctrl+C", L"Ctrl+Shift+C"}, {L"CTRL+SHIFT+c", L"Ctrl+Shift+C"},
        {L"Ctrl+Foo", L"Ctrl+F"},           {L"cmd+shift+z", L"Shift+Cmd+Z"},   {L"f12", L"F12"},
        {L"numpad+", L"Numpad+"},           {L"alt+uparrow", L"Alt+UpArrow"},   {L"Ctrl+", L"Ctrl+"},
    };
    for (const auto& [text, normal] : cases)
        EXPECT_EQ(NormalizeShortcut(text), normal) << std::string(text.begin(), text.end());

    int32_t key = 0;
    ShortcutModifiers m;
    EXPECT_FALSE(StringToShortcut(L"Ctrl+", key, m));
    EXPECT_FALSE(StringToShortcut(L"", key, m));
    ASSERT_TRUE(StringToShortcut(L"numpad+", key, m));
    EXPECT_EQ(key, c_KeypadKeyFlag + '+');
    EXPECT_EQ(ShortcutToString(c_KeypadKeyFlag + '5', {.ctrl = true}), L"Ctrl+Numpad5");
    EXPECT_EQ(ShortcutToString(Qt::Key_Escape, {.ctrl = true}), L"");
    EXPECT_EQ(KeyToChar(Qt::Key_Enter), 13);
}

TEST(ShortcutKeysTest, TableComesFromTheSettingsWithDefaultsAdded)
{
    QTemporaryDir dir;
    Settings.SetIniFile((dir.path() + "/qor.ini").toStdWString());
    InitializeKeyboardInput();
    // An empty section: the 25 defaults.
    EXPECT_EQ(GetShortcuts().size(), 25u);
    EXPECT_EQ(GetShortcuts()[L"shift+cmd+c"], L"CopyClipboardWithOrigin");

    Settings.SetString(L"Shortcut Keys Mac", L"ctrl+z", L"MyUndo");
    InitializeKeyboardInput();
    EXPECT_EQ(GetShortcuts()[L"Ctrl+Z"], L"MyUndo");
    RestoreDefaultShortcuts();
    EXPECT_EQ(GetShortcuts()[L"Ctrl+Z"], L"script:qor.command.undo();");
}

// The defaults row for row, and each chord as the keys make it (parsed, then printed as a press prints it)
// finds its row: the second table's "Shift+Cmd+C" is kept as written and still matches.
TEST(ShortcutKeysTest, DefaultsAreBothTablesAndEachChordPressedFindsItsCommand)
{
    const ShortcutTable defaults = {
        {L"F1", L"script:qor.launchHelp();"},
        {L"Ctrl+A", L"script:qor.geometryDatabase.selectAll();"},
        {L"Ctrl+C", L"CopyClipboard"},
        {L"Ctrl+Shift+C", L"CopyClipboardWithOrigin"},
        {L"Ctrl+N", L"New"},
        {L"Ctrl+O", L"Open"},
        {L"Ctrl+S", L"Save"},
        {L"Ctrl+V", L"Paste"},
        {L"Ctrl+Shift+V", L"PastePart"},
        {L"Ctrl+X", L"Cut"},
        {L"Ctrl+Y", L"script:qor.command.redo();"},
        {L"Ctrl+Z", L"script:qor.command.undo();"},
        {L"Delete", L"Delete"},
        {L"Cmd+A", L"script:qor.geometryDatabase.selectAll();"},
        {L"Cmd+C", L"CopyClipboard"},
        {L"Shift+Cmd+C", L"CopyClipboardWithOrigin"},
        {L"Cmd+N", L"New"},
        {L"Cmd+O", L"Open"},
        {L"Cmd+S", L"Save"},
        {L"Cmd+V", L"Paste"},
        {L"Shift+Cmd+V", L"PastePart"},
        {L"Cmd+X", L"Cut"},
        {L"Shift+Cmd+Z", L"script:qor.command.redo();"},
        {L"Cmd+Z", L"script:qor.command.undo();"},
        {L"Backspace", L"Delete"},
    };
    QTemporaryDir dir;
    Settings.SetIniFile((dir.path() + "/qor.ini").toStdWString());
    InitializeKeyboardInput();
    EXPECT_EQ(GetShortcuts(), defaults);
    for (const auto& [chord, command] : defaults)
    {
        int32_t key = 0;
        ShortcutModifiers modifiers;
        ASSERT_TRUE(StringToShortcut(chord, key, modifiers)) << std::string(chord.begin(), chord.end());
        const auto found = GetShortcuts().find(ShortcutToString(key, modifiers));
        ASSERT_NE(found, GetShortcuts().end()) << std::string(chord.begin(), chord.end());
        EXPECT_EQ(found->second, command);
    }
}

TEST(ShortcutKeysTest, OldSectionIsReadAndSavedIntoANewSectionAfterIt)
{
    SettingsManager& s = Settings;
    QTemporaryDir dir;
    const std::wstring path = (dir.path() + "/qor.ini").toStdWString();
    QFile file(QString::fromStdWString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Shortcut Keys]\nalt+q=Quit\n[Other]\na=1\n");
    file.close();
    s.SetIniFile(path);
    InitializeKeyboardInput();
    EXPECT_EQ(GetShortcuts()[L"Alt+Q"], L"Quit");
    SaveShortcuts();
    ASSERT_TRUE(s.WriteIniFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_LT(text.indexOf("[Shortcut Keys]"), text.indexOf("[Shortcut Keys Mac]"));
    EXPECT_LT(text.indexOf("[Shortcut Keys Mac]"), text.indexOf("[Other]"));
    EXPECT_TRUE(text.contains("Alt+Q=Quit"));
}

class ShortcutRunTest : public CommandsTest
{
protected:
    ShortcutRunTest()
    {
        CreateCommandManager();
        GetShortcuts().clear();
        GetCommandUILink().isWebTextEditingActive = [](bool& wantsEnter)
        {
            wantsEnter = false;
            return s_Editing;
        };
    }
    ~ShortcutRunTest() override
    {
        DestroyCommandManager();
        ClearCommandSpecificShortcuts();
    }
    static inline bool s_Editing = false;
};

TEST_F(ShortcutRunTest, TextFieldKeepsClipboardKeysButNotOtherChords)
{
    GetShortcuts()[L"Cmd+C"] = L"script:1";
    GetShortcuts()[L"Shift+Cmd+C"] = L"script:2";
    s_Editing = true;
    bool handled = false;
    ProcessShortcut('C', {.cmd = true}, handled);
    EXPECT_FALSE(handled);
    ProcessShortcut('C', {.shift = true, .cmd = true}, handled);
    EXPECT_TRUE(handled);
    s_Editing = false;
    handled = false;
    ProcessShortcut('C', {.cmd = true}, handled);
    EXPECT_TRUE(handled);
    handled = false;
    ProcessShortcut(Qt::Key_Shift, {.shift = true}, handled);
    EXPECT_FALSE(handled);
}

TEST_F(ShortcutRunTest, CommandSpecificShortcutArrivesAsItsUIEvent)
{
    static bool sawEvent = false;
    static CommandInfo command(L"Cmd", L"Cmd", L"", L"", L"", L"",
                               []
                               {
                                   AddCommandSpecificShortcut(L"shift+f");
                                   bool handled = false;
                                   ProcessShortcut('F', {.shift = true}, handled);
                                   const auto& queue = GetWaitableObjectManager().GetQueuedEvents();
                                   sawEvent = handled && !queue.empty() && queue.back().name == L"shift+f";
                               });
    GetCommandManager()->BeginLaunchCommand(&command, false);
    GetCommandManager()->ProcessCommandActions();
    EXPECT_TRUE(sawEvent);
    // Forgotten at the end of the command.
    bool handled = false;
    ProcessShortcut('F', {.shift = true}, handled);
    EXPECT_FALSE(handled);
}
} // namespace
