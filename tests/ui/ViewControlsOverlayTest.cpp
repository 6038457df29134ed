// The view-controls overlay of a viewport is the HTML page "ViewControls.htm"
// in a panel of its own, floating over the viewport's lower edge.

#include "tests/views/ViewPanelFixture.h"

#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"
#include "views/Viewport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QWebElement>
#include <QWebFrame>

namespace
{

using ViewControlsOverlayTest = ViewPanelTest;

TEST_F(ViewControlsOverlayTest, OverlayPageLoadsOverTheViewportAndShowsTheRunningNavigation)
{
    InitWebKit();
    ViewPanel* panel = ShowPanel(801, 601);
    panel->SetViewMode(ViewPanel::ViewMode_Top);
    Viewport* top = panel->GetTopViewport();
    UIPanel* overlay = IsUIPanel(top->GetViewControlsPanel());
    ASSERT_NE(overlay, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (!overlay->IsLoaded() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(overlay->IsLoaded());
    EXPECT_FALSE(overlay->LoadFailed());
    QWebFrame* frame = overlay->page()->mainFrame();
    EXPECT_EQ(frame->evaluateJavaScript(QStringLiteral("qorViewport.name")).toString(), QStringLiteral("Top"))
        << "the page reaches its viewport";

    // A label wider than a button's least width (as a larger interface font makes them) stays whole.
    frame->evaluateJavaScript(QStringLiteral("document.getElementById('rotatebtn').textContent = 'Rotate the view'"));

    // The viewport places the overlay once the page has loaded: as wide as its buttons, centred.
    top->resize(800, 600);
    QCursor::setPos(top->mapToGlobal(QPoint(400, 585)));
    panel->SetViewControls(top);
    top->UpdateViewControlsVisibility();
    ASSERT_TRUE(overlay->isVisible());
    const QRect rect = top->GetViewControlsRect();
    EXPECT_GT(rect.width(), 150);
    EXPECT_LT(rect.width(), 400);
    EXPECT_EQ(rect.bottom(), 600 - 5);
    // Each button as wide as a copy of it laid out on its own.
    EXPECT_EQ(frame->evaluateJavaScript(QStringLiteral(
                                            "Array.prototype.filter.call(document.querySelectorAll('button'),"
                                            " function (b) {"
                                            "  var copy = b.cloneNode(true);"
                                            "  copy.style.position = 'absolute';"
                                            "  document.body.appendChild(copy);"
                                            "  var natural = copy.offsetWidth;"
                                            "  document.body.removeChild(copy);"
                                            "  return b.offsetWidth < natural; })"
                                            ".map(function (b) { return b.id; }).join(' ')"))
                  .toString()
                  .toStdString(),
              "")
        << "these buttons cut their labels";

    GetViewLinks().setPanelButtonState(overlay, L"panbtn", true);
    EXPECT_TRUE(overlay->FindElement(L"panbtn").hasClass(QStringLiteral("active")));
    QTest::qWait(50);
    overlay->grab().save(QDir::tempPath() + QStringLiteral("/qor_view_controls.png"));
    GetViewLinks().setPanelButtonState(overlay, L"panbtn", false);
    EXPECT_FALSE(overlay->FindElement(L"panbtn").hasClass(QStringLiteral("active")));
    // The page's resting opacity.
    EXPECT_EQ(GetViewLinks().panelBodyOpacity(overlay), 96);
}

} // namespace
