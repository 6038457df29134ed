// The root object "qor" from command scripts: its children by any letter case, the version, the log in
// UTF-8, the clipboard, lists, the command line, the diagnostic hooks, and help and the licence opened
// as file URLs that keep their anchor whatever the documentation folder's path holds.

#include "objectmodel/ObjectModel.h"
#include "ScriptDocumentTest.h"
#include "objectmodel/HelpPages.h"
#include "runtime/AppFolders.h"
#include "runtime/LastDialogFolder.h"
#include "runtime/Log.h"
#include "runtime/Startup.h"
#include "script/MethodArgs.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QString>

namespace
{
class RootObjectTest : public ScriptDocumentTest
{
protected:
    void SetUp() override
    {
        ScriptDocumentTest::SetUp();
        SetLocalPageOpener([this](const QUrl& url) { m_Opened << url; });
    }
    void TearDown() override
    {
        SetLocalPageOpener(nullptr);
        ScriptDocumentTest::TearDown();
    }
    QList<QUrl> m_Opened;
};

TEST_F(RootObjectTest, ChildrenByAnyLetterCaseAndTheVersion)
{
    // One native object under the declared, lower-case, upper-case and first-letter-flipped spellings.
    EXPECT_EQ(Run(L"qor.Selection.windowSelectMode = 'Contained'; var a = qor.selection.windowSelectMode; "
                  L"qor.SELECTION.windowSelectMode = 'Combo'; return a + '|' + qor.selection.windowSelectMode + "
                  L"'|' + typeof qor.VectorMath.distance + '|' + typeof qor.FILESYSTEM.getFiles;"),
              L"Contained|Combo|function|function");
    for (const wchar_t* child : {L"ui", L"command", L"view", L"selection", L"geometryDatabase", L"filesystem",
                                 L"vectorMath"})
        EXPECT_EQ(Run(std::wstring(L"return typeof qor.") + child + L";"), L"object")
            << QString::fromWCharArray(child).toStdString();
    EXPECT_EQ(Run(L"return qor.version + '|' + qor.majorVersionNumber + '|' + typeof qor.Version;"),
              L"4.0|4|string");
    EXPECT_EQ(GetObjectModel()->get_majorVersionNumber().GetKind(), QorVariant::KindInt32);
    // The properties are read-only.
    EXPECT_EQ(Run(L"qor.version = '5'; return qor.version;"), L"4.0");
}

TEST_F(RootObjectTest, LogClipboardListsAndTheCommandLine)
{
    const std::wstring before = Run(L"return qor.getLog();");
    EXPECT_EQ(Run(L"qor.log(''); return qor.getLog();"), before);
    EXPECT_EQ(Run(L"qor.log();"), L"threw: Required function argument 1 (string) missing.");
    // Text of any script keeps its characters through the log.
    EXPECT_EQ(Run(L"qor.log('caf\u00e9 \u6f22\u5b57\\n'); var log = qor.getLog(); "
                  L"return log.substring(log.length - 8);"),
              L"caf\u00e9 \u6f22\u5b57\n");
    EXPECT_EQ(ReadLog().substr(ReadLog().size() - 13), "caf\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97\n");
    // The diagnostic hooks answer nothing, known or not (the speed test needs the main window's viewport).
    EXPECT_EQ(Run(L"return qor.test('SPEEDtest') + '|' + qor.test('testcrash2') + '|' + qor.test();"),
              L"undefined|undefined|undefined");
    // Without an active viewport there is no map to copy.
    QGuiApplication::clipboard()->setText("untouched");
    EXPECT_EQ(Run(L"return qor.test('CopyHitTestMapToClipboard');"), L"undefined");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");

    QGuiApplication::clipboard()->setText("untouched");
    EXPECT_EQ(Run(L"qor.copyTextToClipboard('');"), L"undefined");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
    EXPECT_EQ(Run(L"qor.copyTextToClipboard('\u00e9 copied');"), L"undefined");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromWCharArray(L"\u00e9 copied"));
    EXPECT_EQ(Run(L"qor.copyTextToClipboard();"), L"threw: Required function argument 1 (string) missing.");

    EXPECT_EQ(Run(L"var a = qor.createList(), b = qor.createList(); a.add(1); return a.length + '|' + b.length;"),
              L"1|0");
    const std::vector<std::wstring> saved = g_CommandLineArgs;
    g_CommandLineArgs = {L"/opt/qor/qor", L"model one.3dm", L"-showwindow"};
    EXPECT_EQ(Run(L"var l = qor.getExecutableCommandLineArgs(); return l.length + '|' + l[0] + '|' + l[1] + '|' + l[2];"),
              L"3|/opt/qor/qor|model one.3dm|-showwindow");
    g_CommandLineArgs = saved;
    // Without a main window there is nothing to close.
    EXPECT_EQ(Run(L"return qor.exit(true);"), L"undefined");
}

