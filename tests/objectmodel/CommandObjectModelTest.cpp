// qor.command from scripts run through the command manager: factories by name and the argument errors,
// the non-repeating list, the options kept in memory and in the settings file (whose own keys a script
// cannot overwrite), and the facts about the running command.

#include "ScriptDocumentTest.h"
#include "objectmodel/CommandObjectModel.h"
#include "objectmodel/ObjectModel.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace
{
class CommandObjectModelTest : public ScriptDocumentTest
{
protected:
    static std::wstring Saved(const std::wstring& key) { return ScriptDocumentTest::Saved(L"Commands", key); }
};

TEST_F(CommandObjectModelTest, FactoriesByNameAndTheArgumentErrors)
{
    EXPECT_EQ(Run(L"return qor.command.createFactory('line') !== null;"), L"true");
    EXPECT_EQ(Run(L"var a = qor.command.createFactory('line'), b = qor.command.createFactory('LINE');"
                  L"return a !== b && typeof b.setInput === typeof a.setInput;"),
              L"true");
    struct Case
    {
        const wchar_t* call;
        const wchar_t* thrown;
    };
    const Case cases[] = {
        {L"qor.command.createFactory()", L"Required function argument 1 (string) missing."},
        {L"qor.command.createFactory('')", L"Invalid function argument 1"},
        {L"qor.command.createFactory('nosuchfactory')", L"Invalid function argument 1"},
        {L"qor.command.execCommand()", L"Required function argument 1 (string) missing."},
        {L"qor.command.setOption('a')", L"Required function argument 2 (variant) missing."},
        {L"qor.command.setCommandSpecificUndo()", L"Required function argument 1 (boolean) missing."},
        {L"qor.command.getOption('never set')", L"Operation failed"},
        {L"qor.command.getOption('never set', true)", L"Operation failed"},
    };
    for (const Case& c : cases)
        EXPECT_NE(Run(std::wstring(c.call) + L";").find(c.thrown), std::wstring::npos)
            << QString::fromWCharArray(c.call).toStdString() << " gave "
            << QString::fromStdWString(Run(std::wstring(c.call) + L";")).toStdString();
    // Nothing runs: the facts of the running command are empty.
    EXPECT_EQ(Run(L"return '[' + qor.command.currentCommandName + '|' + qor.command.getCommandLineParams() + ']';"),
              L"[|]");
    EXPECT_EQ(Run(L"qor.command.execCommand(''); qor.command.cancel(); qor.command.repeatLastCommand(); return 1;"),
              L"1");
}

TEST_F(CommandObjectModelTest, NonRepeatingListKeepsItsTextAndParsesMixedSeparatorsAndCase)
{
    const std::wstring text = L"Delete, UNDO;;redo  Fillet";
    EXPECT_EQ(Run(L"qor.command.nonRepeatingCommands = 'Delete, UNDO;;redo  Fillet';"
                  L"return qor.command.nonRepeatingCommands;"),
              text);
    const CommandObjectModel* command = GetObjectModel()->GetCommandObjectModel();
    for (const wchar_t* name : {L"delete", L"undo", L"REDO", L"fillet"})
        EXPECT_TRUE(command->IsNonRepeating(name)) << QString::fromWCharArray(name).toStdString();
    EXPECT_FALSE(command->IsNonRepeating(L"line"));
    EXPECT_FALSE(command->IsNonRepeating(L""));
    // The command manager picks the command to repeat by the same list.
    EXPECT_TRUE(IsNonRepeatingCommandName(L"FILLET"));
    GetObjectModel()->SaveSettings();
    EXPECT_EQ(Saved(L"NonRepeatingCommands"), text);
    EXPECT_EQ(Saved(L"DoNotRepeatShortcutKeys"), L"n");
}

TEST_F(CommandObjectModelTest, OptionsInMemoryAndInTheSettingsFileAreSeparateStores)
{
    EXPECT_EQ(Run(L"qor.command.setOption('flag', true, true); qor.command.setOption('count', 5, true);"
                  L"var f = qor.command.getOption('flag', true), c = qor.command.getOption('count', true);"
                  L"return typeof f + ':' + f + ',' + typeof c + ':' + c;"),
              L"boolean:true,string:5");
    EXPECT_EQ(Saved(L"flag"), L"y");
    EXPECT_EQ(Saved(L"count"), L"5");
    Settings.SetString(L"Commands", L"one", L"1");
    EXPECT_EQ(Run(L"var v = qor.command.getOption('one', true); return typeof v + ':' + v;"), L"boolean:true");

    // A value kept in memory keeps its kind and is not in the file, and the other way round.
    EXPECT_EQ(Run(L"qor.command.setOption('mem', 2.5); var v = qor.command.getOption('mem'); return typeof v + ':' + v;"),
              L"number:2.5");
    EXPECT_NE(Run(L"return qor.command.getOption('mem', true);").find(L"Operation failed"), std::wstring::npos);
    EXPECT_NE(Run(L"return qor.command.getOption('count');").find(L"Operation failed"), std::wstring::npos);
}

TEST_F(CommandObjectModelTest, OptionKeysCannotBreakOrOverwriteTheCommandsSection)
{
    // "=" and a line break stay inside the key: it reads back as itself and adds no other key.
    EXPECT_EQ(Run(L"qor.command.setOption('a=b\\nNonRepeatingCommands', 'x', true);"
                  L"return qor.command.getOption('a=b\\nNonRepeatingCommands', true);"),
              L"x");
    // Also once written to the file and read again.
    ASSERT_TRUE(Settings.WriteIniFile());
    Settings.SetIniFile(IniPath());
    std::vector<std::pair<std::wstring, std::wstring>> keys;
    Settings.GetSection(L"Commands", keys);
    const auto key = std::find_if(keys.begin(), keys.end(),
                                  [](const auto& pair) { return pair.first == L"a=b\nNonRepeatingCommands"; });
    ASSERT_NE(key, keys.end());
    EXPECT_EQ(key->second, L"x");
    EXPECT_EQ(Saved(L"NonRepeatingCommands"), L"<absent>");
    EXPECT_EQ(Saved(L"a"), L"<absent>");

    // The section's own keys are not options.
    for (const wchar_t* key : {L"NonRepeatingCommands", L"donotrepeatshortcutkeys"})
        EXPECT_NE(Run(std::wstring(L"qor.command.setOption('") + key + L"', 'fillet', true);")
                      .find(L"Invalid function argument 1"),
                  std::wstring::npos);
    EXPECT_EQ(Saved(L"NonRepeatingCommands"), L"<absent>");
    EXPECT_FALSE(IsNonRepeatingCommandName(L"fillet"));
}
} // namespace
