/*
 * Checks how Bezier spans become screen polylines, with and without clipping against the view.
 * Each test gives plain points a weight of 1, runs the span through a parallel or perspective
 * TestView and inspects the points, run starts and end flags that come back. The depth convention
 * is global state, so a test that switches it holds a DepthConvention for just as long as it needs
 * the setting.
 */
#include "kernel/LinearizeScreen.h"

#include "../runtime/GeometryExpect.h"
#include "TestView.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

// Sets a depth convention for one test and restores the zero-based one after it.
class DepthConvention
{
public:
    // The flag is set before InitLinearizeBezier runs, so the initialization sees the convention
    // under test.
    explicit DepthConvention(bool openGL)
    {
        g_UseOpenGLClipSpace = openGL;
        InitLinearizeBezier();
    }
    // Also runs when a failed ASSERT leaves the test early, so later tests still start from the
    // zero-based setting.
    ~DepthConvention()
    {
        g_UseOpenGLClipSpace = false;
        InitLinearizeBezier();
    }
};

// With all weights at 1 the rational curve equals the ordinary Bezier curve of the same points, so
// expected values can be worked out by hand.
std::vector<Point4> Unweighted(const std::vector<Point3>& points)
{
    std::vector<Point4> result;
    for (const Point3& p : points)
        result.push_back({p.x, p.y, p.z, 1});
    return result;
}

struct Clipped
{
    Buffer<Point3> points;
    // Index in points at which each run starts: breaks {0, 4} means points 0 to 3, then 4 onwards.
    Buffer<uint64_t> breaks;
    bool startInside = false;
    bool endInside = false;
};

Clipped Clip(const TestView& view, std::vector<Point4>& controlPoints, double tolerance = 0.5,
             LinearizationClipInfo* clipInfo = nullptr)
{
    Clipped result;
    LinearizeClipped(RationalBezier(controlPoints.data(), uint32_t(controlPoints.size())), view,
                     view.lineData, tolerance, result.points, result.breaks, true, result.startInside,
                     result.endInside, clipInfo, nullptr);
    return result;
}
} // namespace

TEST(LinearizeScreen, SpansInsideTheViewTakeTheUnclippedPath)
{
    const TestView view = TestView::Parallel();
    auto line = Unweighted({{-10, 0, -1}, {10, 5, -1}});
    Clipped result = Clip(view, line);
    EXPECT_EQ(result.points.size(), 2u);
    ASSERT_EQ(result.breaks.size(), 1u);
    EXPECT_EQ(result.breaks[0], 0u);
    EXPECT_TRUE(result.startInside && result.endInside);
    // This view keeps x and y and maps z = −1 to depth 0.01.
    ExpectNear(result.points[1], {10, 5, 0.01});

    // Start, the midpoints of the two forced halves, the middle and the end.
    auto cubic = Unweighted({{-30, 0, -1}, {-10, 0, -1}, {10, 0, -1}, {30, 0, -1}});
    // The control points are evenly spaced on a line, so a single chord would fit; the count comes
    // from the forced halving alone.
    EXPECT_EQ(Clip(view, cubic).points.size(), 5u);
}

TEST(LinearizeScreen, UnclippedPolylineStaysWithinTheTolerance)
{
    const TestView view = TestView::Parallel();
    // The arch rises 60 above its chord, and n equal segments leave a gap of at most 60 / n².
    // Eight segments give 0.94, enough for the tolerance 2.0 but not for 0.5.
    auto arch = Unweighted({{-80, -40, -1}, {0, 80, -1}, {80, -40, -1}});
    const RationalBezier bezier(arch.data(), 3);
    for (double tolerance : {0.1, 0.5, 2.0})
    {
        Buffer<Point3> points;
        LinearizeUnclipped(bezier, view.lineData, tolerance, points, true, nullptr);
        // The arch is a parabola: its points at the segments' parameters are known,
        // so measure the midpoint of each segment against its chord.
        const uint64_t segments = points.size() - 1;
        ASSERT_EQ(segments & (segments - 1), 0u) << "uniform halving";
        for (uint64_t i = 0; i < segments; ++i)
        {
            Point3 middle;
            // Segment i covers the parameters i/segments to (i + 1)/segments. On a parabola the
            // point at the middle parameter is the farthest from the chord, so one sample bounds
            // the whole segment.
            bezier.Evaluate((i + 0.5) / double(segments), middle);
            const BasePoint2D<double> chord{points[i + 1].x - points[i].x, points[i + 1].y - points[i].y};
            const BasePoint2D<double> offset{middle.x - points[i].x, middle.y - points[i].y};
            EXPECT_LE(std::abs(chord.Cross(offset)) / chord.Length(), tolerance);
        }
    }
}

