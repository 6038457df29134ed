#include "PopupTestSupport.h"

#include "commands/WaitableObjectManager.h"
#include "ui/CalculatingDialog.h"
#include "ui/Dialog.h"

#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{

// A calculation as the properties panel runs one: in the calculating state,
// waiting in a nested loop for its result, which here never comes unless the
// test finishes the waiter.
class CalculatingDialogTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        field.show();
        field.activateWindow();
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    }
    void TearDown() override
    {
        EXPECT_FALSE(InCalculatingDialog());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "input flows again";
        PopupTest::TearDown();
    }

    // Past the first second, the next look of the blocker's timer shows the dialog.
    static Dialog* ShowDialogNow()
    {
        FakeUIClock::Now() += 1001;
        CheckCalculatingDialog();
        return GetDialogManager()->GetLast();
    }

    FakeUIClock clock;
    QLineEdit field;
};

// Input is blocked at once, but nothing shows within the first second; the
// focus is where it was afterwards.
TEST_F(CalculatingDialogTest, ShortCalculationShowsNothing)
{
    StartCalculatingDialog();
    EXPECT_TRUE(InCalculatingDialog());
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget()->windowOpacity(), 0.0) << "the blocker is invisible";
    CRefPtr<AsyncUpdateWaiter> waiter(new AsyncUpdateWaiter);
    WhenReady complete([] { return true; },
                       [&]
                       {
                           FakeUIClock::Now() += 999;
                           CheckCalculatingDialog();
                           waiter->Complete();
                       });
    EXPECT_TRUE(waiter->WaitForEvent());
    EXPECT_EQ(waiter->GetEventState(), WaitableEvent_Finished) << "the wait ended with the calculation";
    EXPECT_TRUE(complete.Done());
    EXPECT_FALSE(IsCalculatingDialogShown());
    EndCalculatingDialog();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 5000));
}

// After a second the dialog shows; its button, and Escape, cancel the waiting
// calculation, and ending the state gives the input and the focus back.
TEST_F(CalculatingDialogTest, CancelFromTheDialogOrWithEscape)
{
    for (const bool escape : {false, true})
    {
        SCOPED_TRACE(escape ? "Escape" : "button");
        ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 5000));
        auto calculating = std::make_unique<CalculatingDialogScope>();
        CRefPtr<AsyncUpdateWaiter> waiter(new AsyncUpdateWaiter);
        WhenReady show([] { return true; }, [] { ASSERT_NE(ShowDialogNow(), nullptr); });
        WhenReady cancel([&] { return show.Done() && IsShown(GetDialogManager()->GetLast()); },
                         [escape]
                         {
                             Dialog* dialog = GetDialogManager()->GetLast();
                             EXPECT_EQ(QApplication::activeModalWidget(), dialog->GetFrameWidget());
                             if (escape)
                                 QTest::keyClick(dialog->GetUIPanel(), Qt::Key_Escape);
                             else
                             {
                                 dialog->GetFrameWidget()->grab().save(
                                     QDir::tempPath() + QStringLiteral("/qor_calculating.png"));
                                 ClickElement(dialog, "cancel");
                             }
                         });
        EXPECT_FALSE(waiter->WaitForEvent());
        EXPECT_EQ(waiter->GetCancelReason(), escape ? CancelReason_Escape : CancelReason_CancelButton);
        calculating.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return GetDialogManager()->GetLast() == nullptr; }, 5000));
}

// A calculation that throws ends the state on its way out; one that returned
// without ending it is ended by the blocker's timer.
TEST_F(CalculatingDialogTest, NoPathLeavesTheApplicationLocked)
{
    try
    {
        CalculatingDialogScope calculating;
        throw std::runtime_error("failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_FALSE(InCalculatingDialog());

    StartCalculatingDialog();
    ASSERT_TRUE(InCalculatingDialog());
    // The timer fires in the loop the starter returned to.
    CheckCalculatingDialog();
    EXPECT_FALSE(InCalculatingDialog());
    EndCalculatingDialog();
    EXPECT_FALSE(InCalculatingDialog()) << "a late end does nothing";
}

} // namespace
