// Wide lines: style names and codes, the quads of segments and joined polylines,
// and the projection of world segments into pixel clip space.

#include "render/LineProjection.h"
#include "render/LineStyles.h"
#include "render/WideLineVertices.h"
#include "views/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

// A parallel Top view of 200 × 100 pixels: 1 world unit per pixel.
View PixelView(bool perspective = false)
{
    View view;
    view.SetToDefaultView(c_WorldPlane, View_Top, true, true);
    if (perspective)
        view.SwitchToPerspective();
    view.SetScreenSize(200, 100);
    if (!perspective)
        view.SetScale(100);
    return view;
}

LineTextureCoordinates WideStyle(int style)
{
    LineTextureCoordinates coords;
    GetLineTextureCoordinates(1, style, coords);
    return coords;
}

struct Built
{
    std::vector<LineVertex> vertices;
    std::vector<uint16_t> indices;
};

// Runs a polyline builder with room for 4 vertices and 6 indices per segment.
Built BuildPolyline(const std::vector<P3>& points, float width, int style, const View& view)
{
    Built out;
    const size_t segments = points.size() > 1 ? points.size() - 1 : 0;
    out.vertices.resize(4 * segments);
    out.indices.resize(6 * segments);
    uint64_t vertexCount = 0, indexCount = 0;
    const auto build = style ? &ComputeUnclippedNonSolidPolylineVertices : &ComputeUnclippedSolidPolylineVertices;
    build(points.size(), points.data(), width, 0xFF0000FF, WideStyle(style), view, out.vertices.data(), vertexCount,
          out.indices.data(), indexCount, 0);
    EXPECT_LE(vertexCount, out.vertices.size());
    EXPECT_LE(indexCount, out.indices.size());
    out.vertices.resize(vertexCount);
    out.indices.resize(indexCount);
    return out;
}

// A vertex position back in pixels.
BasePoint2D<double> Pixels(const LineVertex& v, const View& view)
{
    return {v.x / view.TwoOverWidth, v.y / view.TwoOverHeight};
}
} // namespace

TEST(LineStyles, NamesAndCodes)
{
    EXPECT_EQ(StringToLineStyle(L"long dashed"), LineStyle_LongDashed);
    EXPECT_EQ(StringToLineStyle(L"DOTTED"), LineStyle_Dotted);
    for (const wchar_t* unknown : {L"", L"Dash", L"Solid "})
        EXPECT_EQ(StringToLineStyle(unknown), LineStyle_Solid);
    EXPECT_EQ(StringToLineStyle(nullptr), LineStyle_Solid);
    EXPECT_STREQ(LineStyleToString(LineStyle_LongDashed), L"Long Dashed");
    EXPECT_EQ(LineStyleToString(4), nullptr);
    EXPECT_EQ(LineStyleToString(-1), nullptr);

    // A 3-px dashed line: H = 2.5, code = 255 × 2 + 1.5; a 600-px line keeps 254 as its half width.
    EXPECT_FLOAT_EQ(LineVertexCode(3, WideStyle(LineStyle_Dashed)), 511.5f);
    EXPECT_FLOAT_EQ(LineVertexCode(600, WideStyle(LineStyle_Dotted)), 255 + 254);
    LineTextureCoordinates halo;
    GetHaloLineTextureCoordinates(7, halo);
    EXPECT_FALSE(halo.Styled);
    EXPECT_EQ(halo.StyleOffset, 0);
    EXPECT_TRUE(WideStyle(LineStyle_Dashed).Styled);
    EXPECT_EQ(WideStyle(200).StyleOffset, 0); // beyond what the shader can decode
}