TEST(LinearizeScreen, SpanLeavingAndReenteringGivesTwoRuns)
{
    const TestView view = TestView::Parallel();
    // Rises above the top edge of the enlarged viewport (y = 55) and comes back.
    auto hump = Unweighted({{-50, 0, -1}, {-50, 300, -1}, {50, 300, -1}, {50, 0, -1}});
    // The curve peaks at 0.75 · 300 = 225. The end flags describe only the two ends, so both stay
    // true although the middle is cut away.
    const Clipped result = Clip(view, hump);
    ASSERT_EQ(result.breaks.size(), 2u);
    EXPECT_EQ(result.breaks[0], 0u);
    EXPECT_TRUE(result.startInside && result.endInside);
    const uint64_t entry = result.breaks[1];
    EXPECT_NEAR(result.points[entry - 1].y, 55, 1e-9);
    EXPECT_NEAR(result.points[entry].y, 55, 1e-9);
    EXPECT_LT(result.points[entry - 1].x, 0);
    EXPECT_GT(result.points[entry].x, 0);
    for (const Point3& p : result.points)
        EXPECT_LE(p.y, 55 + 1e-9);
    ExpectNear(result.points[result.points.size() - 1], {50, 0, 0.01});
}

TEST(LinearizeScreen, SpansOutsideOrAcrossAWindowAreReportedClipped)
{
    const TestView view = TestView::Parallel();
    auto outside = Unweighted({{200, 0, -1}, {300, 10, -1}, {250, 40, -1}});
    LinearizationClipInfo info;
    Clipped result = Clip(view, outside, 0.5, &info);
    EXPECT_TRUE(result.points.empty());
    EXPECT_TRUE(result.breaks.empty());
    EXPECT_FALSE(result.startInside || result.endInside);
    EXPECT_TRUE(info.clipped);

    // Inside the viewport, but the window (screen pixels 90 … 130 across, the
    // whole height) keeps only x from −10 to 30 about the centre.
    auto line = Unweighted({{-50, 0, -1}, {50, 0, -1}});
    // Starts with clipped false, so the flag checked below must come from the call. The view's
    // centre is at pixel 100, hence 90 − 100 = −10 and 130 − 100 = 30.
    LinearizationClipInfo window{false, {90, 0}, {130, 100}};
    result = Clip(view, line, 0.5, &window);
    EXPECT_TRUE(window.clipped);
    ASSERT_EQ(result.points.size(), 2u);
    EXPECT_NEAR(result.points[0].x, -10, 1e-12);
    EXPECT_NEAR(result.points[1].x, 30, 1e-12);
    EXPECT_FALSE(result.startInside || result.endInside);
}

TEST(LinearizeScreen, NearPlaneCutLeavesNothingBehindTheEye)
{
    for (bool openGL : {false, true})
    {
        DepthConvention convention(openGL);
        const double zMin = openGL ? -1 : 0;
        const TestView view = TestView::Perspective(openGL);
        // From in front of the camera to behind it, passing the near plane.
        auto line = Unweighted({{0.5, 0.2, -10}, {-0.5, 0.1, 4}});
        const Clipped result = Clip(view, line);
        ASSERT_EQ(result.points.size(), 2u);
        EXPECT_TRUE(result.startInside);
        EXPECT_FALSE(result.endInside);
        EXPECT_GE(result.points[0].z, zMin);
        // Compared exactly: the cut point must lie on the near plane itself, without rounding to
        // either side.
        EXPECT_EQ(result.points[1].z, zMin);
        // The cut lies where the line meets z = −1: x = 0.5 − 9/14, seen at 100 pixels per unit.
        EXPECT_NEAR(result.points[1].x, 100 * (0.5 - 9.0 / 14), 1e-9);

        auto curve = Unweighted({{0.5, 0.2, -10}, {3, 0, 2}, {-0.5, 0.1, 4}, {-0.5, -0.2, -3}});
        for (const Point3& p : Clip(view, curve).points)
        {
            EXPECT_GE(p.z, zMin - 1e-12);
            EXPECT_LE(p.z, 1 + 1e-12);
        }
    }
}

TEST(LinearizeScreen, OpenGLDepthConventionMovesTheNearPlaneAndDoublesTheDepthTolerance)
{
    // Pixel clip space given directly: the depth bulges by 0.015 at the middle.
    const TestView view = TestView::Parallel();
    const BaseMatrix<double> identity;
    auto bulge = Unweighted({{-50, 0, 0.2}, {0, 0, 0.23}, {50, 0, 0.2}});
    const RationalBezier bezier(bulge.data(), 3);
    auto behindZero = Unweighted({{-50, 0, -0.5}, {50, 0, -0.5}});
    for (bool openGL : {false, true})
    {
        DepthConvention convention(openGL);
        Buffer<Point3> points;
        LinearizeUnclipped(bezier, identity, 0.5, points, true, nullptr);
        // x and y follow a straight line, so only depth calls for splitting. Each halving quarters
        // the gap of 0.015: two segments leave 0.00375, which is accepted in the OpenGL
        // convention, while the zero-based one goes on to four.
        EXPECT_EQ(points.size(), openGL ? 3u : 5u);

        Buffer<uint64_t> breaks;
        points.clear();
        bool startInside = false, endInside = false;
        LinearizeClipped(RationalBezier(behindZero.data(), 2), view, identity, 0.5, points, breaks, true,
                         startInside, endInside, nullptr, nullptr);
        // Depth −0.5 lies within the OpenGL range, which begins at −1, but below the zero-based
        // near plane at 0, where the whole line is dropped.
        EXPECT_EQ(points.size(), openGL ? 2u : 0u);
        EXPECT_EQ(startInside, openGL);
    }
}
