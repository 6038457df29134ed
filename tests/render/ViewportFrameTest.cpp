// Viewports drawn through the renderer into their native windows, read back from the screen.

#include "../views/ViewPanelFixture.h"

#include "platform/renderer/Renderer.h"
#include "render/RendererSetup.h"
#include "render/Screenshot.h"
#include "render/ViewportFrame.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"
#include "views/ViewportRenderLink.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <array>

namespace
{
// Per Viewport_Type: Top, Front, Right, 3D.
constexpr std::array<QRgb, 4> c_Colors = {0xFFC03020, 0xFF20A040, 0xFF2040D0, 0xFFE0C020};
std::array<int, 4> s_Frames;

// Clears each viewport to its own colour and counts its frames.
void DrawTestFrame(Viewport& viewport, ViewportRenderRecord&)
{
    FrameBuffer* target = GetWindowFrameBuffer(viewport);
    ASSERT_NE(target, nullptr);
    ++s_Frames[viewport.GetType()];
    const QRgb color = c_Colors[viewport.GetType()];
    const bgfx::ViewId id = viewport.GetViewId();
    bgfx::setViewFrameBuffer(id, target->handle);
    bgfx::setViewRect(id, 0, 0, uint16_t(target->width), uint16_t(target->height));
    bgfx::setViewClear(id, bgfx::c_ClearColor, uint32_t(color) << 8 | 0xFF);
    bgfx::touch(id);
    bgfx::frame();
}

class ViewportFrameTest : public ViewPanelTest
{
protected:
    void SetUp() override
    {
        ViewPanelTest::SetUp();
        if (IsSkipped())
            return;
        InitializeBGFX();
        ASSERT_TRUE(IsBGFXInitialized());
        m_SavedRender = GetViewportRenderLink().render;
        GetViewportRenderLink().render = &DrawTestFrame;
        s_Frames = {};
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        GetViewportRenderLink().render = m_SavedRender;
        ViewPanelTest::TearDown();
    }

    // Whether each shown viewport's rectangle, in device pixels, shows its colour up to its edges; the
    // first mismatch in why.
    static bool ColorsMatch(const ViewPanel& panel, const QImage& image, std::string& why)
    {
        const double ratio = image.width() / double(panel.width());
        for (const Viewport* viewport : panel.GetViewports())
        {
            if (!viewport->isVisible())
                continue;
            const QRect r = viewport->geometry();
            const QRect device(QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
                               QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1));
            const QRgb want = c_Colors[viewport->GetType()] & 0xFFFFFF;
            for (const QPoint& p : {device.topLeft(), device.topRight(), device.bottomLeft(),
                                    device.bottomRight(), device.center()})
                if ((image.pixel(p) & 0xFFFFFF) != want)
                {
                    why = "viewport type " + std::to_string(viewport->GetType()) + " at " + std::to_string(p.x()) +
                          "," + std::to_string(p.y());
                    return false;
                }
        }
        return true;
    }

    // The screen shows each viewport in its colour, and each window frame buffer has the viewport's device
    // size.  A few tries, in case another test's window was mapped over this one in between.
    QImage ExpectColors(const ViewPanel& panel)
    {
        QImage image;
        std::string why;
        bool match = false;
        for (int attempt = 0; attempt < 5 && !match; ++attempt)
        {
            image = Grab(panel);
            match = ColorsMatch(panel, image, why);
        }
        EXPECT_TRUE(match) << why;
        for (const Viewport* viewport : panel.GetViewports())
        {
            if (!viewport->isVisible())
                continue;
            const FrameBuffer* target = GetWindowFrameBuffer(*viewport);
            EXPECT_NE(target, nullptr);
            if (!target)
                continue;
            const QSize device = DevicePixelSize(viewport->size(), viewport->window()->devicePixelRatioF());
            EXPECT_EQ(int(target->width), device.width());
            EXPECT_EQ(int(target->height), device.height());
        }
        return image;
    }

    decltype(ViewportRenderLink::render) m_SavedRender = nullptr;
};
} // namespace

TEST_F(ViewportFrameTest, SplitSingleAndResizedPanelsShowEachViewportInItsRectangle)
{
    ViewPanel* panel = ShowPanel(801, 601);
    EXPECT_EQ(panel->GetTopViewport()->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(panel->GetRightViewport()->geometry(), QRect(400, 300, 401, 301));
    const QImage image = ExpectColors(*panel);
    if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
        image.save(QString::fromLocal8Bit(dir) + "/viewpanel.png");

    m_Window->resize(640, 400);
    panel->resize(640, 400);
    ExpectColors(*panel);

    panel->SetViewMode(ViewPanel::ViewMode_Front);
    EXPECT_FALSE(panel->GetTopViewport()->isVisible());
    EXPECT_EQ(panel->GetFrontViewport()->geometry(), QRect(0, 0, 640, 400));
    ExpectColors(*panel);

    panel->SetViewMode(ViewPanel::ViewMode_Split);
    ExpectColors(*panel);
}

// Also run with QT_SCALE_FACTOR=2 (a test of its own): the frame buffers follow the device size.
TEST_F(ViewportFrameTest, FrameBuffersFollowTheDeviceSize)
{
    ViewPanel* panel = ShowPanel(401, 301);
    ExpectColors(*panel);
    m_Window->resize(300, 200);
    panel->resize(300, 200);
    ExpectColors(*panel);
    const FrameBuffer* target = GetWindowFrameBuffer(*panel->GetTopViewport());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(int(target->width), qRound(150 * panel->devicePixelRatioF()));
}

TEST_F(ViewportFrameTest, RendererShutdownReleasesWindowFrameBuffersAndARestartMakesThemAgain)
{
    ViewPanel* panel = ShowPanel(200, 100);
    ExpectColors(*panel);
    ShutdownBGFX();
    for (const Viewport* viewport : panel->GetViewports())
        EXPECT_EQ(viewport->GetRenderRecord(), nullptr);
    InitializeBGFX();
    for (Viewport* viewport : panel->GetViewports())
        viewport->update();
    ExpectColors(*panel);
}

TEST_F(ViewportFrameTest, ScreenshotsCaptureTheAreaShown)
{
    ViewPanel* panel = ShowPanel(400, 300, true);
    ExpectColors(*panel);
    QImage image;
    // Raised and tried again in case another test's window covered this one in between.
    auto shoot = [&](int area, QRgb expected)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            m_Window->raise();
            QTest::qWait(50);
            TakeScreenshot(area, false, image);
            if (!image.isNull() && (image.pixel(10, 10) & 0xFFFFFF) == (expected & 0xFFFFFF))
                return;
        }
    };
    shoot(ParseScreenshotArea(L"TOP"), c_Colors[Viewport_Top]);
    ASSERT_EQ(image.size() / panel->devicePixelRatioF(), QSize(200, 150));
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, c_Colors[Viewport_Top] & 0xFFFFFF);

    // In a single-view mode a viewport's area is the whole panel.
    panel->SetViewMode(ViewPanel::ViewMode_Front);
    ExpectColors(*panel);
    shoot(ScreenshotArea_Top, c_Colors[Viewport_Front]);
    EXPECT_EQ(image.size() / panel->devicePixelRatioF(), QSize(400, 300));
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, c_Colors[Viewport_Front] & 0xFFFFFF);

    // Without a main window nothing is captured.
    m_Window.reset();
    QImage untouched(3, 3, QImage::Format_ARGB32);
    TakeScreenshot(ScreenshotArea_ViewPanel, false, untouched);
    EXPECT_EQ(untouched.size(), QSize(3, 3));
}
