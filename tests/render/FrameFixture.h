#pragma once

// A document and a viewport of a hidden view panel, drawn by the frame into an off-screen frame buffer and
// read back.  The viewport is a widget, so the program's application is a widget application on the X
// display (run under xvfb-run).

#include "../views/ViewPanelFixture.h"

#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "platform/renderer/Renderer.h"
#include "render/FrameBuffer.h"
#include "render/FrameSettings.h"
#include "render/RendererSetup.h"
#include "render/ViewportRender.h"
#include "runtime/DocumentComponents.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

inline int ChannelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The largest channel difference of two pictures, and how many pixels differ at all.
inline std::pair<int, int> Compare(const QImage& a, const QImage& b)
{
    int largest = 0, differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            const int d = ChannelDistance(a.pixel(x, y), b.pixel(x, y));
            largest = std::max(largest, d);
            differing += d > 0;
        }
    return {largest, differing};
}

// The pixel a world point shows at.
inline QPoint Pixel(const View& view, const BasePoint3D<double>& point)
{
    int x = 0, y = 0;
    view.ProjectPointToScreen(point, x, y);
    return {x, y};
}

// The smallest channel distance to the colour within radius pixels of the place.
inline int NearestNear(const QImage& image, QPoint place, QRgb colour, int radius)
{
    int best = 256;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const QPoint p = place + QPoint(dx, dy);
            if (image.rect().contains(p))
                best = std::min(best, ChannelDistance(image.pixel(p), colour));
        }
    return best;
}

// A colour 0x..RRGGBB as an opaque pixel.
inline QRgb Rgb(uint32_t colour)
{
    return 0xFF000000 | (colour & 0xFFFFFF);
}

class FrameTest : public ::testing::Test
{
protected:
    static constexpr int c_Width = 320, c_Height = 240;

    void SetUp() override
    {
        if (!EnsureViewportTestApp())
            GTEST_SKIP() << "needs an X display (run under xvfb-run) and a widget application of its own";
        ASSERT_TRUE(m_SettingsDir.isValid());
        Settings.SetIniFile(m_SettingsDir.filePath("qor.ini").toStdWString());
        InitializeBGFX();
        ASSERT_TRUE(IsBGFXInitialized());
        // The document the panel starts builds no main window: once its pages loaded, the window would
        // start a new file and take away what a test put in the database while it waited.
        const DocumentBuildFunction mainWindow = GetDocumentBuildStep(DocumentBuildStep::MainWindow);
        const DocumentBuildFunction layout = GetDocumentBuildStep(DocumentBuildStep::MainWindowLayout);
        SetDocumentBuildStep(DocumentBuildStep::MainWindow, nullptr);
        SetDocumentBuildStep(DocumentBuildStep::MainWindowLayout, nullptr);
        m_Panel.reset(ViewPanel::Create(nullptr));
        SetDocumentBuildStep(DocumentBuildStep::MainWindow, mainWindow);
        SetDocumentBuildStep(DocumentBuildStep::MainWindowLayout, layout);
        // An empty database of the test's own in the document the panel started.
        ReleaseDocumentGeometryDatabase();
        m_Database = CreateDocumentGeometryDatabase();
        m_Target = std::make_unique<FrameBuffer>(QSize(c_Width, c_Height));
        for (Viewport* viewport : m_Panel->GetViewports())
            viewport->GetView().SetScreenSize(c_Width, c_Height);
        // The pictures are read against a bare background unless a test shows the grid; whatever a test
        // changes in the frame settings is put back after it.
        m_SavedFrameSettings = GetFrameSettings();
        GetFrameSettings().grid.showGrid = GetFrameSettings().grid.showGridAxes = false;
    }
    void TearDown() override
    {
        if (!IsSkipped())
            GetFrameSettings() = m_SavedFrameSettings;
        m_Target.reset();
        m_Panel.reset();
        ShutdownBGFX();
    }

    Viewport& Viewport3D() { return *m_Panel->Get3DViewport(); }

    // Fits the viewport to everything and draws one frame; the picture, top row first.
    QImage Draw(Viewport& viewport, bool fit = true)
    {
        if (fit)
        {
            BasePoint3D<double> target;
            viewport.GetView().FitToGeometry(false, false, false, target, 20, nullptr, nullptr, nullptr);
        }
        RenderViewport(viewport, *m_Target);
        return Picture();
    }

    QImage Picture() const
    {
        std::vector<uint32_t> pixels(size_t(c_Width) * c_Height);
        EXPECT_TRUE(bgfx::readTexture(m_Target->colorTexture, pixels.data()));
        QImage image(c_Width, c_Height, QImage::Format_RGBA8888);
        for (int y = 0; y < c_Height; ++y)
            std::memcpy(image.scanLine(y), &pixels[size_t(c_Height - 1 - y) * c_Width], c_Width * 4);
        return image.convertToFormat(QImage::Format_RGB32);
    }

    static void Save(const QImage& image, const char* name)
    {
        if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
            image.save(QString::fromLocal8Bit(dir) + "/" + name);
    }

    QTemporaryDir m_SettingsDir;
    FrameSettings m_SavedFrameSettings;
    GeometryDatabase* m_Database = nullptr;
    std::unique_ptr<ViewPanel> m_Panel;
    std::unique_ptr<FrameBuffer> m_Target;
};
