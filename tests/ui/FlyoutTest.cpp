#include "PanelTestPages.h"
#include "PopupTestSupport.h"

#include "ui/Flyout.h"
#include "ui/FlyoutGeometry.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(FlyoutGeometryTest, MarginsGrowWithTheRadiusOnTheFacingSide)
{
    struct Case
    {
        int radius;
        FlyoutShape shape;
        FlyoutMargins margins;
    } const cases[] = {
        {1, FlyoutBelowLeft, {8, 9, 8, 8}},      {6, FlyoutBelowLeft, {8, 14, 8, 8}},
        {30, FlyoutBelowLeft, {12, 42, 12, 12}}, {6, FlyoutAboveRight, {8, 8, 8, 14}},
        {6, FlyoutRightTop, {14, 8, 8, 8}},      {6, FlyoutLeftBottom, {8, 8, 14, 8}},
        {6, FlyoutAutomatic, {8, 8, 8, 8}},      {12, FlyoutBelowLeft, {12, 24, 12, 12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radius * 10 + c.shape);
        const FlyoutMargins m = GetFlyoutMargins(c.radius, c.shape);
        EXPECT_EQ(m.left, c.margins.left);
        EXPECT_EQ(m.top, c.margins.top);
        EXPECT_EQ(m.right, c.margins.right);
        EXPECT_EQ(m.bottom, c.margins.bottom);
    }
}

TEST(FlyoutGeometryTest, EachShapeHasItsPlace)
{
    const QRect anchor(QPoint(100, 200), QPoint(149, 219)); // L 100, T 200, R 149, B 219
    const QSize window(80, 60);
    const QRect screen(0, 0, 1920, 1080);
    const QPoint expected[] = {{100, 219}, {70, 219}, {100, 140}, {70, 140},
                               {149, 160}, {149, 200}, {20, 160}, {20, 200}};
    for (int shape = 1; shape <= 8; ++shape)
    {
        SCOPED_TRACE(shape);
        EXPECT_EQ(GetFlyoutWindowPosition(anchor, FlyoutShape(shape), FlyoutShape(shape), window, screen),
                  expected[shape - 1]);
    }
    EXPECT_EQ(GetFlyoutWindowPosition(anchor, FlyoutShape(12), FlyoutShape(12), window, screen), QPoint(100, 219))
        << "unknown shapes place as below-left";
}

// A menu asked for below-left near the bottom right corner tries below-right,
// above-left and above-right, then places itself automatically.
TEST(FlyoutGeometryTest, ShapesFallBackInTheirOrder)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize content(100, 100);
    struct Case
    {
        QRect anchor;
        FlyoutShape requested;
        FlyoutShape chosen;
    } const cases[] = {
        {QRect(100, 100, 40, 20), FlyoutBelowLeft, FlyoutBelowLeft},
        {QRect(950, 100, 40, 20), FlyoutBelowLeft, FlyoutBelowRight},  // no room to the right
        {QRect(100, 750, 40, 20), FlyoutBelowLeft, FlyoutAboveLeft},   // no room below
        {QRect(950, 750, 40, 20), FlyoutBelowLeft, FlyoutAboveRight},  // in the corner
        {QRect(10, 10, 980, 780), FlyoutBelowLeft, FlyoutAutomatic},   // no room anywhere
        {QRect(950, 100, 20, 40), FlyoutRightTop, FlyoutLeftTop},
        {QRect(100, 100, 40, 20), FlyoutAutomatic, FlyoutAutomatic},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor.x() * 1000 + c.anchor.y());
        EXPECT_EQ(ChooseFlyoutShape(c.anchor, c.requested, content, 6, screen), c.chosen);
    }
    // Kept inside a main window that ends at x 600, a flyout that the screen
    // would take below-left takes the next candidate.
    EXPECT_EQ(ChooseFlyoutShape(QRect(550, 100, 40, 20), FlyoutBelowLeft, content, 6, screen), FlyoutBelowLeft);
    EXPECT_EQ(ChooseFlyoutShape(QRect(550, 100, 40, 20), FlyoutBelowLeft, content, 6, QRect(0, 0, 600, 800)),
              FlyoutBelowRight);
}