TEST(HelpPages, TopicFromTheFocusedDialogThenTheRunningCommand)
{
    struct Case
    {
        const wchar_t* dialogUrl;
        const wchar_t* command;
        const wchar_t* topic;
    };
    const Case cases[] = {
        {L"qor:ui/Options.htm", L"Line", L"options"},
        {L"file:///x/MeshDialog.htm?tab=1", L"", L"meshdialog"},
        {L"ObjectPropertiesDialog.htm", L"Line", L"objectproperties"},
        // The page names count their letter case; another dialog gives way to the command.
        {L"qor:ui/options.htm", L"Line", L"line"},
        {L"qor:ui/Layers.htm", L"CurveThroughPoints", L"curvethroughpoints"},
        {L"", L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetHelpTopic(c.dialogUrl, c.command), c.topic) << QString::fromWCharArray(c.dialogUrl).toStdString();
}

TEST(HelpPages, UrlsKeepTheirPathAndAnchorAndPreferTheLanguagesPage)
{
    QTemporaryDir dir;
    const QString docs = dir.filePath("docs with blank #1 100% why?/");
    ASSERT_TRUE(QDir().mkpath(docs));
    for (const char* page : {"qor_help.htm", "qor_help_Deutsch.htm", "qor_command_reference.htm"})
        QFile(docs + page).open(QIODevice::WriteOnly);
    struct Case
    {
        const wchar_t* language;
        const wchar_t* topic;
        const char* page;
    };
    const Case cases[] = {
        {L"Deutsch", L"", "qor_help_Deutsch.htm"},
        {L"English", L"", "qor_help.htm"},
        {L"", L"", "qor_help.htm"},
        {L"Deutsch", L"options", "qor_command_reference.htm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        const QUrl url = GetHelpUrl(docs.toStdWString(), c.language, c.topic);
        // What an opener receives as text comes back as the same file and anchor.
        const QUrl opened(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
        ASSERT_TRUE(opened.isValid());
        EXPECT_EQ(opened.toLocalFile(), docs + c.page);
        EXPECT_EQ(opened.fragment(), QString::fromWCharArray(c.topic));
        EXPECT_EQ(opened.hasFragment(), *c.topic != 0);
        const QString text = url.toString(QUrl::FullyEncoded);
        EXPECT_TRUE(text.contains("%20") && text.contains("%23") && text.contains("%25") && text.contains("%3F"))
            << text.toStdString();
    }
}

TEST_F(RootObjectTest, HelpAndTheLicenceGoToTheOpener)
{
    // Help needs the documentation folder; without one nothing opens.
    EXPECT_EQ(Run(L"return qor.launchHelp();"), L"undefined");
    ASSERT_EQ(m_Opened.size(), GetDocsDir().empty() ? 0 : 1);
    if (!m_Opened.isEmpty())
        EXPECT_TRUE(m_Opened.takeFirst().toLocalFile().startsWith(QString::fromStdWString(GetDocsDir())));
    EXPECT_EQ(Run(L"return qor.showEULA();"), L"undefined");
    ASSERT_EQ(m_Opened.size(), 1);
    EXPECT_EQ(m_Opened[0].toLocalFile(), QString::fromStdWString(GetProcessDir()) + "LicenseAgreement.rtf");
    EXPECT_FALSE(m_Opened[0].hasFragment());
}
TEST_F(RootObjectTest, TheFileDialogAndStartupFoldersAreSavedWithTheOtherSettings)
{
    // Once per session, with the shortcut keys and the objects' blocks, not lost behind another writer.
    const QString working = QDir::currentPath();
    StartWith("[Settings]\nSaveWorkingDirectoryAtExit=y\n");
    const std::wstring folder = m_Dir.path().toStdWString();
    SetLastFileDialogDirectory(folder);
    Restart();
    EXPECT_EQ(Saved(L"Settings", L"StartupWorkingDirectory"), folder);
    EXPECT_EQ(Saved(L"Settings", L"LastFileDialogDirectory"), folder);
    // The next session started in that folder; the tests after this one start where they did.
    SetLastFileDialogDirectory(L"");
    QDir::setCurrent(working);
}
} // namespace
