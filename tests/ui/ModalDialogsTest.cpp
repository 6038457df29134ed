// A dialog run modally through its window object: other top-level dialogs step aside while it runs and
// come back after, its owner stays, and the page's qorWindow answers the state and size questions.

#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "ui/Dialog.h"
#include "ui/PopupWindowObject.h"

#include <QWebFrame>

#include <gtest/gtest.h>

namespace
{
const char* const c_Page = R"HTML(<!DOCTYPE html><html><head><title></title></head>
<body class="DialogBody"><p style="width: 200px; height: 60px">A dialog.</p></body></html>)HTML";

class ModalDialogsTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        WriteAppDataPage("modal_dialog.htm", c_Page);
    }
    void TearDown() override
    {
        GetDialogManager()->CloseAll();
        QTest::qWait(0);
        PopupTest::TearDown();
    }
    static CRefPtr<Dialog> Open(QWidget* parent)
    {
        CRefPtr<Dialog> dialog;
        GetDialogManager()->CreateDialogWindow(parent, L"qor://appdata/modal_dialog.htm", L"", dialog);
        return dialog;
    }
    static CRefPtr<Dialog> OpenShown(QWidget* parent)
    {
        CRefPtr<Dialog> dialog = Open(parent);
        EXPECT_TRUE(QTest::qWaitFor([&] { return IsShown(dialog.Get()); }, 10000));
        return dialog;
    }
    ScriptErrorsFail errors;
};

TEST_F(ModalDialogsTest, OtherDialogsStepAsideWhileOneRunsAndTheOwnerStays)
{
    CRefPtr<Dialog> other = OpenShown(nullptr);
    CRefPtr<Dialog> owner = OpenShown(nullptr);
    // Opened and run at once, before it shows: the dialogs that are not its owner hide meanwhile.
    CRefPtr<Dialog> modal = Open(owner->GetFrameWidget());
    bool otherVisible = true, ownerVisible = false, ownerEnabled = false;
    QString answer;
    WhenReady readAndEnd([&] { return IsShown(modal.Get()); },
                         [&]
                         {
                             otherVisible = other->GetFrameWidget()->isVisible();
                             ownerVisible = owner->GetFrameWidget()->isVisible();
                             ownerEnabled = owner->GetFrameWidget()->isEnabled();
                             // From its page: a nested run answers -1 at once, and the state and size read
                             // back.
                             answer = modal->GetFrame()
                                          ->evaluateJavaScript(
                                              "qorWindow.doModal() + '|' + qorWindow.isMaximized + '|' + "
                                              "qorWindow.getSize().width")
                                          .toString();
                             modal->GetWindowObject()->EndDialog(QorVariant(int32_t(7)));
                         });
    QorVariant value;
    EXPECT_TRUE(modal->DoModal(value));
    EXPECT_EQ(value.ToInt32(), 7);
    EXPECT_FALSE(otherVisible);
    EXPECT_TRUE(ownerVisible);
    EXPECT_TRUE(ownerEnabled) << "the owner is disabled only for a dialog already visible at the call";
    EXPECT_TRUE(answer.startsWith("-1|false|")) << answer.toStdString();
    EXPECT_GT(answer.section('|', 2).toInt(), 0) << answer.toStdString();
    EXPECT_TRUE(other->GetFrameWidget()->isVisible()) << "shown again after the run";
    EXPECT_TRUE(owner->GetFrameWidget()->isVisible());
}
} // namespace