TEST(WideLineVertices, SegmentIsAQuadWithButtEnds)
{
    const View view = PixelView();
    const BaseLine3D<float> lines[2] = {{{-10, 5, 0.25f}, {30, 5, 0.5f}}, {{1, 1, 0}, {1.005f, 1, 0}}};
    LineVertex v[8];
    uint16_t indices[12];
    uint64_t vertexCount = 0, indexCount = 0;
    ComputeLineVertices(2, lines, 3, 0x11223344, WideStyle(LineStyle_Dashed), view, v, indices, 7, vertexCount,
                        indexCount);
    // The second segment is shorter than 0.01 px: nothing.
    ASSERT_EQ(vertexCount, 4u);
    ASSERT_EQ(indexCount, 6u);
    const double expected[4][4] = {{-10, 2.5, 0, 2.5}, {-10, 7.5, 0, -2.5}, {30, 2.5, 40, 2.5}, {30, 7.5, 40, -2.5}};
    for (int i = 0; i < 4; ++i)
    {
        const BasePoint2D<double> p = Pixels(v[i], view);
        EXPECT_NEAR(p.x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(p.y, expected[i][1], 1e-4) << i;
        EXPECT_FLOAT_EQ(v[i].u, float(expected[i][2])) << i;
        EXPECT_FLOAT_EQ(v[i].v, float(expected[i][3])) << i;
        EXPECT_FLOAT_EQ(v[i].w, 511.5f);
        EXPECT_EQ(v[i].color, 0x11223344u);
    }
    EXPECT_EQ(v[0].z, 0.25f);
    EXPECT_EQ(v[2].z, 0.5f);
    const uint16_t expectedIndices[6] = {7, 8, 9, 8, 10, 9};
    EXPECT_EQ(std::memcmp(indices, expectedIndices, sizeof(indices[0]) * 6), 0);
}

TEST(WideLineVertices, CornersMitreUnlessTooSharpOrTooShort)
{
    const View view = PixelView();
    struct Case
    {
        const char* name;
        std::vector<P3> points;
        size_t vertices;
    };
    const double hairpin = 179 * M_PI / 180;
    const Case cases[] = {
        // m = H·√2 = 3.54 < 10: one pair at the corner.
        {"right angle", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 6},
        // c < −0.99: the segments end and start with their own normals.
        {"179 degree hairpin", {{0, 0, 0}, {10, 0, 0}, {10 + 10 * std::cos(hairpin), 10 * std::sin(hairpin), 0}}, 8},
        // A 120 degree turn: m = 2H = 5 is longer than the 4-px segments.
        {"short obtuse", {{0, 0, 0}, {4, 0, 0}, {4 - 2, 2 * std::sqrt(3.0), 0}}, 8},
        {"straight on", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, 6},
    };
    for (const Case& c : cases)
    {
        const Built solid = BuildPolyline(c.points, 3, LineStyle_Solid, view);
        EXPECT_EQ(solid.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(solid.indices.size(), 12u) << c.name;
    }
    // The right-angle mitre pair sits at the corner ± (H, −H).
    const Built corner = BuildPolyline(cases[0].points, 3, LineStyle_Solid, view);
    const BasePoint2D<double> outer = Pixels(corner.vertices[2], view), inner = Pixels(corner.vertices[3], view);
    EXPECT_NEAR(outer.x, 12.5, 1e-4);
    EXPECT_NEAR(outer.y, -2.5, 1e-4);
    EXPECT_NEAR(inner.x, 7.5, 1e-4);
    EXPECT_NEAR(inner.y, 2.5, 1e-4);
}

TEST(WideLineVertices, ClosedSquareJoinsItsFirstCornerOrEndsOnAPairOfItsOwn)
{
    const View view = PixelView();
    const std::vector<P3> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    // Solid: four mitred corners, the last segment linked back to the first pair.
    const Built solid = BuildPolyline(square, 3, LineStyle_Solid, view);
    ASSERT_EQ(solid.vertices.size(), 8u);
    ASSERT_EQ(solid.indices.size(), 24u);
    // The last link ends on vertices 0 and 1.
    EXPECT_EQ(solid.indices[20], 0u);
    EXPECT_EQ(solid.indices[22], 1u);
    const BasePoint2D<double> first = Pixels(solid.vertices[0], view);
    EXPECT_NEAR(first.x, -2.5, 1e-4); // the mitre outside the corner at (0, 0)
    EXPECT_NEAR(first.y, -2.5, 1e-4);
    for (const LineVertex& v : solid.vertices)
        EXPECT_EQ(v.u, 0);

    // Dashed: each segment has pairs of its own; along runs on round the perimeter and
    // ends on a fifth pair. At a right-angle mitre a vertex lies H beyond or before its corner.
    const Built dashed = BuildPolyline(square, 3, LineStyle_Dashed, view);
    ASSERT_EQ(dashed.vertices.size(), 16u);
    ASSERT_EQ(dashed.indices.size(), 24u);
    const float expectedAlong[16] = {-2.5f, 2.5f,  12.5f, 7.5f,  7.5f,  12.5f, 22.5f, 17.5f,
                                     17.5f, 22.5f, 32.5f, 27.5f, 27.5f, 32.5f, 42.5f, 37.5f};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(dashed.vertices[size_t(i)].u, expectedAlong[i], 1e-4) << i;
    EXPECT_NEAR(Pixels(dashed.vertices[14], view).x, -2.5, 1e-4);
}

TEST(WideLineVertices, DegenerateSegmentsAndEndOnStubs)
{
    const View view = PixelView();
    // A degenerate middle segment ends the run; the next segment starts afresh.
    const Built broken = BuildPolyline({{0, 0, 0}, {10, 0, 0}, {10, 0.001, 0}, {20, 0, 0}}, 1, LineStyle_Solid, view);
    EXPECT_EQ(broken.vertices.size(), 8u);
    EXPECT_EQ(broken.indices.size(), 12u);
    EXPECT_TRUE(BuildPolyline({{3, 3, 0}, {3, 3, 0}}, 1, LineStyle_Solid, view).vertices.empty());

    // Seen end-on in a parallel view: a 2-px horizontal stub through the midpoint.
    const P3 endOn[2] = {{4, 6, 0.5}, {4.004, 6.002, 0.5}};
    LineVertex v[4];
    uint16_t indices[6];
    uint64_t vertexCount = 0, indexCount = 0;
    ComputeDegenerateLineVertices(endOn, 1, 0xFFFFFFFF, WideStyle(0), view, v, vertexCount, indices, indexCount, 0);
    ASSERT_EQ(vertexCount, 4u);
    EXPECT_EQ(indexCount, 6u);
    EXPECT_NEAR(Pixels(v[0], view).x, 3.002, 1e-4);
    EXPECT_NEAR(Pixels(v[2], view).x, 5.002, 1e-4);
    EXPECT_NEAR(Pixels(v[0], view).y, 6.001 - 1.5, 1e-4);

    const P3 apart[2] = {{4, 6, 0}, {4.5, 6, 0}};
    ComputeDegenerateLineVertices(apart, 1, 0xFFFFFFFF, WideStyle(0), view, v, vertexCount, indices, indexCount, 0);
    EXPECT_EQ(vertexCount, 0u);
    ComputeDegenerateLineVertices(endOn, 1, 0xFFFFFFFF, WideStyle(0), PixelView(true), v, vertexCount, indices,
                                  indexCount, 0);
    EXPECT_EQ(vertexCount, 0u);
}

TEST(LineProjection, DepthAndScreenClipping)
{
    View view = PixelView(true);
    view.SetCameraAndDir({0, 0, 100}, {0, 0, -1}, {0, 1, 0});
    view.SetClipPlanes(10, 200);
    BaseLine3D<float> out[4];
    uint64_t count = 0;
    // Both ends beyond the far plane, then a segment from behind the eye to depth 50.
    const BaseLine3D<double> lines[2] = {{{0, 0, -150}, {1, 1, -180}}, {{0, 0, 150}, {0, 0, 50}}};
    ProjectLinesToPixelClipSpace(view, view.LineData, 2, lines, out, count);
    ASSERT_EQ(count, 1u);
    // Cut at the near plane (depth 10) before the divide: at clip-space depth −1 with OpenGL.
    const float nearDepth = float(view.LineData.PerspectiveDepthScale + view.LineData.PerspectiveDepthOffset / 10);
    EXPECT_NEAR(out[0].start.z, nearDepth, 1e-5);
    EXPECT_NEAR(out[0].start.x, 0, 1e-6);

    // A parallel view: a segment from clip x −5 to 5 at y 0 is cut to ±1.1 and scaled to pixels.
    const View flat = PixelView();
    const double halfWidth = 100 / flat.ProjectionScaleX / 100; // world units to clip x = 1
    const BaseLine3D<double> wide{{-5 * halfWidth, 0, 0}, {5 * halfWidth, 0, 0}};
    ProjectLinesToPixelClipSpace(flat, flat.LineData, 1, &wide, out, count);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(out[0].start.x, -1.1 * 100, 1e-3);
    EXPECT_NEAR(out[0].end.x, 1.1 * 100, 1e-3);
    // Off screen above: dropped.
    const BaseLine3D<double> above{{-10, 80, 0}, {10, 90, 0}};
    ProjectLinesToPixelClipSpace(flat, flat.LineData, 1, &above, out, count);
    EXPECT_EQ(count, 0u);

    // Back-plane lines lie at depth 1 or at the front.
    ProjectLinesToPixelClipSpaceBackPlane(flat, BackPlane_Back, 1, &wide, out, count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(out[0].start.z, 1.0f);
    ProjectLinesToPixelClipSpaceBackPlane(flat, BackPlane_Front, 1, &wide, out, count);
    EXPECT_EQ(out[0].end.z, g_ZBufferFront);
}

TEST(LineProjection, InfiniteLines)
{
    const View flat = PixelView();
    BaseLine3D<float> out[2];
    uint64_t count = 0;
    // Along the view direction of a Top view: seen end-on, skipped.
    const BaseLine3D<double> endOn{{3, 4, 0}, {3, 4, 10}};
    ProjectInfiniteLinesToPixelClipSpaceBackPlane(flat, 1, &endOn, out, count);
    EXPECT_EQ(count, 0u);
    // A short piece of the x axis spans the whole screen and more.
    const BaseLine3D<double> axis{{0, 0, 0}, {1, 0, 0}};
    ProjectInfiniteLinesToPixelClipSpaceBackPlane(flat, 1, &axis, out, count);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(std::min(out[0].start.x, out[0].end.x), -110, 1e-3);
    EXPECT_NEAR(std::max(out[0].start.x, out[0].end.x), 110, 1e-3);
    EXPECT_EQ(out[0].start.z, 1.0f);

    // In perspective a line crossing the view runs from the eye's plane towards its vanishing point.
    View view = PixelView(true);
    view.SetCameraAndDir({0, -100, 10}, {0, 1, 0}, {0, 0, 1});
    view.SetClipPlanes(1, 1000);
    const BaseLine3D<double> ground{{0, 0, 0}, {0, 1, 0}};
    ProjectInfiniteLinesToPixelClipSpaceBackPlane(view, 1, &ground, out, count);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(out[0].start.x, 0, 1e-3);
    EXPECT_LT(out[0].end.y, 0); // the ground lies below the horizon
    EXPECT_GT(out[0].end.y, -1); // and reaches almost up to it
}
