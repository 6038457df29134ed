/*
 * Drives a custom page element with simulated mouse input and checks its capture, geometry, style
 * and display notifications. Loading the page makes the engine construct one DragElement per
 * qor:Dragger tag, and each adds itself to a shared list through which the tests reach it. The
 * handlers just record what they hear, and the tests compare those records after sending events
 * through the panel's window. The list must be emptied before a page loads, since tests address
 * elements by their place in it.
 */
#include "PanelTestPages.h"
#include "TestApplication.h"

#include "runtime/QorRect.h"
#include "ui/ElementRegistry.h"
#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"
#include "ui/WebKitControl.h"

#include <QCursor>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// An element that follows a drag the way a slider's knob does: it takes the
// mouse capture when pressed and counts what it hears.
class DragElement : public WebKitControl
{
public:
    // The list holds counted references, so a controller stays valid for inspection even if its
    // page drops it. It is a local static, created on first use.
    static std::vector<CRefPtr<DragElement>>& All()
    {
        static std::vector<CRefPtr<DragElement>> all;
        return all;
    }
    DragElement() { All().emplace_back(this); }

    std::vector<QPoint> moves;
    int rightPresses = 0;
    // Recorded inside the release handler, because the question is what GotMousePress answers at
    // that moment, not afterwards.
    bool pressedHereAtRelease = false;
    int displays = 0;
    int firstDisplays = 0;

protected:
    void OnMouseDown(const ElementMouseEvent& event) override
    {
        // A right press is counted and takes no capture, so a context click cannot start a drag.
        if (IsRightButtonEvent(event))
            ++rightPresses;
        else if (IsLeftButtonEvent(event))
            SetMouseCapture();
    }
    void OnMouseMove(const ElementMouseEvent& event) override
    {
        // Moves without capture are ignored, so a growing list proves that the drag is still being
        // followed.
        if (HasMouseCapture())
        {
            int x = 0;
            int y = 0;
            GetMouseCoordsRelativeToElement(event, x, y);
            moves.emplace_back(x, y);
        }
    }
    void OnMouseUp(const ElementMouseEvent&) override { pressedHereAtRelease = GotMousePress(); }
    void OnDisplayed() override
    {
        ++displays;
        // The base class still gets the notification, so its own display handling is not cut off
        // by the counting.
        WebKitControl::OnDisplayed();
    }
    void OnFirstDisplayed() override { ++firstDisplays; }
};

// The comma expression turns the registration call into an initialiser, so the tag is known before
// a test loads a page that uses it.
[[maybe_unused]] const bool s_MouseRegistered =
    (RegisterElementConstructor(L"qor:Dragger", &RegisterElementHelper<DragElement>::Construct), true);

// With no body margin the knob fills the panel from (0, 0) to 50 x 30, which the geometry test
// relies on. Document order gives the indices: 0 is the knob, 1 the table cell's element, 2 the
// hidden one.
const char* const c_MousePage = R"HTML(<html><head><style>
qor\:dragger { display: block; width: 50px; height: 30px; background: #99c; font-size: 14px; color: #123456; }
</style></head><body style="margin: 0; --dismissFlyout: false">
<qor:Dragger id="knob"></qor:Dragger>
<div id="elsewhere" style="height: 100px"></div>
<table><tbody><tr><td><qor:Dragger id="cell" style="--dismissFlyout: yes"></qor:Dragger></td></tr></tbody></table>
<qor:Dragger id="later" style="display: none"></qor:Dragger>
</body></html>)HTML";

class ElementMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitWebKit();
        // Clears entries left by an earlier page, or the indices and the count of three below
        // would be off.
        DragElement::All().clear();
        WriteAppDataPage("drag.htm", c_MousePage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(300, 300)));
        panel->resize(300, 300);
        LoadAndWait(*panel, L"qor://appdata/drag.htm");
        // The element with display none is counted too: it gets its controller without being
        // drawn.
        ASSERT_EQ(DragElement::All().size(), 3u);
        panel->show();
        QTest::qWait(50);
        frame = panel->page()->mainFrame();
    }
    void TearDown() override
    {
        // The panel goes first, while the list still keeps the controllers alive; the last
        // references are dropped after it.
        panel.reset();
        DragElement::All().clear();
    }
    DragElement& Element(size_t index) { return *DragElement::All().at(index); }
    QRect Box(const char* id) { return frame->findFirstElement(QLatin1Char('#') + QLatin1String(id)).geometry(); }

    ScriptErrorsFail errors;
    std::unique_ptr<UIPanel> panel;
    QWebFrame* frame = nullptr;
};

