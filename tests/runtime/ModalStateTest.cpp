/*
 * Exercises the two counters behind the modal state: g_InMessageBox for message boxes and
 * g_InModalNativeDialog for native dialogs. QtMessageBox blocks until its box closes, so each test
 * first arms WhenModalShows, and the callback then inspects and closes the box from inside the
 * running modal loop.
 */
#include "runtime/ModalState.h"

#include "ShellTestApp.h"

#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
// Runs action on the modal widget once it is up.
template <typename Action> void WhenModalShows(Action action)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout,
                     [poll, action]
                     {
                         if (QWidget* modal = QApplication::activeModalWidget())
                         {
                             // Stopped before the action runs: the action may open a box of its
                             // own, whose event loop would fire this timer again. Deletion is
                             // deferred because the timer is still delivering its signal.
                             poll->stop();
                             poll->deleteLater();
                             action(modal);
                         }
                     });
    poll->start(5);
}
} // namespace

TEST(ModalState, MessageBoxShowsPlainTextWithTabsExpanded)
{
    EnsureTestApplication();
    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    int depthWhileOpen = 0;
    WhenModalShows(
        [&](QWidget* modal)
        {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(nullptr, box);
            shownText = box->text();
            format = box->textFormat();
            depthWhileOpen = g_InMessageBox;
            EXPECT_EQ(nullptr, box->parentWidget());
            box->accept();
        });
    QtMessageBox(L"a\tb<b>", L"Title");
    // The tab becomes four spaces, and the tag stays visible as text.
    EXPECT_EQ(QStringLiteral("a    b<b>"), shownText);
    EXPECT_EQ(Qt::PlainText, format);
    EXPECT_EQ(1, depthWhileOpen);
    EXPECT_EQ(0, g_InMessageBox);
    EXPECT_FALSE(IsInNativeModalLoop());
}

TEST(ModalState, NestedBoxLeavesTheOuterOneMarked)
{
    EnsureTestApplication();
    int depthAfterInnerClosed = -1;
    WhenModalShows(
        [&](QWidget* outer)
        {
            WhenModalShows(
                [&, outer](QWidget* inner)
                {
                    static_cast<QDialog*>(inner)->accept();
                    // Accepting only tells the inner loop to end. The zero timer delays the
                    // reading until the inner QtMessageBox can return, so the counter goes 1, 2
                    // and back to 1.
                    QTimer::singleShot(0,
                                       [&, outer]
                                       {
                                           depthAfterInnerClosed = g_InMessageBox;
                                           static_cast<QDialog*>(outer)->accept();
                                       });
                });
            QtMessageBox(L"inner", L"Inner");
        });
    QtMessageBox(L"outer", L"Outer");
    EXPECT_EQ(1, depthAfterInnerClosed);
    EXPECT_EQ(0, g_InMessageBox);
}

TEST(ModalState, NativeDialogBracketsNestAndNeverGoNegative)
{
    BeginInModalNativeDialog();
    BeginInModalNativeDialog();
    EndInModalNativeDialog();
    EXPECT_TRUE(IsInNativeModalLoop());
    EndInModalNativeDialog();
    // One End more than there were Begins: the counter goes 1, 2, 1, 0 and stays at 0.
    EndInModalNativeDialog();
    EXPECT_EQ(0, g_InModalNativeDialog);
    EXPECT_FALSE(IsInNativeModalLoop());
}
