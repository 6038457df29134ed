// Text layout and drawing: line ends, alignment, sizes, and screen text read back as pixels and compared with
// the same text drawn by the toolkit's raster engine.

#include "OffscreenTarget.h"
#include "TextFixture.h"

#include "platform/renderer/RenderState.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"
#include "render/TextDrawing.h"
#include "render/TextLayout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class TextLayoutTest : public TextFixture
{
};

std::vector<std::wstring> Lines(const TextLayout& layout)
{
    std::vector<std::wstring> lines;
    for (const TextLayout::LayoutInfo& info : layout.lines())
        lines.push_back(info.layout->text().toStdWString());
    return lines;
}

double LineCentre(const TextLayout::LayoutInfo& info)
{
    const QRectF rect = info.line.naturalTextRect();
    return rect.left() + rect.width() / 2;
}

struct ScreenText
{
    const char* name;
    std::wstring text;
    QorRect rect;
    RenderTextHoriz_t horiz;
};
} // namespace

TEST_F(TextLayoutTest, LineEndsSplitLinesAndATrailingLineFeedAddsASpace)
{
    const struct
    {
        std::wstring text;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"a\r\nb", {L"a", L"b"}},
        {L"a\rb", {L"a", L"b"}},
        {L"a\n", {L"a", L" "}},
        {L"a\n\nb", {L"a", L" ", L"b"}},
        {L"one", {L"one"}},
    };
    for (const auto& c : cases)
    {
        TextLayout layout;
        RenderTextLayout(TextRender_Atlas, TextAlign_Left, c.text, layout);
        EXPECT_EQ(Lines(layout), c.lines);
    }
    TextLayout layout;
    RenderTextLayout(TextRender_Atlas, TextAlign_Left, L"", layout);
    EXPECT_TRUE(layout.empty());
    EXPECT_EQ(layout.boundingRect(), QRectF(0, 0, 0, 0));
    RenderTextLayout(nullptr, TextRender_Atlas, TextAlign_Left, L"x", layout);
    EXPECT_TRUE(layout.empty());
}

// Text from files: lone surrogates, mixed line ends, combining marks and right-to-left runs, 100,000
// characters of it, lays out into one line per line end and measures.
TEST_F(TextLayoutTest, LongMixedTextLaysOutAndMeasures)
{
    std::wstring text;
    const std::wstring piece = std::wstring(L"e\u0301 \u05E9\u05DC\u05D5\u05DD abc") + wchar_t(0xD800) + L"x\r\n" +
                               std::wstring(L"\u0627\u0644\u0639\u0631\u0628\u064A\u0629\r") + wchar_t(0xDFFF) + L"z\n";
    while (text.size() < 100000)
        text += piece;
    TextLayout layout;
    RenderTextLayout(TextRender_Atlas, TextAlign_Right, text, layout);
    const size_t pieces = (text.size() + piece.size() - 1) / piece.size();
    // Three line ends a piece, and the trailing line feed's line of one space.
    EXPECT_EQ(layout.lines().size(), 3 * pieces + 1);
    const auto [w, h] = RenderTextGetSize(layout);
    EXPECT_GT(w, 50);
    EXPECT_GE(h, int(layout.lines().size()) * 15);
}

TEST_F(TextLayoutTest, CentredLinesCentreWithinTheWidestAndSizesRoundUp)
{
    TextLayout single, three;
    RenderTextLayout(TextRender_Atlas, TextAlign_Centre, L"Short", single);
    EXPECT_NEAR(single.lines()[0].line.naturalTextRect().left(), 0, 1e-9);
    RenderTextLayout(TextRender_Atlas, TextAlign_Centre, L"Short\nA much longer line\nMid", three);
    ASSERT_EQ(three.lines().size(), 3u);
    const double centre = LineCentre(three.lines()[1]);
    EXPECT_GT(three.lines()[0].line.naturalTextRect().left(), 10);
    for (const TextLayout::LayoutInfo& info : three.lines())
        EXPECT_NEAR(LineCentre(info), centre, 0.5);

    const QFontMetricsF metrics(PainterFont());
    const auto [w, h] = RenderTextGetSize(three);
    EXPECT_EQ(w, int(std::ceil(metrics.horizontalAdvance(QStringLiteral("A much longer line")))));
    EXPECT_EQ(h, int(std::ceil(3 * (metrics.ascent() + metrics.descent()))));
    const auto [lw, lh] = RenderTextGetLineSize(three);
    EXPECT_EQ(lw, w);
    EXPECT_EQ(lh, int(std::ceil(metrics.ascent() + metrics.descent())));
}