// Automatic placement: below, above, left, right in the requested shape's
// order, clamped to the screen, else at its top-left corner.  A context menu
// opens below the cursor one row up, or above it ending one row above it.
TEST(FlyoutGeometryTest, AutomaticPlacementTriesFourDirections)
{
    const QRect screen(0, 0, 1000, 800);
    const QSize window(200, 100);
    const QRect cursor(QPoint(500, 300), QSize(0, 0));
    EXPECT_EQ(GetFlyoutWindowPosition(cursor, FlyoutAutomatic, FlyoutAutomatic, window, screen), QPoint(500, 299));
    EXPECT_EQ(GetFlyoutWindowPosition(QRect(QPoint(900, 300), QSize(0, 0)), FlyoutAutomatic, FlyoutAutomatic, window,
                                      screen),
              QPoint(800, 299))
        << "moved left at the right edge";
    const QRect low(QPoint(500, 750), QSize(0, 0));
    const QPoint above = GetFlyoutWindowPosition(low, FlyoutAutomatic, FlyoutAutomatic, window, screen);
    EXPECT_EQ(above, QPoint(500, 650));
    EXPECT_EQ(above.y() + window.height() - 1, 749) << "its bottom row one above the cursor";
    EXPECT_EQ(GetFlyoutWindowPosition(QRect(100, 50, 40, 20), FlyoutAutomatic, FlyoutAboveLeft, window, screen),
              QPoint(100, 69))
        << "no room above: below";
    EXPECT_EQ(GetFlyoutWindowPosition(QRect(100, 100, 40, 20), FlyoutAutomatic, FlyoutRightTop, window, screen),
              QPoint(139, 100));
    EXPECT_EQ(GetFlyoutWindowPosition(QRect(10, 10, 980, 780), FlyoutAutomatic, FlyoutAutomatic, window, screen),
              QPoint(0, 0));
}

const char* const c_MenuPage = R"HTML(<!DOCTYPE html><html><head><style>
body { margin: 0; background: #ffffee; border: 1px solid #336699; border-radius: 12px; }
p { margin: 0; width: 120px; height: 70px; }
</style></head><body><p>Menu</p>
<qor:PushButton id="pick" onclick="window.picked = true">Pick</qor:PushButton></body></html>)HTML";

class FlyoutTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        WriteAppDataPage("menu_flyout.htm", c_MenuPage);
    }
    Flyout* Open(const QRect& anchor, FlyoutShape shape)
    {
        Flyout* made = GetFlyoutManager()->CreateFlyout(nullptr, L"qor://appdata/menu_flyout.htm", anchor, shape, flyout);
        EXPECT_TRUE(QTest::qWaitFor([&] { return IsShown(made); }, 10000));
        return made;
    }

    ScriptErrorsFail errors;
    CRefPtr<Flyout> flyout;
};

// The flyout opens where its shape puts it, its frame keeps the page's
// margins, and it paints the page's colours with a tab towards the anchor.
TEST_F(FlyoutTest, OpensBesideItsAnchorInThePagesColours)
{
    const QRect anchor(200, 150, 60, 20);
    Flyout* menu = Open(anchor, FlyoutBelowLeft);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetShape(), FlyoutBelowLeft);
    PopupWindowFrame* frame = menu->GetFrameWidget();
    const QRect geometry = frame->geometry();
    EXPECT_EQ(geometry.topLeft(), QPoint(anchor.left(), anchor.bottom()));
    const FlyoutMargins m = GetMargins(menu->GetUIPanel(), FlyoutBelowLeft);
    EXPECT_EQ(m.top, 12 + 12);
    EXPECT_EQ(menu->GetUIPanel()->geometry().topLeft(), QPoint(m.left, m.top));
    EXPECT_TRUE(GetFlyoutManager()->IsFlyoutOpen());
    EXPECT_EQ(GetFlyoutManager()->GetTopFlyout(), menu);

    const QImage image = frame->grab().toImage();
    image.save(QDir::tempPath() + QStringLiteral("/qor_flyout.png"));
    // Inside the body and inside the tab: the page's background.
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() - 5)), QColor(0xff, 0xff, 0xee));
    EXPECT_EQ(QColor(image.pixel(anchor.width() / 2, 3)), QColor(0xff, 0xff, 0xee));
    // Beside the tab: nothing painted on a translucent frame; without a
    // compositor the frame is opaque in the page's colour, with the same outline.
    if (frame->testAttribute(Qt::WA_TranslucentBackground))
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 5, 3)), 0);
    else
        EXPECT_EQ(QColor(image.pixel(image.width() - 5, 3)), QColor(0xff, 0xff, 0xee));
}

