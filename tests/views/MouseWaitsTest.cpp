// The nested mouse waits as a press handler meets them: click against drag, the minimum time, cancels,
// and rubber-band rectangles, driven by real cursor moves and the toolkit's button events.

#include "ViewportInputFixture.h"

#include "runtime/InputState.h"
#include "runtime/SystemServices.h"

#include <QLineEdit>

namespace
{
class MouseWaitsTest : public ViewportInputTest
{
protected:
    MouseWaitsTest()
    {
        m_PanelSize = QSize(400, 300);
        m_PanelMode = ViewPanel::ViewMode_Top;
    }
    void SetUp() override
    {
        ViewportInputTest::SetUp();
        if (IsSkipped())
            return;
        viewport = panel->GetTopViewport();
        ASSERT_EQ(viewport->size(), QSize(400, 300));
    }

    Viewport* viewport = nullptr;
};
} // namespace

TEST_F(MouseWaitsTest, FifteenPixelsIsStillAClickSixteenADrag)
{
    const QPoint start(100, 100);
    for (const auto& [dx, want] : {std::pair{15, DragOrUp_Released}, std::pair{16, DragOrUp_Dragged}})
    {
        PutCursor(viewport, start);
        UserInput user;
        user.Move(viewport, start + QPoint(dx, 0)).Release(viewport, Qt::LeftButton, start + QPoint(dx, 0));
        user.Start();
        EXPECT_EQ(viewport->WaitForDragOrUp(start, 0, 0, false), want) << dx << " pixels";
        EXPECT_FALSE(IsMouseCaptured());
        EXPECT_TRUE(user.Finish());
    }
}

TEST_F(MouseWaitsTest, MovesWithinTheMinimumTimeAreNoDrag)
{
    const QPoint start(50, 150);
    PutCursor(viewport, start);
    UserInput user;
    // A fast flick of 100 pixels, then, after the minimum time, one pixel more.
    user.Move(viewport, start + QPoint(50, 0)).Move(viewport, start + QPoint(100, 0)).Wait(300);
    user.Move(viewport, start + QPoint(101, 0)).Release(viewport, Qt::LeftButton, start);
    user.Start();
    const uint64_t t0 = QorGetTickCount();
    EXPECT_EQ(viewport->WaitForDragOrUp(start, 0, 300, false), DragOrUp_Dragged);
    EXPECT_GE(QorGetTickCount() - t0, 300u);
    EXPECT_TRUE(user.Finish());
}

TEST_F(MouseWaitsTest, EscapeAnywhereAndALostGrabCancel)
{
    QLineEdit other;
    other.show();
    PutCursor(viewport, QPoint(200, 150));
    {
        UserInput user;
        user.Key(&other, Qt::Key_Escape).Release(viewport, Qt::LeftButton, QPoint(200, 150));
        user.Start();
        EXPECT_EQ(viewport->WaitForDragOrUp(QPoint(200, 150), 0, 0, false), DragOrUp_Cancelled);
        EXPECT_TRUE(user.Finish());
    }
    {
        // Something else takes the grab away: the next event ends the wait.
        UserInput user;
        user.Step([this] { viewport->releaseMouse(); }).Move(viewport, QPoint(201, 150));
        user.Release(viewport, Qt::LeftButton, QPoint(201, 150));
        user.Start();
        EXPECT_EQ(viewport->WaitForDragOrUp(QPoint(200, 150), 0, 0, false), DragOrUp_Cancelled);
        EXPECT_TRUE(user.Finish());
    }
}