// Pressed, the knob keeps hearing the mouse moving over other elements until
// the release, which ends the capture.
TEST_F(ElementMouseTest, CaptureFollowsTheDragUntilTheRelease)
{
    DragElement& knob = Element(0);
    const QPoint start = Box("knob").center();
    // A point outside the knob, in the block below it. That block covers rows 30 to 129, so the
    // point's y is 79, far beyond the knob's 30 rows, and such a move reaches the knob through the
    // capture alone.
    const QPoint away = Box("elsewhere").center();
    // Through the window, as the window system delivers a drag.
    QWindow* window = panel->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_TRUE(knob.HasMouseCapture());
    QTest::mouseMove(window, away);
    ASSERT_FALSE(knob.moves.empty());
    EXPECT_EQ(knob.moves.back(), away - Box("knob").topLeft()) << "relative to the element";
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, away);
    EXPECT_TRUE(knob.pressedHereAtRelease) << "the press began on the knob";
    EXPECT_FALSE(knob.HasMouseCapture());
    // The count is taken after the release, so the following move would raise it if the capture
    // were still held.
    const size_t heard = knob.moves.size();
    QTest::mouseMove(window, away + QPoint(5, 5));
    EXPECT_EQ(knob.moves.size(), heard);

    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, start);
    EXPECT_EQ(knob.rightPresses, 1);
    EXPECT_FALSE(knob.HasMouseCapture());
}

TEST_F(ElementMouseTest, GeometryTablesAndFirstDisplay)
{
    DragElement& knob = Element(0);
    EXPECT_EQ(knob.GetScreenRect(), QRect(panel->mapToGlobal(QPoint(0, 0)), QSize(50, 30)));
    EXPECT_EQ(knob.GetPaintBounds(), QorRect(0, 0, 50, 30));
    EXPECT_EQ(knob.GetFontPixelSize(), 14);
    // Font size times ems: 14 * 1.5 is 21.
    EXPECT_EQ(knob.EmsToPixels(1.5), 21);
    EXPECT_EQ(knob.GetCSSColor(), 0xFF123456u);
    EXPECT_EQ(knob.GetUIPanel(), panel.get());
    // The box is 50 x 30 from the origin, so (49, 29) is its last pixel, and x 51 lies just beyond
    // its right edge.
    QCursor::setPos(panel->mapToGlobal(QPoint(49, 29)));
    EXPECT_TRUE(knob.IsMouseInRect());
    QCursor::setPos(panel->mapToGlobal(QPoint(51, 29)));
    EXPECT_FALSE(knob.IsMouseInRect());

    // The knob sets no switch of its own, so the body's false applies; the element in the table
    // overrides it with yes.
    EXPECT_FALSE(knob.GetDismissFlyoutFlag()) << "the body's switch";
    EXPECT_TRUE(Element(1).GetDismissFlyoutFlag()) << "its own switch";

    EXPECT_FALSE(knob.IsInTable());
    EXPECT_TRUE(Element(1).IsInTable());
    EXPECT_EQ(Element(1).GetTableRow().tagName(), QStringLiteral("TR"));

    // Not drawn: no box, no size, the colour's default; its first display comes when it shows.
    DragElement& later = Element(2);
    EXPECT_TRUE(later.GetScreenRect().isNull());
    EXPECT_FALSE(later.IsMouseInRect());
    EXPECT_EQ(later.GetFontPixelSize(), 0);
    // The stylesheet gives this element the same colour as the knob, but without being drawn it
    // reports opaque black.
    EXPECT_EQ(later.GetCSSColor(), 0xFF000000u);
    EXPECT_EQ(later.firstDisplays, 0);
    EXPECT_EQ(knob.firstDisplays, 1);
    later.SetDisplay(WebKitControl::DisplayBlock);
    // The notification is not expected from within SetDisplay itself; the wait lets the event loop
    // deliver it.
    QTest::qWait(20);
    EXPECT_EQ(later.firstDisplays, 1);
    later.SetDisplay(WebKitControl::DisplayNone);
    QTest::qWait(20);
    later.SetDisplay(WebKitControl::DisplayBlock);
    QTest::qWait(20);
    // Hiding and showing again counts as a second display, but the first-display notification is
    // not repeated, so one-time set-up can rely on it.
    EXPECT_EQ(later.displays, 2);
    EXPECT_EQ(later.firstDisplays, 1);
}

} // namespace
