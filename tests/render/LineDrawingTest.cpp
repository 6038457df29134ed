// Wide lines drawn through a line batch into an off-screen target and read back:
// probes at pixel centres against the coverage the line geometry gives.

#include "OffscreenTarget.h"
#include "RendererFixture.h"

#include "render/AliasedLineDrawing.h"
#include "render/LineDrawing.h"
#include "render/RenderBatchKinds.h"
#include "render/ShaderPrograms.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using P3 = BasePoint3D<double>;

constexpr uint32_t c_LineBackground = 0x204060FF;   // clear colour, 0xRRGGBBAA
constexpr uint32_t c_LineColour = 0xFF10C0F0;   // vertex colour: bytes F0, C0, 10, FF

LineTextureCoordinates Style(int style)
{
    LineTextureCoordinates coords;
    GetLineTextureCoordinates(1, style, coords);
    return coords;
}

// The coverage of a pixel centre at distance d from the centre line and along
// from the line's start, as the line shader computes it from the vertex contract
// (half width h = width / 2, a fringe of 1 px, dash patterns k × width + 2 long).
double Coverage(double d, double along, float width, int style)
{
    const double h = width / 2.0, halfQuad = h + 1;
    if (d >= halfQuad)
        return 0;
    const double q = halfQuad - d;
    const double edge = q < 1.5 ? q / (1 + std::min(h, 0.5)) : 1;
    double dash = 1;
    if (style != 0)
    {
        const double w = 2 * h, dashLength = style * w + 2, gap = (style == 2 ? 2 : 1) * w;
        const double m = std::fmod(along, dashLength + gap);
        dash = m < 1 ? m : m >= dashLength ? 0 : m > dashLength - 1 ? dashLength - m : 1;
    }
    return std::max(std::min(edge, dash), 0.0);
}

// The expected pixel for a coverage over the background, channel by channel.
bool Matches(uint32_t pixel, double coverage, std::string& why)
{
    for (int channel = 0; channel < 3; ++channel)
    {
        const double line = (c_LineColour >> (8 * channel)) & 0xFF;
        const double back = (c_LineBackground >> (24 - 8 * channel)) & 0xFF;
        const double want = line * coverage + back * (1 - coverage);
        const double got = (pixel >> (8 * channel)) & 0xFF;
        if (std::abs(got - want) > 2.5)
        {
            why = "channel " + std::to_string(channel) + " is " + std::to_string(got) + ", not " +
                  std::to_string(want) + " (coverage " + std::to_string(coverage) + ")";
            return false;
        }
    }
    return true;
}

class LineDrawingTest : public RendererFixture
{
protected:
    // One frame of wide lines drawn by draw into a line batch on the main thread.
    std::vector<uint32_t> DrawLines(OffscreenTarget& target, const View& view,
                                    const std::function<void(RenderBatch&)>& draw)
    {
        return target.Frame(
            view, c_LineBackground, GetLineProgram(),
            []
            {
                LineRenderBatch::SetRenderState(0);
                const float params[4] = {1, 0, 0, 0};
                bgfx::setUniform(GetLineParamsUniform(), params);
            },
            [&draw]
            {
                LineRenderBatch batch(-1);
                draw(batch);
            });
    }
};
} // namespace

