#include "kernel/LinearizeDisplay.h"

#include "../runtime/GeometryExpect.h"
#include "TestView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Point3 = BasePoint3D<double>;

struct Display
{
    Buffer<Point3> points;
    Buffer<uint64_t> breaks;
};

Display DisplayPolyline(const TestView& view, const std::vector<Point3>& vertices)
{
    Display result;
    LinearizePolyline(vertices.size(), vertices.data(), result.points, result.breaks, 0.5, view,
                      view.lineData, nullptr);
    return result;
}
} // namespace

TEST(LinearizeDisplay, ClosedPolylineInViewIsOneClosedRun)
{
    const TestView view = TestView::Parallel();
    const Display result =
        DisplayPolyline(view, {{-20, -20, -1}, {20, -20, -1}, {20, 20, -1}, {-20, 20, -1}, {-20, -20, -1}});
    ASSERT_EQ(result.breaks.size(), 1u);
    EXPECT_EQ(result.breaks[0], 0u);
    ASSERT_EQ(result.points.size(), 5u);
    EXPECT_EQ(result.points[4], result.points[0]);
}

TEST(LinearizeDisplay, ClosedPolylineClippedAwayFromItsSeamJoinsTheSeamStretch)
{
    const TestView view = TestView::Parallel();
    // The right end lies beyond the enlarged viewport (x = 110); the seam is inside.
    const Display result =
        DisplayPolyline(view, {{-50, -20, -1}, {300, -20, -1}, {300, 20, -1}, {-50, 20, -1}, {-50, -20, -1}});
    ASSERT_EQ(result.breaks.size(), 1u);
    const uint64_t first = result.breaks[0];
    ASSERT_GT(result.points.size(), first + 3);
    // One run from where the top edge enters, round the seam, to where the bottom edge leaves.
    ExpectNear(result.points[first], {110, 20, 0.01});
    ExpectNear(result.points[first + 1], {-50, 20, 0.01});
    ExpectNear(result.points[first + 2], {-50, -20, 0.01});
    ExpectNear(result.points[result.points.size() - 1], {110, -20, 0.01});
}

TEST(LinearizeDisplay, OpenPolylineGivesOneRunPerVisibleStretch)
{
    const TestView view = TestView::Parallel();
    const Display result = DisplayPolyline(view, {{-50, 0, -1}, {0, 200, -1}, {50, 0, -1}, {100, 200, -1}});
    ASSERT_EQ(result.breaks.size(), 2u);
    EXPECT_EQ(result.breaks[0], 0u);
    // The second stretch enters on the second edge and leaves on the third (y = 55).
    ASSERT_EQ(result.points.size() - result.breaks[1], 3u);
    ExpectNear(result.points[result.breaks[1]], {50 - 55.0 / 4, 55, 0.01});
    ExpectNear(result.points[result.breaks[1] + 1], {50, 0, 0.01});
    ExpectNear(result.points[result.points.size() - 1], {50 + 55.0 / 4, 55, 0.01});
}

TEST(LinearizeDisplay, WindowAndOutsideDecideThePath)
{
    const TestView view = TestView::Parallel();
    const std::vector<Point3> square = {
        {-20, -20, -1}, {20, -20, -1}, {20, 20, -1}, {-20, 20, -1}, {-20, -20, -1}};
    BoundingBox box;
    box.Initialize(square.data(), square.size());
    std::vector<BasePoint4D<double>> ends(2);
    const ForEachBezierSpan spans = [&](const std::function<void(const RationalBezier&)>& visit)
    {
        for (size_t i = 0; i + 1 < square.size(); ++i)
        {
            ends[0] = {square[i].x, square[i].y, square[i].z, 1};
            ends[1] = {square[i + 1].x, square[i + 1].y, square[i + 1].z, 1};
            visit(RationalBezier(ends.data(), 2));
        }
    };
    Display result;

    // A window round the whole square: unclipped, nothing cut.
    LinearizationClipInfo wide{true, {0, 0}, {200, 100}};
    LinearizeCurveSpans(box, spans, true, result.points, result.breaks, 0.5, view, view.lineData, &wide,
                        nullptr);
    EXPECT_FALSE(wide.clipped);
    EXPECT_EQ(result.points.size(), 5u);

    // A window over the left half (screen x 0 … 100): clipped at x = 0.
    LinearizationClipInfo half{false, {0, 0}, {100, 100}};
    LinearizeCurveSpans(box, spans, true, result.points, result.breaks, 0.5, view, view.lineData, &half,
                        nullptr);
    EXPECT_TRUE(half.clipped);
    ASSERT_EQ(result.breaks.size(), 1u);
    for (const Point3& p : result.points)
        EXPECT_LE(p.x, 1e-12);

    // Moved out of the view: nothing, and reported as cut.
    BaseMatrix<double> away;
    away.m[3][0] = 1000;
    LinearizationClipInfo info;
    LinearizeCurveSpans(box, spans, true, result.points, result.breaks, 0.5, view, view.lineData, &info,
                        &away);
    EXPECT_TRUE(result.points.empty());
    EXPECT_TRUE(result.breaks.empty());
    EXPECT_TRUE(info.clipped);
}

TEST(LinearizeDisplay, BezierRunOfACircleClosesExactly)
{
    const TestView view = TestView::Parallel();
    // Four rational quarter circles of radius 30 whose ends meet exactly.
    const double r = std::sqrt(0.5);
    const double corners[5][2] = {{30, 0}, {0, 30}, {-30, 0}, {0, -30}, {30, 0}};
    std::vector<BasePoint4D<double>> points;
    for (int q = 0; q < 4; ++q)
    {
        const double* a = corners[q];
        const double* b = corners[q + 1];
        points.push_back({a[0], a[1], -1, 1});
        points.push_back({(a[0] + b[0]) * r, (a[1] + b[1]) * r, -r, r});
        points.push_back({b[0], b[1], -1, 1});
    }
    std::vector<RationalBezier> spans;
    for (int q = 0; q < 4; ++q)
        spans.emplace_back(points.data() + 3 * q, 3);
    Display result;
    LinearizeBeziers(spans.size(), spans.data(), result.points, result.breaks, 0.25, view, view.lineData,
                     nullptr, nullptr);
    ASSERT_EQ(result.breaks.size(), 1u);
    ASSERT_GT(result.points.size(), 20u);
    EXPECT_EQ(result.points[result.points.size() - 1], result.points[0]);
    for (const Point3& p : result.points)
        EXPECT_NEAR(std::hypot(p.x, p.y), 30, 0.25);

    // No spans: the buffers keep what they held.
    LinearizeBeziers(0, nullptr, result.points, result.breaks, 0.25, view, view.lineData, nullptr, nullptr);
    EXPECT_EQ(result.breaks.size(), 1u);
    EXPECT_GT(result.points.size(), 20u);
}

TEST(LinearizeDisplay, SingleVertexYieldsNothing)
{
    const TestView view = TestView::Parallel();
    Display result = DisplayPolyline(view, {{1, 2, -1}, {3, 4, -1}});
    EXPECT_EQ(result.points.size(), 2u);
    const Point3 vertex{1, 2, -1};
    LinearizePolyline(1, &vertex, result.points, result.breaks, 0.5, view, view.lineData, nullptr);
    EXPECT_TRUE(result.points.empty());
    EXPECT_TRUE(result.breaks.empty());
}
