/*
 * Checks how interface texts are looked up, by switching the language and comparing what the
 * lookup functions and a loaded page return. The fixture gives a test its own language, whose
 * table file is written first and then taken up by UpdateLanguage. The current language and the
 * text links are shared by the whole process, so they are put back at the end. One test needs no
 * table: it scans the program's sources for key phrases and looks each one up.
 */
#include "PanelTestPages.h"
#include "TestApplication.h"

#include "runtime/AppFolders.h"
#include "runtime/DialogServices.h"
#include "ui/StringTables.h"
#include "ui/TextLinks.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A language of the tests' own, its table beside the test program (the
// second place tables are looked for).
class StringTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTestApplication(); }
    // English is selected again before the table file goes, so a later test in the same process
    // does not start in a language whose table is gone.
    void TearDown() override
    {
        UpdateLanguage(L"English");
        QFile::remove(TablePath());
    }
    // One language per test: ctest runs the tests of this program side by side, and a table one test
    // removes must not be another's.
    static std::wstring Language()
    {
        return L"Testland" + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                 .toStdWString();
    }
    // The language name is the first part of the file name: language "TestlandX" has its table in
    // "TestlandXStrings.txt".
    static QString TablePath()
    {
        return QString::fromStdWString(GetProcessDir() + Language()) + QStringLiteral("Strings.txt");
    }
    // Opening with WriteOnly empties an existing file, so a second call replaces the table.
    // Without the Text flag the bytes go out unchanged, which keeps the "\r\n" of a test line
    // intact. A failed ASSERT here leaves only this function; the calling test goes on.
    static void WriteTable(const QByteArray& text)
    {
        QFile file(TablePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(StringTablesTest, LanguageTableFallsBackToEnglishThenToNothing)
{
    EXPECT_EQ(GetText(L"Save As"), L"Save As");
    // An unknown key gives an empty text, not the key itself; the source scan below depends on
    // this to notice a missing entry.
    EXPECT_EQ(GetText(L"No such key anywhere"), L"");

    WriteTable("; comment\n"
               "Save As=Speichern unter\r\n"
               "Save As=second one\n"
               "   Spaced = text \n"
               "no equals sign\n"
               "Escapes=a\\nb\\\\c\\tz\\\n");
    UpdateLanguage(Language());
    EXPECT_EQ(GetText(L"Save As"), L"Speichern unter") << "the first of a key counts";
    EXPECT_EQ(GetText(L"Export"), L"Export") << "only in English";
    // Blanks before a key are dropped, but the one before the equals sign belongs to it: "
    // Spaced = text " is stored as key "Spaced " with the value " text ".
    EXPECT_EQ(GetText(L"Spaced"), L"");
    EXPECT_EQ(GetText(L"Spaced "), L" text ");
    EXPECT_EQ(GetText(L"Escapes"), L"a\\nb\\\\c\\tz\\");
    EXPECT_EQ(GetFormattableText(L"Escapes"), L"a\nb\\c\tz");
    InitWebKit();
    EXPECT_EQ(GetDialogText(L"Save As"), L"Speichern unter") << "native dialogs take the same texts";

    std::list<std::wstring> languages;
    GetAvailableLanguages(languages);
    EXPECT_NE(std::find(languages.begin(), languages.end(), L"English"), languages.end());
    EXPECT_NE(std::find(languages.begin(), languages.end(), Language()), languages.end());
    EXPECT_TRUE(std::is_sorted(languages.begin(), languages.end()));

    // An empty table: every key is the English one.
    WriteTable("");
    // The language name is the same as before, so this passes only if UpdateLanguage reads the
    // file again.
    UpdateLanguage(Language());
    EXPECT_EQ(GetText(L"Save As"), L"Save As");
    UpdateLanguage(L"english");
    EXPECT_EQ(GetText(L"Save As"), L"Save As");
}

// Every key phrase the code looks up has an English text.
TEST_F(StringTablesTest, EveryKeyInTheSourcesHasAnEnglishText)
{
    // Finds only calls with a wide literal directly after the parenthesis; a key passed in a
    // variable is not seen. GetText(L"Save As") gives the capture "Save As".
    static const QRegularExpression c_Lookup(
        QStringLiteral("\\b(?:GetDialogText|ShowMessageBox|GetText|GetFormattableText)\\(L\"([^\"]+)\""));
    int keys = 0;
    QDirIterator files(QStringLiteral(QOR_TESTDATA_DIR "/../../qor_lib"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
    {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = c_Lookup.globalMatch(source); match.hasNext();)
        {
            const QString key = match.next().captured(1);
            ++keys;
            EXPECT_FALSE(GetText(key.toStdWString()).empty()) << key.toStdString() << " in " << file.fileName().toStdString();
        }
    }
    // With a wrong source path the loop would not run at all and the test would pass without
    // checking anything.
    EXPECT_GT(keys, 10) << "the sources were found";
}

// Lets the hook below reach the dialog without a capture. It points to a local of the next test,
// so it is valid only while that test runs.
QWidget* s_Dialog = nullptr;

// A shown page follows a language switch: its texts and its dialog's title.
TEST_F(StringTablesTest, PagesFollowTheLanguage)
{
    InitWebKit();
    ScriptErrorsFail errors;
    QWidget dialog;
    s_Dialog = &dialog;
    // Set before the page loads, because the title is already expected on the dialog right after
    // loading.
    GetTextLinks().getDialogWindow = [](WebKitControl&) { return s_Dialog; };
    WriteTable("Save As=<b>Speichern</b> unter\nExport=Exportieren\n");
    WriteAppDataPage("texts.htm", "<html><body><qor:Title textid='Export'></qor:Title>"
                                  "<qor:Text id='t' textid='Save As'>placeholder</qor:Text>"
                                  "<qor:Text id='plain'>stays</qor:Text></body></html>");
    std::unique_ptr<UIPanel> panel(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 200)));
    LoadAndWait(*panel, L"qor://appdata/texts.htm");
    QWebFrame* frame = panel->page()->mainFrame();
    // Finds the element anew at each call and returns its markup, so the <b> of a table text shows
    // up in the comparison.
    const auto html = [frame](const char* id)
    { return frame->findFirstElement(QStringLiteral("#") + QLatin1String(id)).toInnerXml(); };
    EXPECT_EQ(html("t"), QStringLiteral("Save As"));
    EXPECT_EQ(html("plain"), QStringLiteral("stays"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export"));

    UpdateLanguage(Language());
    EXPECT_EQ(html("t"), QStringLiteral("<b>Speichern</b> unter")) << "table texts may carry HTML";
    EXPECT_EQ(html("plain"), QStringLiteral("stays"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Exportieren"));

    // A new key shows at once; a removed element is no longer refreshed.
    frame->evaluateJavaScript(QStringLiteral("document.getElementById('t').setAttribute('textid', 'Export')"));
    QTest::qWait(20);
    EXPECT_EQ(html("t"), QStringLiteral("Exportieren"));
    // The script variable keeps the removed element alive, so its content can still be read after
    // the next language switch. It must stay "Exportieren" while the dialog's title, still in the
    // page, turns back to "Export".
    frame->evaluateJavaScript(QStringLiteral("window.kept = document.getElementById('t'); kept.remove()"));
    QTest::qWait(20);
    UpdateLanguage(L"English");
    EXPECT_EQ(frame->evaluateJavaScript(QStringLiteral("kept.innerHTML")).toString(), QStringLiteral("Exportieren"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export"));
    // The links outlive the test; left in place, the hook would hand out a dialog that no longer
    // exists.
    GetTextLinks() = TextLinks();
}

} // namespace
