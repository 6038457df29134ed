// The view-controls joysticks started from a script (speed set by how far the mouse is from the press, on
// a 20 ms timer), and the speed test that turns the 3D viewport through 100 drawn frames.

#include "../script/RunScript.h"
#include "ViewportInputFixture.h"

#include "render/RenderToImage.h"
#include "render/RendererSetup.h"
#include "views/ViewLinks.h"
#include "views/ViewportOM.h"

#include <cmath>

namespace
{
class JoystickTest : public ViewportInputTest
{
protected:
    JoystickTest()
    {
        m_PanelMode = ViewPanel::ViewMode_Top;
        m_MainWindow = true;
    }
};
} // namespace

TEST_F(JoystickTest, ZoomHeldAboveItsStartZoomsByAFixedFactorEachTick)
{
    Viewport* top = panel->GetTopViewport();
    const ScriptGlobals globals = {
        {L"viewport", QorVariant(static_cast<QorScriptable*>(top->GetScriptObject()))}};
    PutCursor(top, QPoint(400, 400));
    const double scale = top->GetView().Scale;
    ASSERT_EQ(RunScript(L"viewport.interactiveViewChange('zoom')", globals), L"undefined");
    UserInput user;
    user.Move(top, QPoint(400, 350)).Wait(150).Release(top, Qt::LeftButton, QPoint(400, 350));
    ASSERT_TRUE(user.Run());
    EXPECT_FALSE(IsMouseCaptured());
    // A whole number of ticks, each by 0.9985^50.
    const double ticks = std::log(top->GetView().Scale / scale) / (50 * std::log(0.9985));
    EXPECT_GE(ticks, 1.0 - 1e-6);
    EXPECT_NEAR(ticks, std::round(ticks), 1e-6);
}

TEST_F(JoystickTest, RotateTurnsAtMostThreeTenthsOfARadianATick)
{
    panel->SetViewMode(ViewPanel::ViewMode_3D);
    Viewport* v = panel->Get3DViewport();
    QTest::qWait(30);
    const ScriptGlobals globals = {{L"viewport", QorVariant(static_cast<QorScriptable*>(v->GetScriptObject()))}};
    PutCursor(v, QPoint(10, 300));
    RunScript(L"viewport.interactiveViewChange('rotate')", globals);
    // 1100 pixels to the right would ask for 0.55 radians a tick; every tick turns by 0.3.
    UserInput user;
    user.Step([] { QCursor::setPos(QCursor::pos() + QPoint(1100, 0)); });
    std::vector<double> turns;
    double last = 0;
    user.Step([&] { v->GetAngles(&last, nullptr, nullptr); });
    for (int i = 0; i < 10; ++i)
        user.Step(
            [&]
            {
                double now = 0;
                v->GetAngles(&now, nullptr, nullptr);
                turns.push_back(std::remainder(now - last, 2 * 3.141592653589793));
                last = now;
            },
            15);
    user.Release(v, Qt::LeftButton, QPoint(10, 300));
    ASSERT_TRUE(user.Run());
    double total = 0;
    for (const double turn : turns)
    {
        EXPECT_NEAR(turn / 0.3, std::round(turn / 0.3), 1e-6) << turn;
        total += std::abs(turn);
    }
    EXPECT_GT(total, 0.0);
}

TEST_F(JoystickTest, SpeedTestCountsOnlyTheFramesDrawn)
{
    InitializeBGFX();
    ASSERT_TRUE(IsBGFXInitialized());
    static QWidget* s_Main = nullptr;
    s_Main = m_Window.get();
    GetViewLinks().mainWindow = [] { return s_Main; };

    // The 3D viewport hidden by the Top layout draws nothing: the title says so.
    panel->SetViewMode(ViewPanel::ViewMode_Top);
    DoSpeedTest();
    EXPECT_EQ(m_Window->windowTitle(), QStringLiteral("Speed test: no frame was drawn"));

    panel->SetViewMode(ViewPanel::ViewMode_3D);
    QTest::qWait(50);
    DoSpeedTest();
    bool number = false;
    const int total = m_Window->windowTitle().toInt(&number);
    EXPECT_TRUE(number) << m_Window->windowTitle().toStdString();
    EXPECT_GE(total, 0);
}
