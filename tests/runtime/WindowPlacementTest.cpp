/*
 * Checks the window placement helpers against the real primary screen: corner visibility, choosing
 * a screen, saving and restoring a position, centring, layout margins and mapping of rectangles.
 * Expected values are derived from the screen's available area, so the tests do not assume a
 * resolution. The fixture makes sure the application object exists first, since widgets and
 * screens need it.
 */
#include "runtime/WindowPlacement.h"

#include "ShellTestApp.h"

#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

class WindowPlacementTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTestApplication(); }
    static QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(WindowPlacementTest, CornerNeedsATwentyPixelGrip)
{
    const QRect area = Available();
    const QPoint inside = area.topLeft();
    EXPECT_TRUE(IsWindowCornerVisibleOnScreen(inside));
    // right() is the last pixel inside.
    EXPECT_FALSE(IsWindowCornerVisibleOnScreen(QPoint(area.right() - 20, inside.y())));
    // Twenty pixels on from the refused corner is right() itself; from this one it is right() - 1,
    // which still counts as inside.
    EXPECT_TRUE(IsWindowCornerVisibleOnScreen(QPoint(area.right() - 21, inside.y())));
    EXPECT_FALSE(IsWindowCornerVisibleOnScreen(QPoint(inside.x(), area.bottom() - 20)));
    // The corner itself must lie on the screen too, and this one is a pixel to the left of it.
    EXPECT_FALSE(IsWindowCornerVisibleOnScreen(inside - QPoint(1, 0)));
}

TEST_F(WindowPlacementTest, RectOffEveryScreenGivesThePrimaryScreen)
{
    EXPECT_EQ(QGuiApplication::primaryScreen(), ScreenFromRect(QRect(-100000, -100000, 50, 50)));
    EXPECT_EQ(QGuiApplication::primaryScreen(), ScreenFromRect(Available().adjusted(10, 10, -10, -10)));
}

TEST_F(WindowPlacementTest, RestoreRejectsMalformedTextAndRoundTrips)
{
    QWidget window;
    window.setGeometry(120, 130, 300, 200);
    const std::wstring saved = SaveWindowPosition(&window);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(std::wstring::npos, saved.find_first_not_of(L"0123456789ABCDEF"));

    // In turn: empty, an odd number of digits, a letter that is no hexadecimal digit, and a sign.
    for (const wchar_t* bad : {L"", L"0A1", L"0G", L"-1"})
        EXPECT_FALSE(RestoreWindowPosition(&window, bad)) << bad;

    // Moved and resized first, so that the checks below cannot pass on the old geometry.
    window.setGeometry(10, 10, 100, 100);
    ASSERT_TRUE(RestoreWindowPosition(&window, saved));
    EXPECT_EQ(QSize(300, 200), window.size());
    EXPECT_EQ(QPoint(120, 130), window.geometry().topLeft());
}

TEST_F(WindowPlacementTest, TopLevelWidgetIsCentredOnThePrimaryScreen)
{
    QWidget window;
    window.setGeometry(0, 0, 200, 100);
    CenterWindow(&window);
    const QRect area = Available();
    const QRect frame = window.frameGeometry();
    // The whole frame is centred, not just the client area. Halving the sums allows for rounding:
    // an area from 0 to 1919 and a frame from 860 to 1059 both give 959.
    EXPECT_EQ((area.left() + area.right()) / 2, (frame.left() + frame.right()) / 2);
    EXPECT_EQ((area.top() + area.bottom()) / 2, (frame.top() + frame.bottom()) / 2);
    CenterWindow(nullptr);
}

TEST_F(WindowPlacementTest, LayoutMarginsOfTheParent)
{
    EXPECT_EQ(std::make_pair(0, 0), GetWidgetLayoutContentMargins(nullptr));
    QWidget parent;
    auto* child = new QWidget(&parent);
    EXPECT_EQ(std::make_pair(0, 0), GetWidgetLayoutContentMargins(child));
    auto* layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(3, 5, 7, 9);
    layout->addWidget(child);
    // Only the left and top margins are returned, 3 and 5 out of 3, 5, 7, 9.
    EXPECT_EQ(std::make_pair(3, 5), GetWidgetLayoutContentMargins(child));
    // The parent has a layout, but it is the layout of a widget's own parent that counts, and this
    // widget has none.
    EXPECT_EQ(std::make_pair(0, 0), GetWidgetLayoutContentMargins(&parent));
}

TEST_F(WindowPlacementTest, RectsMapToTheTopLevelWindow)
{
    QWidget window;
    window.setGeometry(50, 60, 300, 300);
    auto* child = new QWidget(&window);
    child->setGeometry(10, 20, 40, 30);
    EXPECT_EQ(QRect(10, 20, 40, 30), GetWidgetRectInTLW(child));
    // The expected position comes from mapToGlobal, so it holds wherever the window system put the
    // window.
    EXPECT_EQ(QRect(child->mapToGlobal(QPoint(0, 0)), QSize(40, 30)), GetWidgetRectInScreen(child));
}
