// 3D text and text hit tests: planes turned to read from the view (seen from behind, upside down, vertical,
// in perspective); text on a plane drawn from the front and from behind, read back as pixels and compared
// with the same text drawn by the toolkit's raster engine (never mirrored); selection windows against
// screen and plane text.

#include "OffscreenTarget.h"
#include "TextFixture.h"

#include "platform/renderer/RenderState.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/TextDrawing.h"
#include "render/TextLayout.h"
#include "render/TextHitTests.h"
#include "render/TextOrientation.h"

#include <QFontMetricsF>
#include <QPainter>

#include <string>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;
using Plane = BaseParamPlane<double>;

class Text3DTest : public TextFixture
{
};

View TopView(int size)
{
    View view;
    view.SetToDefaultView(c_WorldPlane, View_Top, true, true);
    view.SetScreenSize(size, size);
    view.SetScale(size);
    return view;
}

} // namespace

TEST_F(Text3DTest, PlanesTurnToReadLeftToRightAndNeverMirrored)
{
    const View top = TopView(256);
    View perspective = top;
    perspective.SwitchToPerspective();
    const struct
    {
        const char* name;
        const View* view;
        Plane plane;
        bool checkAlways;
        bool flippedX, flippedY;
    } cases[] = {
        // Seen from behind: the normal points away from the camera and the text runs right to left.
        {"behind", &top, {{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, false, true, false},
        // Facing the viewer but upside down: left alone unless the check is forced.
        {"upside down", &top, {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, false, false, false},
        {"upside down, forced", &top, {{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, true, true},
        // Running straight down the screen: turned to run up (half a turn in its plane).
        {"downward", &top, {{0, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}, true, true, true},
        {"upward", &top, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, true, false, false},
        {"perspective backwards", &perspective, {{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, true, true, false},
        {"readable", &top, {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, false, false, false},
    };
    for (const auto& c : cases)
    {
        Plane out;
        bool x = false, y = false;
        OrientText3D(*c.view, c.plane, out, 40, 10, c.checkAlways, nullptr, x, y);
        EXPECT_EQ(x, c.flippedX) << c.name;
        EXPECT_EQ(y, c.flippedY) << c.name;
        if (!c.flippedX && !c.flippedY)
            EXPECT_EQ(out.xaxis, c.plane.xaxis) << c.name;
        else if (std::string(c.name) == "downward")
            EXPECT_EQ(out.xaxis, (P3{0, 1, 0})) << c.name;
    }
    // Turned about y, the text keeps its box: its far end becomes its origin.
    Plane turned({0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1});
    FlipX(turned, 40);
    EXPECT_EQ(turned.origin, (P3{-40, 0, 0}));
    EXPECT_EQ(turned.xaxis, (P3{1, 0, 0}));
    EXPECT_EQ(turned.zaxis, (P3{0, 0, 1}));
}

// The same text on a plane seen from the front and from behind (its normal, towards the text's reader,
// away from the camera, so it runs backwards), turned by the orientation and drawn: both read like the
// raster engine's text, within a pixel.
TEST_F(Text3DTest, TextOnAPlaneReadsTheSameFromTheFrontAndFromBehind)
{
    OffscreenTarget target(256);
    const View view = target.PixelView();
    TextLayout layout;
    RenderTextLayout(TextRender_Atlas, TextAlign_Left, L"Plane text", layout);
    const auto [w, h] = RenderTextGetSize(layout);
    // The text box's top left at screen (28, 78): world (-100, 50) in the one-unit-a-pixel Top view.
    const Plane front({-100, 50, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1});
    const Plane behind({-100 + double(w), 50, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1});

    QImage reference(target.Size(), target.Size(), QImage::Format_RGB32);
    reference.fill(Qt::black);
    {
        QPainter painter(&reference);
        painter.setFont(PainterFont());
        painter.setPen(Qt::white);
        painter.drawText(QPointF(28, 78 + QFontMetricsF(PainterFont()).ascent()), QStringLiteral("Plane text"));
    }
    for (const bool fromBehind : {false, true})
    {
        const Plane& plane = fromBehind ? behind : front;
        Plane oriented;
        bool x = false, y = false;
        OrientText3D(view, plane, oriented, w, h, false, nullptr, x, y);
        EXPECT_EQ(x, fromBehind);
        EXPECT_FALSE(y);
        const std::vector<uint32_t> pixels = target.Frame(
            view, 0x000000FF, GetText3DProgram(),
            [] { TextureVertexRenderBatch::SetRenderState(bgfx::state::WriteRgb | bgfx::state::BlendAlpha); },
            [&]
            {
                TextureVertexRenderBatch batch;
                bgfx::TextureHandle font;
                RenderText3D(GetUIFontTexture(), layout, oriented, w, h, 1, 0, view, 0xFFFFFFFF, batch, font, nullptr);
            });
        const QImage drawn = TargetImage(pixels, target.Size());
        if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
            drawn.save(QString::fromLocal8Bit(dir) + (fromBehind ? "/text3d_behind.png" : "/text3d_front.png"));
        const QRect band(0, 70, target.Size(), 30);
        EXPECT_LE(LargestInkShift(InkProfile(drawn, band, true), InkProfile(reference, band, true)), 1.25)
            << (fromBehind ? "behind" : "front");
        EXPECT_LE(LargestInkShift(InkProfile(drawn, band, false), InkProfile(reference, band, false)), 1.25)
            << (fromBehind ? "behind" : "front");
    }
}

// Selection windows against text: containment wants the whole text inside, crossing one glyph touched; a
// window in the gap between two letters touches none.
TEST_F(Text3DTest, WindowsContainOrCrossScreenAndPlaneText)
{
    using P2 = BasePoint2D<double>;
    OffscreenTarget target(256);
    const View view = target.PixelView();
    TextLayout spaced;
    RenderTextLayout(TextRender_Atlas, TextAlign_Left, L"I    I", spaced);
    const QorRect rect(0, 0, 200, 40);
    const double width = spaced.boundingRect().width(), top = (40 - spaced.boundingRect().height()) / 2;
    FontTexture* ui = GetUIFontTexture();
    const struct
    {
        const char* name;
        P2 p0, p1;
        bool crossing, hit;
    } screen[] = {
        {"around", {-1, 0}, {201, 40}, false, true},
        {"half", {-1, 0}, {width / 2, 40}, false, false},
        {"first letter", {0, top + 2}, {4, top + 6}, true, true},
        {"gap", {width / 2 - 2, top + 2}, {width / 2 + 2, top + 6}, true, false},
        {"beside", {width + 10, 0}, {width + 20, 40}, true, false},
    };
    for (const auto& c : screen)
        EXPECT_EQ(WindowHitTestText(ui, spaced, rect, RenderTextHoriz_Left, view, c.p0, c.p1, c.crossing), c.hit)
            << c.name;

    // The text's top left at screen (28, 78), as above; as atlas glyphs and as glyph geometry alike.
    const Plane plane({-100, 50, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1});
    const struct
    {
        const char* name;
        P2 p0, p1;
        bool crossing, hit;
    } planar[] = {
        {"around", {20, 70}, {200, 110}, false, true},
        {"too small", {30, 80}, {60, 100}, false, false},
        {"on the P", {30, 82}, {34, 86}, true, true},
        {"away", {150, 150}, {160, 160}, true, false},
    };
    for (const TextRender_t kind : {TextRender_Atlas, TextRender_Geometry})
    {
        TextLayout layout;
        RenderTextLayout(kind, TextAlign_Left, L"Plane text", layout);
        for (const auto& c : planar)
            EXPECT_EQ(WindowHitTestText3D(ui, kind, layout, plane, 0, 0, 1, view, c.p0, c.p1, c.crossing), c.hit)
                << c.name << (kind == TextRender_Geometry ? ", geometry" : ", atlas");
    }
    // Glyphs without an outline are never inside a window, however large.
    TextLayout blank;
    RenderTextLayout(TextRender_Geometry, TextAlign_Left, L"   ", blank);
    EXPECT_FALSE(WindowHitTestText3D(ui, TextRender_Geometry, blank, plane, 0, 0, 1, view, {-1e6, -1e6}, {1e6, 1e6},
                                     false));
}