TEST_F(MouseWaitsTest, AButtonEventBehindTheAnswerWaitsForTheNextWait)
{
    // Press and release in one dispatch: the first wait answers the press, the next one the release.
    const QPoint at(60, 60);
    viewport->SetCapture();
    UserInput user;
    user.Step(
        [&]
        {
            QTest::mousePress(viewport, Qt::LeftButton, {}, at);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        });
    // Should the release be lost, Escape ends the second wait instead of leaving it hanging.
    user.Wait(500).Key(viewport, Qt::Key_Escape);
    user.Start();
    EXPECT_EQ(viewport->WaitForMouseEvent(nullptr, 0, nullptr), MouseWait_LButtonDown);
    EXPECT_EQ(viewport->WaitForMouseEvent(nullptr, 0, nullptr), MouseWait_LButtonUp);
    viewport->ReleaseCapture();
    EXPECT_TRUE(user.Finish());
}

TEST_F(MouseWaitsTest, AReleaseCanBePostedAgainForItsOrdinaryHandling)
{
    // The wait consumes the release; posted again it still reaches the viewport's own handling.
    class CountReleases : public QObject
    {
    public:
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::MouseButtonRelease;
            return false;
        }
    };
    for (const bool repost : {false, true})
    {
        CountReleases releases;
        viewport->installEventFilter(&releases);
        PutCursor(viewport, QPoint(20, 20));
        UserInput user;
        user.Release(viewport, Qt::LeftButton, QPoint(20, 20));
        user.Start();
        EXPECT_EQ(viewport->WaitForDragOrUp(QPoint(20, 20), 0, 0, repost), DragOrUp_Released);
        EXPECT_TRUE(user.Finish());
        EXPECT_EQ(releases.count, repost ? 1 : 0);
        viewport->removeEventFilter(&releases);
    }
}

TEST_F(MouseWaitsTest, CentredRubberBandAndItsClampedCorner)
{
    struct Case
    {
        QPoint start, cursor;
        bool centred;
        QRect rect;
        QPoint end;
    };
    const Case cases[] = {
        {{100, 100}, {130, 90}, true, QRect(QPoint(70, 90), QPoint(130, 110)), {130, 90}},
        // Out of the 400 × 300 widget to the lower right: the moving corner stops short of the last pixel.
        {{300, 200}, {450, 350}, false, QRect(QPoint(300, 200), QPoint(398, 298)), {398, 298}},
    };
    for (const Case& c : cases)
    {
        PutCursor(viewport, c.start);
        std::vector<QPoint> tracked;
        UserInput user;
        // A middle click on the way changes nothing.
        user.Press(viewport, Qt::MiddleButton, c.start).Release(viewport, Qt::MiddleButton, c.start);
        user.Move(viewport, c.cursor).Release(viewport, Qt::LeftButton, c.cursor);
        user.Start();
        QPoint start = c.start, end;
        const bool finished = viewport->DragScreenRect(
            true, c.centred, start, end,
            [](SelectionViewport*, QPoint, QPoint corner, void* data)
            { static_cast<std::vector<QPoint>*>(data)->push_back(corner); },
            &tracked);
        EXPECT_TRUE(user.Finish());
        EXPECT_TRUE(finished);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(viewport->GetDragRect(), c.rect);
        EXPECT_FALSE(viewport->IsDragRectVisible());
        EXPECT_FALSE(IsMouseCaptured());
        for (const QPoint& corner : tracked)
            EXPECT_TRUE(corner.x() <= 398 && corner.y() <= 298);
    }
}

TEST_F(MouseWaitsTest, RubberBandWithoutStartBeginsAtTheLeftPressAndEscapeCancelsIt)
{
    PutCursor(viewport, QPoint(10, 10));
    UserInput user;
    user.Press(viewport, Qt::LeftButton, QPoint(40, 40)).Move(viewport, QPoint(80, 60));
    user.Key(viewport, Qt::Key_Escape).Release(viewport, Qt::LeftButton, QPoint(80, 60));
    user.Start();
    QPoint start, end;
    EXPECT_FALSE(viewport->DragScreenRect(false, false, start, end, nullptr, nullptr));
    EXPECT_TRUE(user.Finish());
    EXPECT_EQ(start, QPoint(40, 40));
    EXPECT_FALSE(viewport->IsDragRectVisible());
}
