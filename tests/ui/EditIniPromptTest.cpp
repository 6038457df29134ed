// qor.settings.editIniFile asks first: its prompt names the settings file in use, and either answer ends
// the wait; without a main window there is nothing to close.

#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "runtime/FileUtils.h"
#include "runtime/Settings.h"
#include "runtime/Startup.h"
#include "script/Script.h"
#include "ui/Dialog.h"

#include <gtest/gtest.h>

namespace
{
using EditIniPromptTest = PopupTest;

TEST_F(EditIniPromptTest, ThePromptNamesTheSettingsFileAndEitherAnswerEndsIt)
{
    ScriptErrorsFail errors;
    std::wstring path = Settings.GetIniFile();
    ProcessFileNameToUI(path);
    for (const char* answer : {"DialogCancel", "DialogOK"})
    {
        QString shown;
        WhenReady answerPrompt(
            [] { return IsShown(GetDialogManager()->GetLast()); },
            [&]
            {
                Dialog* prompt = GetDialogManager()->GetLast();
                shown = prompt->GetFrame()->findFirstElement(QStringLiteral("#IniPath")).toPlainText();
                ClickElement(prompt, answer);
            });
        ASSERT_TRUE(ExecScript(L"qor.settings.editIniFile();", L"test.js")) << answer;
        EXPECT_EQ(shown, QString::fromStdWString(path)) << answer;
        QTest::qWait(0);
        EXPECT_FALSE(IsShown(GetDialogManager()->GetLast())) << answer;
    }
    // The answer "edit" asked for the file to be opened after a shutdown that never comes here.
    SetEditQorIniAtExit(std::wstring());
}
} // namespace
