/*
 * Feeds trackpad events to a panel and checks which of them its page receives as gesture events.
 * The set-up loads a page whose pad keeps a line of text for each gesture it hears; the tests send
 * wheel and native gesture events straight to the panel and read those lines back. Whether a
 * scroll becomes a gesture depends on its phase and on a shared view setting, which is switched
 * off after each test.
 */
#include "PanelTestPages.h"
#include "TestApplication.h"

#include "ui/UIPanel.h"
#include "ui/WebEngineSetup.h"
#include "views/ViewSettings.h"

#include <QCursor>
#include <QNativeGestureEvent>
#include <QTest>
#include <QWebFrame>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const char* const c_PadPage = R"HTML(<html><body style="margin:0">
<div id="pad" style="width:200px;height:200px"></div>
<script>
var seen = [], cancel = false;
document.getElementById('pad').addEventListener('trackpadgesture', function (e) {
  seen.push([e.gestureType, e.deltaX, e.deltaY, e.scaleFactor, e.angle, e.numTouches, e.bubbles, e.ctrlKey, e.metaKey].join(' '));
  if (cancel) e.preventDefault();
});
</script></body></html>)HTML";

class TrackpadGestureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        InitWebKit();
        WriteAppDataPage("gestures.htm", c_PadPage);
        panel.reset(UIPanel::Create(nullptr, DockLeft, false, QSize(200, 200)));
        panel->resize(200, 200);
        panel->show();
        LoadAndWait(*panel, L"qor://appdata/gestures.htm");
        ASSERT_TRUE(panel->IsLoaded());
        // The pointer is put on the same spot of the pad that the events below name as their
        // position.
        QCursor::setPos(panel->mapToGlobal(QPoint(50, 50)));
    }
    // The setting is global to the process, so one left on would silence the gestures of a test
    // that runs later.
    void TearDown() override { GetViewSettings().useTrackpadScrollAsMouseWheel = false; }

    void Scroll(Qt::ScrollPhase phase, int dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The second delta is in eighths of a degree: dy = 12 goes out as 12 pixels and 96 units,
        // and the page is expected to report 12, the pixel figure.
        QWheelEvent wheel(QPointF(50, 50), QPointF(panel->mapToGlobal(QPoint(50, 50))), QPoint(0, dy), QPoint(0, dy * 8),
                          Qt::NoButton, modifiers, phase, false);
        QCoreApplication::sendEvent(panel.get(), &wheel);
    }
    QString Seen() { return panel->page()->mainFrame()->evaluateJavaScript(QStringLiteral("seen.join('; ')")).toString(); }

    std::unique_ptr<UIPanel> panel;
};

TEST_F(TrackpadGestureTest, TrackpadScrollsAndNativeGesturesReachThePage)
{
    Scroll(Qt::ScrollBegin, 0);
    Scroll(Qt::ScrollUpdate, 12, Qt::ControlModifier);
    // A wheel turn without a phase is no gesture.
    Scroll(Qt::NoScrollPhase, 5);
    // The value 0.25 has to arrive as scaleFactor, with both deltas and the angle left at 0.
    QNativeGestureEvent zoom(Qt::ZoomNativeGesture, nullptr, QPointF(50, 50), QPointF(50, 50),
                             QPointF(panel->mapToGlobal(QPoint(50, 50))), 0.25, 0, 0);
    QCoreApplication::sendEvent(panel.get(), &zoom);
    EXPECT_EQ(Seen(), QStringLiteral("Scroll 0 12 0 0 2 false true false; Zoom 0 0 0.25 0 2 false false false"));
}

TEST_F(TrackpadGestureTest, TrackpadScrollAsMouseWheelFiresNothing)
{
    GetViewSettings().useTrackpadScrollAsMouseWheel = true;
    Scroll(Qt::ScrollBegin, 0);
    Scroll(Qt::ScrollUpdate, 12);
    // Joining an empty list gives an empty string, so this says that neither the begin nor the
    // update reached the page.
    EXPECT_EQ(Seen(), QString());
}

} // namespace
