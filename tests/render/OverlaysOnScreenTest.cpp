// The overlays of shown viewports, read back from the screen: a labelled point's tag and text, a
// menu-launcher tag, the axis icon, the view titles, the foreground borders and the rubber band while the
// user drags it.

#include "../views/ViewportInputFixture.h"
#include "FrameFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/PointObject.h"
#include "render/FontTexture.h"
#include "render/FrameSettings.h"
#include "render/OverlayPasses.h"
#include "render/RendererSetup.h"
#include "render/TextSettings.h"
#include "views/MenuLauncherTag.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

#include <QPainter>

namespace
{
using P3 = BasePoint3D<double>;

class OverlaysOnScreenTest : public ViewportInputTest
{
protected:
    OverlaysOnScreenTest()
    {
        m_PanelSize = QSize(400, 300);
        m_PanelMode = ViewPanel::ViewMode_Top;
    }
    void SetUp() override
    {
        ViewportInputTest::SetUp();
        if (IsSkipped())
            return;
        InitializeBGFX();
        ASSERT_TRUE(IsBGFXInitialized());
        m_Frame = GetFrameSettings();
        m_Text = GetTextSettings();
        GetFrameSettings().showAxisIcon = true;
        GetFrameSettings().showViewTitles = true;
        // The overlays are read against a bare background.
        GetFrameSettings().grid.showGrid = GetFrameSettings().grid.showGridAxes = false;
        GetTextSettings().uiFontFamily = L"DejaVu Sans";
        GetTextSettings().uiFontSize = 12;
        GetTextSettings().devicePixelRatio = 1;
        ClearRenderText();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        GetFrameSettings() = m_Frame;
        GetTextSettings() = m_Text;
        ViewportInputTest::TearDown();
    }

    // The viewport as shown, after it drew itself.  No events are processed meanwhile: inside a drag they
    // would take the user's next step from the drag's own wait.
    static QImage Shown(Viewport& viewport)
    {
        viewport.repaint();
        const QPoint origin = viewport.mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), viewport.width(), viewport.height())
            .toImage();
    }

    FrameSettings m_Frame;
    TextSettings m_Text;
};

bool Near(QRgb pixel, QRgb want, int tolerance)
{
    return ChannelDistance(pixel, want) <= tolerance;
}

// Whether any pixel of the rectangle differs from the background by more than the tolerance.
bool AnyInk(const QImage& image, const QRect& rect, QRgb background, int tolerance)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (!Near(image.pixel(x, y), background, tolerance))
                return true;
    return false;
}
} // namespace

TEST_F(OverlaysOnScreenTest, LabelsTagsAxisIconTitleBordersAndRubberBandShowAtTheirPlaces)
{
    ASSERT_EQ(panel->devicePixelRatioF(), 1.0) << "run without a scale factor";
    Viewport& top = *panel->GetViewport(Viewport_Top);
    const QRgb background = 0xFF000000 | GetViewSettings().backgroundColor;
    // The views fit the label alone, whatever earlier window tests of the program left in the document.
    GetGeometryDatabase()->DestroyAllGeometry();
    GetGeometryDatabase()->AddObject(CreateLabelPointObject({0, 0, 0}, L"Label text"));
    top.GetTags().push_back({QPoint(60, 120), 22, 14, L"", MenuLauncherTag_Hover});
    ResetViewports(ResetMode_All);
    int px = 0, py = 0;
    top.GetView().ProjectPointToScreen(P3{0, 0, 0}, px, py);

    // The rubber band from (90, 180), where the button went down, to the cursor, pictured while the drag
    // goes on.
    QImage during;
    PutCursor(&top, QPoint(90, 180));
    UserInput user;
    user.Move(&top, QPoint(180, 250));
    user.Release(&top, Qt::LeftButton, QPoint(180, 250));
    user.Start();
    QPoint start(90, 180), end;
    struct Grabbing
    {
        Viewport* viewport;
        QImage* image;
    } grabbing{&top, &during};
    top.DragScreenRect(
        true, false, start, end,
        [](SelectionViewport*, QPoint, QPoint corner, void* data)
        {
            auto* g = static_cast<Grabbing*>(data);
            if (corner == QPoint(180, 250))
                *g->image = Shown(*g->viewport);
        },
        &grabbing);
    EXPECT_TRUE(user.Finish());
    ASSERT_FALSE(during.isNull());
    if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
        during.save(QString::fromLocal8Bit(dir) + "/overlays_top.png");

    const QRgb black = 0xFF000000;
    // The rubber band: its four sides in the unselected line colour, nothing inside.
    EXPECT_TRUE(Near(during.pixel(135, 180), black, 110)) << std::hex << during.pixel(135, 180);
    EXPECT_TRUE(Near(during.pixel(135, 250), black, 110));
    EXPECT_TRUE(Near(during.pixel(90, 215), black, 110));
    EXPECT_TRUE(Near(during.pixel(180, 215), black, 110));
    EXPECT_FALSE(AnyInk(during, QRect(110, 195, 50, 40), background, 8));

    // The label: the pin around the point, the box with text to its right.
    EXPECT_TRUE(AnyInk(during, QRect(px - 6, py - 6, 13, 13), background, 40));
    EXPECT_TRUE(AnyInk(during, QRect(px + 20, py - 8, 70, 16), background, 40));
    EXPECT_FALSE(AnyInk(during, QRect(px - 40, py - 8, 25, 16), background, 8));

    // The menu-launcher tag centred on its place, opaque when hovered.
    EXPECT_TRUE(AnyInk(during, QRect(55, 115, 11, 11), background, 40));
    EXPECT_FALSE(AnyInk(during, QRect(30, 100, 10, 40), background, 8));

    // The axis icon of the Top view: its origin 23 pixels from the left and the bottom, x to the right.
    const int H = top.height();
    EXPECT_TRUE(Near(during.pixel(23 + 15, H - 23), 0xFFA0A0A0, 40)) << std::hex << during.pixel(38, H - 23);
    EXPECT_TRUE(Near(during.pixel(23, H - 23 - 15), 0xFFA0A0A0, 40));
    // The title in the top left, the borders along every edge.
    EXPECT_TRUE(AnyInk(during, QRect(10, 6, 60, 16), background, 60));
    for (const QPoint& edge : {QPoint(2, H / 2), QPoint(top.width() - 3, H / 2), QPoint(top.width() / 2, 2),
                               QPoint(top.width() / 2, H - 3)})
        EXPECT_FALSE(Near(during.pixel(edge), background, 8)) << edge.x() << ", " << edge.y();

    // Once the drag ended, the band is gone.
    const QImage after = Shown(top);
    EXPECT_TRUE(Near(after.pixel(135, 215), background, 8));
    EXPECT_FALSE(Near(after.pixel(135, 180), black, 110));
}
