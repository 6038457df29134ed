// The help topic while the Options dialog holds the focus (which page wins over the running command is
// told by the topic rules' own test).

#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "objectmodel/HelpPages.h"
#include "ui/Dialog.h"

#include <gtest/gtest.h>

namespace
{
class HelpTopicTest : public PopupTest
{
protected:
    void TearDown() override
    {
        GetDialogManager()->CloseAll();
        QTest::qWait(0);
        PopupTest::TearDown();
    }
};

TEST_F(HelpTopicTest, TheFocusedOptionsDialogGivesTheTopic)
{
    EXPECT_EQ(GetCurrentHelpTopic(), L"");
    WriteAppDataPage("Options.htm", "<html><body class='DialogBody'><p>Options</p></body></html>");
    CRefPtr<Dialog> dialog;
    GetDialogManager()->CreateDialogWindow(nullptr, L"qor://appdata/Options.htm", L"", dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsShown(dialog.Get()); }, 10000));
    dialog->GetFrameWidget()->activateWindow();
    dialog->GetUIPanel()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return GetDialogWithFocus() == dialog.Get(); }, 5000));

    EXPECT_EQ(GetCurrentHelpTopic(), L"options");
}
} // namespace