// Closing tells the subscribers and takes the flyout off the list; a click on
// a button inside closes it from the page's own callback; Escape closes the
// top flyout.
TEST_F(FlyoutTest, ClosesFromItsPageAndWithEscape)
{
    Flyout* menu = Open(QRect(200, 150, 60, 20), FlyoutBelowLeft);
    ASSERT_NE(menu, nullptr);
    int closed = 0;
    menu->AddClosedCallback([&](Flyout* which) { closed += which == menu; });
    const unsigned removed = menu->AddClosedCallback([&](Flyout*) { closed += 100; });
    menu->RemoveClosedCallback(removed);
    ClickElement(menu, "pick");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(GetFlyoutManager()->GetTopFlyout(), nullptr);
    flyout = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !GetFlyoutManager()->IsFlyoutOpen(); }));

    menu = Open(QRect(200, 150, 60, 20), FlyoutAboveLeft);
    ASSERT_NE(menu, nullptr);
    QPointer<PopupWindowFrame> frame(menu->GetFrameWidget());
    flyout = nullptr;
    QTest::keyClick(menu->GetUIPanel(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); })) << "the frame is gone";
    EXPECT_EQ(GetFlyoutManager()->GetTopFlyout(), nullptr);
}

// A listener of the close may open a modal window, as a command run by a closing keypad does when it shows
// its error: the flyout has left the open popups by then, so the box shows and is answered.
TEST_F(FlyoutTest, AListenerOfTheCloseCanOpenAModalBox)
{
    Flyout* menu = Open(QRect(200, 150, 60, 20), FlyoutBelowLeft);
    ASSERT_NE(menu, nullptr);
    QPointer<PopupWindowFrame> frame(menu->GetFrameWidget());
    bool stillOpenPopup = false, answered = false;
    menu->AddClosedCallback(
        [&](Flyout*)
        {
            // Showing the box while the flyout is still an open popup would never return.
            stillOpenPopup = QApplication::activePopupWidget() == frame.data();
            if (stillOpenPopup)
                return;
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("failed"));
            QTimer::singleShot(0, &box, [&] { box.done(QMessageBox::Ok); });
            answered = box.exec() == QMessageBox::Ok;
        });
    flyout = nullptr;
    // As a text field closes its keypad on Return.
    frame->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }));
    EXPECT_FALSE(stillOpenPopup);
    EXPECT_TRUE(answered);
}

// Right-clicking a text field opens its edit menu at the cursor, with the
// commands that cannot run now disabled; the one chosen runs on the field.
TEST_F(FlyoutTest, TextFieldEditMenuRunsTheChosenCommand)
{
    WriteAppDataPage("edit_field.htm", "<!DOCTYPE html><html><body><input id='field' value='abc'></body></html>");
    std::unique_ptr<UIPanel> panel(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 200)));
    panel->setGeometry(100, 100, 300, 200);
    LoadAndWait(*panel, L"qor://appdata/edit_field.htm");
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QWebFrame* page = panel->page()->mainFrame();
    const QPoint field = page->findFirstElement(QStringLiteral("#field")).geometry().center();
    QString disabled;
    QRect menuGeometry;
    WhenReady pickSelectAll(
        [] { return IsShown(GetFlyoutManager()->GetTopFlyout()); },
        [&]
        {
            Flyout* menu = GetFlyoutManager()->GetTopFlyout();
            disabled = menu->GetFrame()
                           ->evaluateJavaScript(QStringLiteral(
                               "Array.prototype.map.call(document.querySelectorAll('[disabled]'), "
                               "function (e) { return e.id; }).join()"))
                           .toString();
            menuGeometry = menu->GetFrameWidget()->geometry();
            menu->GetFrameWidget()->grab().save(QDir::tempPath() + QStringLiteral("/qor_edit_menu.png"));
            ClickElement(menu, "SelectAll");
        });
    QTest::mouseClick(panel->windowHandle(), Qt::RightButton, Qt::NoModifier, field);
    EXPECT_EQ(disabled, QStringLiteral("Cut,Copy")) << "nothing is selected to cut or copy";
    EXPECT_EQ(menuGeometry.topLeft(), panel->mapToGlobal(field) - QPoint(0, 1)) << "below the cursor, one row up";
    EXPECT_EQ(page->evaluateJavaScript(QStringLiteral("var f = document.getElementById('field'); "
                                                      "f.selectionStart + '-' + f.selectionEnd"))
                  .toString(),
              QStringLiteral("0-3"));
    EXPECT_TRUE(QTest::qWaitFor([] { return GetFlyoutManager()->GetTopFlyout() == nullptr; }));
}

} // namespace
