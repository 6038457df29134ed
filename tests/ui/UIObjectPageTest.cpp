// Pages and qor.ui: a page reaches the document's ui object as qor.ui, a binding follows its font size,
// setting its language from the page switches every text element and option, and every page shown takes
// the interface font, again whenever it changes.

#include "PanelTestPages.h"
#include "TestApplication.h"

#include "objectmodel/UIObjectModel.h"
#include "runtime/AppFolders.h"
#include "runtime/DocumentComponents.h"
#include "runtime/Settings.h"
#include "script/Variant.h"
#include "ui/StringTables.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"

#include <QFile>
#include <QTest>
#include <QWebFrame>

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST(UIObjectPageTest, PagesFollowTheFontAndLanguageOfQorUI)
{
    EnsureTestApplication();
    InitWebKit();
    Settings.SetIniFile(L"");
    // This step makes the ui object that GetUIObjectModel returns; the teardown step at the end
    // takes it away again.
    ASSERT_TRUE(GetDocumentBuildStep(DocumentBuildStep::ObjectModel)(QorDocumentStartInfo()));
    UIObjectModel* ui = GetUIObjectModel();
    ASSERT_TRUE(ui);
    // The language set further down is the first part of this file's name: 'UiObjectLand' goes
    // with UiObjectLandStrings.txt beside the program.
    const QString table = QString::fromStdWString(GetProcessDir()) + QStringLiteral("UiObjectLandStrings.txt");
    {
        // The inner block closes the file, so its line is written out before a page asks for the
        // language.
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Save As=Speichern unter\n");
    }
    {
        // The panel lives in this block and is destroyed at its end, before the string table is
        // deleted and the ui object is torn down.
        ScriptErrorsFail errors;
        WriteAppDataPage("uiobject.htm", "<html><body><qor:Sample id='size' binding='value = qor.ui.fontSize'></qor:Sample>"
                                         "<qor:Text id='t' textid='Save As'></qor:Text>"
                                         "<qor:Select id='s'><qor:Option value='a' textid='Save As'>a</qor:Option></qor:Select>"
                                         "</body></html>");
        std::unique_ptr<UIPanel> panel(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 200)));
        LoadAndWait(*panel, L"qor://appdata/uiobject.htm");
        QWebFrame* frame = panel->page()->mainFrame();
        const auto evaluate = [frame](const char* script) { return frame->evaluateJavaScript(QLatin1String(script)).toString(); };

        // Bindings start once the page's elements are ready.
        EXPECT_TRUE(QTest::qWaitFor([&] { return evaluate("document.getElementById('size').value") == QStringLiteral("12"); }, 5000));
        EXPECT_EQ(evaluate("document.body.style.fontSize"), QStringLiteral("12pt"));
        // Checking the end of the list alone keeps the test independent of the font families named
        // before it.
        EXPECT_TRUE(evaluate("document.body.style.fontFamily").endsWith(QStringLiteral("sans-serif")));

        // The size is changed from C++ this time. The checks that follow don't wait, so the
        // binding and the body's style must both be up to date when PutProperty returns.
        QorVariant size(10.5);
        ui->PutProperty(L"fontSize", size);
        EXPECT_EQ(evaluate("document.getElementById('size').value"), QStringLiteral("10.5"));
        EXPECT_EQ(evaluate("document.body.style.fontSize"), QStringLiteral("10.5pt"));

        // In the starting language the element shows its text id itself.
        EXPECT_EQ(evaluate("document.getElementById('t').innerHTML"), QStringLiteral("Save As"));
        // The page sets the language and C++ reads it back, which shows that both work on one
        // object. The text element and the option share a text id, so the table's single line has
        // to change both.
        evaluate("qor.ui.language = 'UiObjectLand'");
        EXPECT_EQ(ui->GetLanguage(), L"UiObjectLand");
        EXPECT_EQ(evaluate("document.getElementById('t').innerHTML"), QStringLiteral("Speichern unter"));
        EXPECT_EQ(evaluate("document.getElementById('s').options[0].text"), QStringLiteral("Speichern unter"));
        // Going back must bring the first wording back in elements that now show the other
        // language.
        evaluate("qor.ui.language = 'English'");
        EXPECT_EQ(evaluate("document.getElementById('t').innerHTML"), QStringLiteral("Save As"));
        EXPECT_EQ(evaluate("document.getElementById('s').options[0].text"), QStringLiteral("Save As"));
    }
    QFile::remove(table);
    GetDocumentTeardownStep(DocumentTeardownStep::ObjectModel)();
    EXPECT_EQ(GetUIObjectModel(), nullptr);
}
} // namespace