// The view title, a label of three lines ended by CR, CRLF and a trailing LF, and right-placed text in a
// 200-pixel rectangle: every glyph's ink lies where the raster engine puts it, within a pixel.
TEST_F(TextLayoutTest, ScreenTextMatchesTheRasterEngine)
{
    OffscreenTarget target(256);
    const View view = target.PixelView();
    const ScreenText texts[] = {
        {"title", L"Perspective", {10, 15, 10, 15}, RenderTextHoriz_Left},
        {"label", L"Line one\rTwo\r\nThree\n", {20, 100, 20, 100}, RenderTextHoriz_Left},
        {"right", L"Right", {28, 200, 228, 220}, RenderTextHoriz_Right},
    };
    std::vector<TextLayout> layouts(std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i)
        RenderTextLayout(TextRender_Atlas, TextAlign_Left, texts[i].text, layouts[i]);
    const std::vector<uint32_t> pixels = target.Frame(
        view, 0x000000FF, GetTextProgram(),
        [] { TextureVertexRenderBatch::SetRenderState(bgfx::state::WriteRgb | bgfx::state::BlendAlpha); },
        [&]
        {
            TextureVertexRenderBatch batch;
            bgfx::TextureHandle font;
            for (size_t i = 0; i < std::size(texts); ++i)
                RenderText(layouts[i], texts[i].rect, 0, texts[i].horiz, view, 0xFFFFFFFF, batch, font);
        });
    const QImage drawn = TargetImage(pixels, target.Size());

    // The reference: each line at its baseline, the block centred on the rectangle vertically.
    QImage reference(target.Size(), target.Size(), QImage::Format_RGB32);
    reference.fill(Qt::black);
    QPainter painter(&reference);
    painter.setFont(PainterFont());
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(PainterFont());
    const double lineHeight = metrics.ascent() + metrics.descent();
    std::vector<std::pair<int, int>> bands;
    for (const ScreenText& text : texts)
    {
        QStringList lines = QString::fromStdWString(text.text).replace("\r\n", "\n").replace('\r', '\n').split('\n');
        if (lines.back().isEmpty())
            lines.back() = QStringLiteral(" ");
        double width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const double x = text.horiz == RenderTextHoriz_Right ? text.rect.right - width : text.rect.left;
        double y = text.rect.top + (text.rect.Height() - lines.size() * lineHeight) / 2;
        for (const QString& line : lines)
        {
            painter.drawText(QPointF(x, y + metrics.ascent()), line);
            bands.push_back({int(std::floor(y)), int(std::ceil(y + lineHeight))});
            y += lineHeight;
        }
    }
    painter.end();
    if (const char* dir = std::getenv("QOR_SCREENSHOT_DIR"))
    {
        drawn.save(QString::fromLocal8Bit(dir) + "/screen_text.png");
        reference.save(QString::fromLocal8Bit(dir) + "/screen_text_reference.png");
    }

    // Per text line: the ink along the line and across it lies within a pixel of the reference's (the
    // quarter pixel more is the two rasterisers' different anti-aliasing: the raster engine places glyphs
    // at fractional positions), with as much ink in all (a glyph missing or drawn twice would change it).
    constexpr double c_Pixel = 1.25;
    for (const auto& [first, last] : bands)
    {
        const QRect band(0, first, target.Size(), last - first);
        const std::vector<double> want = InkProfile(reference, band, true), got = InkProfile(drawn, band, true);
        EXPECT_LE(LargestInkShift(got, want), c_Pixel) << "rows " << first << " to " << last;
        EXPECT_LE(LargestInkShift(InkProfile(drawn, band, false), InkProfile(reference, band, false)), c_Pixel)
            << "rows " << first << " to " << last;
        double inkGot = 0, inkWant = 0;
        for (size_t i = 0; i < want.size(); ++i)
        {
            inkGot += got[i];
            inkWant += want[i];
        }
        EXPECT_NEAR(inkGot, inkWant, 0.05 * inkWant + 1) << "rows " << first << " to " << last;
    }
}

// A line laid out again in the same font and place is the one shaped before; a new interface font (another
// size) shapes it anew instead of reusing the old font's line.
TEST_F(TextLayoutTest, LinesLaidOutAgainAreReusedOnlyInTheirFont)
{
    TextLayout first, again;
    RenderTextLayout(TextRender_Atlas, TextAlign_Left, L"End 1.25", first);
    RenderTextLayout(TextRender_Atlas, TextAlign_Left, L"End 1.25", again);
    ASSERT_EQ(first.lines().size(), 1u);
    EXPECT_EQ(first.lines()[0].layout.get(), again.lines()[0].layout.get());
    const double height = first.boundingRect().height();

    GetTextSettings().uiFontSize = 24;
    ClearRenderTextUIFont();
    TextLayout larger;
    RenderTextLayout(TextRender_Atlas, TextAlign_Left, L"End 1.25", larger);
    EXPECT_NE(larger.lines()[0].layout.get(), first.lines()[0].layout.get());
    EXPECT_GT(larger.boundingRect().height(), 1.5 * height);
}
