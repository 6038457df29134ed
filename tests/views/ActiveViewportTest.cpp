// Which viewport the user means, wheel routing between web pages and viewports, and repaints: what a user
// meets with the mouse and what the event loop does after every event.

#include "UserInput.h"
#include "ViewPanelFixture.h"

#include "database/GeometryDatabase.h"
#include "runtime/ActiveCPlane.h"
#include "runtime/Startup.h"
#include "views/ActiveViewport.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"
#include "views/ViewportRenderLink.h"
#include "views/WheelRouting.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <vector>

namespace
{
std::array<int, 4> s_Frames;
Viewport* s_RepaintInsideFrame = nullptr;
char s_Record;

// A renderer that counts frames; a frame of the Top viewport can ask another viewport to repaint at once.
ViewportRenderLink CountingRenderLink()
{
    ViewportRenderLink link;
    link.isInitialized = [] { return true; };
    link.createRecord = [] { return reinterpret_cast<ViewportRenderRecord*>(&s_Record); };
    link.destroyRecord = [](ViewportRenderRecord*) {};
    link.setupWindowFrameBuffer = [](Viewport&, ViewportRenderRecord&) {};
    link.render = [](Viewport& viewport, ViewportRenderRecord&)
    {
        ++s_Frames[viewport.GetType()];
        if (viewport.GetType() == Viewport_Top && s_RepaintInsideFrame)
            std::exchange(s_RepaintInsideFrame, nullptr)->repaint();
    };
    return link;
}

// What the wheel did to the viewports: (viewport type, 0) for a zoom, (type, 2) for a two-finger pan.
std::vector<std::pair<int, int>> s_Wheels;
std::array<View, 4> s_Before;

void RememberViews(const ViewPanel& panel)
{
    for (const Viewport* viewport : panel.GetViewports())
        s_Before[viewport->GetType()] = viewport->GetView();
}

void RecordNavigation(const ViewPanel& panel)
{
    for (const Viewport* viewport : panel.GetViewports())
    {
        const View& before = s_Before[viewport->GetType()];
        const View& now = viewport->GetView();
        // A perspective zoom moves the eye along the view axis, a pan across it.
        const BasePoint3D<double> moved = now.Camera - before.Camera;
        const double along = std::abs(moved.Dot(before.DirectionAxis));
        const double across = (moved - before.DirectionAxis * moved.Dot(before.DirectionAxis)).Length();
        if (now.Scale != before.Scale || along > 10 * across)
            s_Wheels.emplace_back(viewport->GetType(), 0);
        else if (across > 0)
            s_Wheels.emplace_back(viewport->GetType(), 2);
    }
    RememberViews(panel);
}

void Wheel(QWidget* target, const QPoint& global, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    QCursor::setPos(global);
    // Trackpads report pixels as well.
    const QPoint pixels = phase == Qt::NoScrollPhase ? QPoint() : QPoint(0, -30);
    QWheelEvent event(target->mapFromGlobal(global), global, pixels, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(target, &event);
}

class ActiveViewportTest : public ViewPanelTest
{
protected:
    void SetUp() override
    {
        ViewPanelTest::SetUp();
        if (IsSkipped())
            return;
        m_SavedRender = GetViewportRenderLink();
        GetViewportRenderLink() = CountingRenderLink();
        s_Wheels.clear();
        SetLastClickedViewport(nullptr);
        panel = ShowPanel(600, 400, true);
        RememberViews(*panel);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        ViewPanelTest::TearDown();
        GetViewportRenderLink() = m_SavedRender;
    }

    static QPoint Outside() { return QPoint(1200, 1000); }
    static QPoint Inside(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // Lets every pending paint run, then forgets the frames counted.
    void Settle()
    {
        QTest::qWait(100);
        s_Frames = {};
    }

    ViewportRenderLink m_SavedRender;
    ViewPanel* panel = nullptr;
};
} // namespace

TEST_F(ActiveViewportTest, ActiveViewportFallsBackFromCursorToLastClickToTheMainPanel)
{
    QCursor::setPos(Outside());
    EXPECT_EQ(GetViewportUnderMouse(), nullptr);
    EXPECT_EQ(GetActiveViewport(), panel->Get3DViewport());

    Viewport* front = panel->GetFrontViewport();
    UserInput user;
    ASSERT_TRUE(user.Press(front, Qt::LeftButton, QPoint(10, 10)).Release(front, Qt::LeftButton, QPoint(10, 10)).Run());
    QCursor::setPos(Outside());
    EXPECT_EQ(GetLastClickedViewport(), front);
    EXPECT_EQ(GetActiveViewport(), front);
    EXPECT_EQ(GetActiveCPlane(), front->GetCPlane());

    QCursor::setPos(Inside(panel->GetRightViewport()));
    EXPECT_EQ(GetActiveViewport(), panel->GetRightViewport());

    // The last clicked viewport hidden by a single-view mode: the viewport shown alone.
    QCursor::setPos(Outside());
    panel->SetViewMode(ViewPanel::ViewMode_Top);
    EXPECT_EQ(GetActiveViewport(), panel->GetTopViewport());

    m_Window.reset();
    EXPECT_EQ(GetLastClickedViewport(), nullptr);
    EXPECT_EQ(GetActiveViewport(), nullptr);
    EXPECT_EQ(GetActiveCPlane(), c_WorldPlane);
}

TEST_F(ActiveViewportTest, ViewportAtAPointLooksTwoParentsUp)
{
    Viewport* right = panel->GetRightViewport();
    auto* child = new QWidget(right);
    child->setGeometry(10, 10, 80, 80);
    auto* grandchild = new QWidget(child);
    grandchild->setGeometry(10, 10, 60, 60);
    auto* deepest = new QWidget(grandchild);
    deepest->setGeometry(10, 10, 40, 40);
    child->show();
    grandchild->show();
    deepest->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(GetViewport(right->mapToGlobal(QPoint(15, 15))), right);
    EXPECT_EQ(GetViewport(right->mapToGlobal(QPoint(25, 25))), right);
    EXPECT_EQ(GetViewport(right->mapToGlobal(QPoint(40, 40))), nullptr);
    EXPECT_EQ(GetViewport(right->mapToGlobal(QPoint(150, 150))), right);
    EXPECT_FALSE(IsViewport(nullptr));
    EXPECT_TRUE(IsViewport(right));
}

TEST_F(ActiveViewportTest, WheelGoesToScrollableWebContentElseToTheViewportUnderTheCursorElseTheActiveOne)
{
    QWebView web;
    web.setGeometry(650, 0, 300, 300);
    QSignalSpy loaded(&web, &QWebView::loadFinished);
    web.setHtml(R"(<html><body style="margin:0; overflow:hidden">
        <div id="list" style="height:100px; overflow:auto"><div style="height:1000px">long</div></div>
        <p style="height:100px; margin:0">plain</p></body></html>)");
    web.show();
    web.raise();
    ASSERT_TRUE(!loaded.isEmpty() || loaded.wait(5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&web));
    QWebFrame* frame = web.page()->mainFrame();

    // Over the scrolling list: the page scrolls, no viewport sees the wheel.
    QCursor::setPos(web.mapToGlobal(QPoint(50, 50)));
    EXPECT_TRUE(IsMouseOverScrollableControl());
    QWheelEvent overList(QPoint(50, 50), web.mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_TRUE(DispatchMouseWheel(&web, &overList));
    EXPECT_GT(frame->evaluateJavaScript("document.getElementById('list').scrollTop").toInt(), 0);
    RecordNavigation(*panel);
    EXPECT_TRUE(s_Wheels.empty());

    // Over the page's plain part: the active viewport (the main panel's 3D one) takes it.
    QCursor::setPos(web.mapToGlobal(QPoint(50, 150)));
    EXPECT_FALSE(IsMouseOverScrollableControl());
    QWheelEvent overPlain(QPoint(50, 150), web.mapToGlobal(QPoint(50, 150)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_TRUE(DispatchMouseWheel(&web, &overPlain));
    RecordNavigation(*panel);
    ASSERT_EQ(s_Wheels.size(), 1u);
    EXPECT_EQ(s_Wheels[0], std::make_pair(int(Viewport_3D), 0));

    // Over a viewport: that viewport, as a wheel or, for a trackpad scroll, as a two-finger gesture.
    s_Wheels.clear();
    Viewport* right = panel->GetRightViewport();
    Wheel(right, Inside(right));
    RecordNavigation(*panel);
    Wheel(right, Inside(right), Qt::ScrollBegin);
    RecordNavigation(*panel);
    ViewSettings& settings = GetViewSettings();
    const ViewSettings saved = settings;
    settings.useTrackpadScrollAsMouseWheel = true;
    Wheel(right, Inside(right), Qt::ScrollUpdate);
    RecordNavigation(*panel);
    settings = saved;
    const std::vector<std::pair<int, int>> expected = {
        {Viewport_Right, 0}, {Viewport_Right, 2}, {Viewport_Right, 0}};
    EXPECT_EQ(s_Wheels, expected);

    // A trackpad scroll outside every viewport, and any wheel while a flyout is open, is swallowed.
    s_Wheels.clear();
    QCursor::setPos(web.mapToGlobal(QPoint(50, 150)));
    QWheelEvent gesture(QPoint(50, 150), web.mapToGlobal(QPoint(50, 150)), QPoint(0, -3), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
    EXPECT_TRUE(DispatchMouseWheel(&web, &gesture));
    GetViewLinks().isFlyoutOpen = [] { return true; };
    Wheel(right, Inside(right));
    RecordNavigation(*panel);
    EXPECT_TRUE(s_Wheels.empty());
}

TEST_F(ActiveViewportTest, GeometryChangesInOneEventPaintEachViewportOnce)
{
    ASSERT_NE(GetGeometryDatabase(), nullptr);
    const bool initialized = g_Initialized;
    g_Initialized = true;
    Settle();
    QTimer::singleShot(0, []
                       {
                           IncrementGeometryDatabaseRevision();
                           IncrementGeometryDatabaseRevision();
                       });
    QTest::qWait(200);
    EXPECT_EQ(s_Frames, (std::array<int, 4>{1, 1, 1, 1}));

    // An event without a change paints nothing, unless a deferred repaint was asked for.
    Settle();
    QTimer::singleShot(0, [] {});
    QTest::qWait(100);
    EXPECT_EQ(s_Frames, (std::array<int, 4>{0, 0, 0, 0}));
    QTimer::singleShot(0, [] { DeferInvalidateViewports(); });
    QTest::qWait(200);
    EXPECT_EQ(s_Frames, (std::array<int, 4>{1, 1, 1, 1}));
    g_Initialized = initialized;
}

TEST_F(ActiveViewportTest, PaintAskedForWhileAnotherViewportPaintsIsStillPainted)
{
    Settle();
    s_RepaintInsideFrame = panel->Get3DViewport();
    panel->GetTopViewport()->repaint();
    EXPECT_EQ(s_Frames[Viewport_Top], 1);
    QTest::qWait(100);
    EXPECT_EQ(s_Frames[Viewport_3D], 1);
    EXPECT_EQ(s_Frames[Viewport_Front], 0);
}
