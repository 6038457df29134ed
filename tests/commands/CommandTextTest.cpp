#include "commands/CommandFiles.h"
#include "commands/CommandInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

TEST(CommandTextTest, ArgumentTextBecomesOptionsAndParameters)
{
    struct Case
    {
        std::wstring text;
        Pairs parameters;
        std::map<std::wstring, std::wstring, CaseInsensitiveLess> options;
    };
    const Case cases[] = {
        {L"radius=2", {{L"radius", L"2"}}, {{L"radius", L"2"}}},
        {L"radius=2 \"label=a b\"", {{L"radius", L"2"}, {L"label", L"a b"}}, {{L"radius", L"2"}, {L"label", L"a b"}}},
        {L"a = b", {{L"a", L""}, {L"b", L""}}, {{L"a", L""}, {L"b", L""}}},
        {L"k=1 K=2", {{L"k", L"1"}, {L"K", L"2"}}, {{L"k", L"2"}}},
        {L"say=\\\"hi\\\" path=c:\\x", {{L"say", L"\"hi\""}, {L"path", L"c:\\x"}}, {{L"say", L"\"hi\""}, {L"path", L"c:\\x"}}},
        {L"flag", {{L"flag", L""}}, {{L"flag", L""}}},
    };
    for (const Case& c : cases)
    {
        const CommandInfo info(L"Cmd " + c.text, L"Cmd", c.text, L"", L"", L"");
        EXPECT_EQ(info.parameters, c.parameters) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(info.options, c.options) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(CommandTextTest, ConfigLineCountsOnlyOnTheFirstLine)
{
    bool norepeat = false, noautolaunch = false;
    ParseCommandConfigLine(L"// config: NoRepeat\nvar x;", norepeat, noautolaunch);
    EXPECT_TRUE(norepeat);
    EXPECT_FALSE(noautolaunch);

    norepeat = noautolaunch = false;
    ParseCommandConfigLine(L"var x;\n// config: norepeat noautolaunch", norepeat, noautolaunch);
    EXPECT_FALSE(norepeat);
    EXPECT_FALSE(noautolaunch);

    ParseCommandConfigLine(L"/* a */ // config:\tNOAUTOLAUNCH other\r\n", norepeat, noautolaunch);
    EXPECT_TRUE(noautolaunch);
}

TEST(CommandFilesTest, LookupIgnoresCaseAndNeverLeavesTheFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkdir("commands");
    const QString folder = root.path() + "/commands/";
    QFile box(folder + "Box.js");
    ASSERT_TRUE(box.open(QIODevice::WriteOnly));
    box.close();
    QFile outside(root.path() + "/Evil.js");
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    ASSERT_TRUE(QFile::link(root.path() + "/Evil.js", folder + "Link.js"));

    const std::wstring dir = folder.toStdWString();
    EXPECT_EQ(FindFileInFolder(dir, L"box.JS"), (folder + "Box.js").toStdWString());
    EXPECT_EQ(FindFileInFolder(dir, L"Box.js"), (folder + "Box.js").toStdWString());
    EXPECT_EQ(FindFileInFolder(dir, L"../Evil.js"), L"");
    EXPECT_EQ(FindFileInFolder(dir, (root.path() + "/Evil.js").toStdWString()), L"");
    EXPECT_EQ(FindFileInFolder(dir, L"link.js"), L"");
    EXPECT_EQ(FindFileInFolder(dir, L".."), L"");
    EXPECT_EQ(FindFileInFolder(dir, L"Missing.js"), L"");
}
} // namespace

#include "commands/CommandSets.h"

namespace
{
TEST(CommandSetFileTest, CommandElementsInOrder)
{
    QTemporaryDir dir;
    auto write = [&dir](const char* name, const char* text)
    {
        QFile file(dir.path() + "/" + name);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return (dir.path() + "/" + name).toStdWString();
    };
    std::vector<std::wstring> commands;
    ASSERT_TRUE(ReadCommandSetFile(
        write("Set.xml", "<set><Command>Circle</Command><note>x</note><command></command>"
                         "<COMMAND>Circle radius=2</COMMAND></set>"),
        commands));
    EXPECT_EQ(commands, (std::vector<std::wstring>{L"Circle", L"Circle radius=2"}));
    commands.clear();
    EXPECT_FALSE(ReadCommandSetFile(write("Bad.xml", "<set><command>A</set>"), commands));
    EXPECT_FALSE(ReadCommandSetFile(dir.path().toStdWString() + L"/Missing.xml", commands));
    EXPECT_TRUE(commands.empty());
}
} // namespace