TEST_F(LineDrawingTest, SolidAndDashedLinesOfOneToFivePixels)
{
    OffscreenTarget target(128);
    const View view = target.PixelView();
    // Ten horizontal polylines 11 px apart, widths 1 to 5, solid then dashed, from x = −50 to 50.
    struct Row
    {
        int y;
        float width;
        int style;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({-55 + 11 * i, float(1 + i % 5), i < 5 ? LineStyle_Solid : LineStyle_Dashed});
    const std::vector<uint32_t> pixels = DrawLines(
        target, view,
        [&](RenderBatch& batch)
        {
            for (const Row& row : rows)
            {
                const P3 points[3] = {{-50, double(row.y), 0}, {0, double(row.y), 0}, {50, double(row.y), 0}};
                DrawPolyline(3, points, row.width, c_LineColour, Style(row.style), view, batch);
            }
        });
    int probes = 0, full = 0, rim = 0;
    for (const Row& row : rows)
    {
        for (int x = -45; x < 45; ++x)
        {
            for (int dy = -5; dy < 5; ++dy)
            {
                const double d = std::abs(dy + 0.5);
                const double coverage = Coverage(d, x + 0.5 + 50, row.width, row.style);
                std::string why;
                ASSERT_TRUE(Matches(target.At(pixels, x, row.y + dy), coverage, why))
                    << "width " << row.width << " style " << row.style << " at x " << x << ", dy " << dy << ": "
                    << why;
                ++probes;
                full += coverage == 1;
                rim += coverage > 0 && coverage < 1;
            }
        }
    }
    EXPECT_GT(full, 1000);
    EXPECT_GT(rim, 1000);
    EXPECT_EQ(probes, 10 * 90 * 10);
}

TEST_F(LineDrawingTest, RightAngleMitresAndAHairpinStaysOpen)
{
    OffscreenTarget target(128);
    const View view = target.PixelView();
    const double turn = 179 * M_PI / 180;
    const std::vector<uint32_t> pixels = DrawLines(
        target, view,
        [&](RenderBatch& batch)
        {
            const P3 corner[3] = {{-30, 20, 0}, {0, 20, 0}, {0, 50, 0}};
            DrawPolyline(3, corner, 5, c_LineColour, Style(LineStyle_Solid), view, batch);
            const P3 hairpin[3] = {{-30, -20, 0}, {0, -20, 0}, {30 * std::cos(turn), -20 + 30 * std::sin(turn), 0}};
            DrawPolyline(3, hairpin, 5, c_LineColour, Style(LineStyle_Solid), view, batch);
        });
    std::string why;
    // Outside the corner, beyond both butt ends: covered only by the mitre.
    EXPECT_TRUE(Matches(target.At(pixels, 1, 19), 1, why)) << why;
    EXPECT_TRUE(Matches(target.At(pixels, 0, 18), 1, why)) << why;
    // Beyond the hairpin's tip the corner stays open.
    for (int x : {1, 3, 6, 20})
    {
        EXPECT_TRUE(Matches(target.At(pixels, x, -20), 0, why)) << x << ": " << why;
        EXPECT_TRUE(Matches(target.At(pixels, x, -21), 0, why)) << x << ": " << why;
    }
    EXPECT_TRUE(Matches(target.At(pixels, -10, -21), 1, why)) << why;
}

TEST_F(LineDrawingTest, ZeroLengthSolidSegmentIsADotDashedIsNothing)
{
    OffscreenTarget target(128);
    const View view = target.PixelView();
    const std::vector<uint32_t> pixels = DrawLines(
        target, view,
        [&](RenderBatch& batch)
        {
            const P3 solid[2] = {{20.5, 20, 0}, {20.5, 20, 0}};
            DrawPolyline(2, solid, 3, c_LineColour, Style(LineStyle_Solid), view, batch);
            const P3 dashed[2] = {{-20.5, 20, 0}, {-20.5, 20, 0}};
            DrawPolyline(2, dashed, 3, c_LineColour, Style(LineStyle_Dashed), view, batch);
        });
    std::string why;
    // The stub runs from x 19.5 to 21.5: the pixel centred on (20.5, 20.5) is inside.
    EXPECT_TRUE(Matches(target.At(pixels, 20, 20), 1, why)) << why;
    EXPECT_TRUE(Matches(target.At(pixels, 23, 20), 0, why)) << why;
    for (int x = -24; x < -17; ++x)
        EXPECT_TRUE(Matches(target.At(pixels, x, 20), 0, why)) << why;
}

TEST_F(LineDrawingTest, LongPolylinesGoInRequestsThatShareTheirBoundaryPoint)
{
    OffscreenTarget target(128);
    const View view = target.PixelView();
    // Straight runs: every point is a mitred corner with one pair, so a request of
    // k segments writes 6k indices.
    struct Case
    {
        uint64_t points, indices;
    };
    for (const Case& c : {Case{5001, 2 * 15000}, Case{5002, 2 * 15000 + 6}})
    {
        const uint64_t points = c.points;
        std::vector<P3> line(points);
        for (uint64_t i = 0; i < points; ++i)
            line[i] = {-50 + 0.02 * double(i), 0, 0};
        const uint64_t before = DrawnElements();
        DrawLines(target, view,
                  [&](RenderBatch& batch)
                  { DrawPolyline(points, line.data(), 1, c_LineColour, Style(LineStyle_Solid), view, batch); });
        EXPECT_EQ(DrawnElements() - before, c.indices) << points << " points";
    }
}

// In a parallel view an aliased segment of zero length still lights one pixel.
TEST_F(LineDrawingTest, ZeroLengthAliasedSegmentLightsOnePixel)
{
    OffscreenTarget target(128);
    const View view = target.PixelView();
    const std::vector<uint32_t> pixels =
        target.Frame(view, c_LineBackground, GetSolidColorProgram(),
                     [] { AliasedLineRenderBatch::SetRenderState(bgfx::state::WriteRgb); },
                     [&]
                     {
                         AliasedLineRenderBatch batch;
                         const P3 point[2] = {{10.5, 10.5, 0}, {10.5, 10.5, 0}};
                         DrawAliasedPolyline(2, point, c_LineColour, view, batch);
                     });
    int lit = 0;
    for (int y = 6; y < 15; ++y)
        for (int x = 6; x < 15; ++x)
            lit += (target.At(pixels, x, y) & 0xFFFFFF) == (c_LineColour & 0xFFFFFF);
    EXPECT_EQ(lit, 1);
}
