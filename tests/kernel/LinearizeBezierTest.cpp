#include "kernel/LinearizeBezier.h"

#include "../runtime/GeometryExpect.h"
#include "TestView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

const double c_Cos5 = std::cos(5 * std::numbers::pi / 180);
// A limit that every turn below 179° passes: only the screen test decides.
const double c_Cos179 = std::cos(179 * std::numbers::pi / 180);

std::vector<Point4> Homogeneous(const std::vector<Point3>& points, const std::vector<double>& weights = {})
{
    std::vector<Point4> result;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const double w = weights.empty() ? 1 : weights[i];
        result.push_back({points[i].x * w, points[i].y * w, points[i].z * w, w});
    }
    return result;
}

struct Polyline
{
    Buffer<Point3> points;
    Buffer<double> params;
};

Polyline LinearizeSpan(std::vector<Point4>& controlPoints, double cosLimit,
                       const LinearizeScreenInfo* screen = nullptr)
{
    Polyline result;
    Linearize(RationalBezier(controlPoints.data(), uint32_t(controlPoints.size())), cosLimit, result.points,
              &result.params, true, screen);
    return result;
}

// The largest distance of the span's point at each polyline parameter's midpoint
// from the polyline segment's midpoint, in the view's screen pixels.
double LargestScreenDeviation(const TestView& view, std::vector<Point4>& controlPoints, const Polyline& line)
{
    const RationalBezier bezier(controlPoints.data(), uint32_t(controlPoints.size()));
    double largest = 0;
    for (uint64_t i = 0; i + 1 < line.points.size(); ++i)
    {
        Point3 onCurve;
        bezier.Evaluate((line.params[i] + line.params[i + 1]) / 2, onCurve);
        const Point3 world[3] = {line.points[i], onCurve, line.points[i + 1]};
        BasePoint2D<double> screen[3];
        view.ProjectPointsToScreen(3, world, screen);
        const BasePoint2D<double> chord = screen[2] - screen[0];
        largest = std::max(largest, std::abs(chord.Cross(screen[1] - screen[0])) / chord.Length());
    }
    return largest;
}
} // namespace

TEST(LinearizeBezier, RationalQuarterCircleAtFiveDegreesGives32Segments)
{
    auto quarter = Homogeneous({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, std::sqrt(0.5), 1});
    const Polyline line = LinearizeSpan(quarter, c_Cos5);
    ASSERT_EQ(line.points.size(), 33u);
    ASSERT_EQ(line.params.size(), 33u);
    for (uint64_t i = 0; i < line.points.size(); ++i)
    {
        EXPECT_NEAR(line.points[i].Length(), 1, 1e-12);
        EXPECT_EQ(line.params[i], i / 32.0);
    }
}

TEST(LinearizeBezier, SegmentCountsOfSimpleSpans)
{
    struct Case
    {
        const char* name;
        std::vector<Point3> points;
        uint64_t expected;
    };
    const Case cases[] = {
        // The cubic recursion always splits once; both straight halves are then accepted.
        {"straight cubic", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 3},
        {"line", {{0, 0, 0}, {5, 5, 5}}, 2},
        {"degenerate quadratic", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 2},
    };
    for (const Case& c : cases)
    {
        auto points = Homogeneous(c.points);
        const Polyline line = LinearizeSpan(points, c_Cos5);
        EXPECT_EQ(line.points.size(), c.expected) << c.name;
        ExpectNear(line.points[0], c.points.front());
        ExpectNear(line.points[line.points.size() - 1], c.points.back());
    }
}

TEST(LinearizeBezier, FollowingSpansLeaveOutTheirStart)
{
    auto points = Homogeneous({{0, 0, 0}, {1, 0, 0}});
    Buffer<Point3> out;
    Linearize(RationalBezier(points.data(), 2), c_Cos5, out, nullptr, false, nullptr);
    ASSERT_EQ(out.size(), 1u);
    ExpectNear(out[0], {1, 0, 0});
}

TEST(LinearizeBezier, Order33SpanIsSplitIntoAtLeast32Parts)
{
    // A straight span passes every angle test once it may be tested.
    std::vector<Point3> straight;
    for (int i = 0; i < 33; ++i)
        straight.push_back({double(i), 0, 0});
    auto points = Homogeneous(straight);
    const Polyline line = LinearizeSpan(points, c_Cos5);
    EXPECT_GE(line.points.size(), 33u);
    for (uint64_t i = 0; i + 1 < line.params.size(); ++i)
        EXPECT_LT(line.params[i], line.params[i + 1]);
}

TEST(LinearizeBezier, ScreenToleranceSplitsSpansThatPassTheAngleTest)
{
    const TestView view = TestView::Parallel();
    auto arch = Homogeneous({{-80, 0, 0}, {0, 40, 0}, {80, 0, 0}});
    const LinearizeScreenInfo loose{&view, nullptr, 100};
    EXPECT_EQ(LinearizeSpan(arch, c_Cos179, &loose).points.size(), 2u);

    const LinearizeScreenInfo tight{&view, nullptr, 0.5};
    const Polyline line = LinearizeSpan(arch, c_Cos179, &tight);
    EXPECT_GT(line.points.size(), 8u);
    EXPECT_LE(LargestScreenDeviation(view, arch, line), 0.5);

    // A transform takes the place of the view's projection: scaled by 1/1000 the
    // arch is flat enough at once.
    BaseMatrix<double> shrink;
    shrink.m[0][0] = shrink.m[1][1] = shrink.m[2][2] = 0.001;
    const LinearizeScreenInfo drawing{&view, &shrink, 0.5};
    EXPECT_EQ(LinearizeSpan(arch, c_Cos179, &drawing).points.size(), 2u);
}

TEST(LinearizeBezier, SpanReachingBehindTheNearPlaneIsJudgedByAngleAlone)
{
    const TestView view = TestView::Perspective(false);
    auto across = Homogeneous({{-5, 0, -10}, {0, 3, -5}, {5, 0, 0.5}});
    const LinearizeScreenInfo screen{&view, nullptr, 0.1};
    EXPECT_EQ(LinearizeSpan(across, c_Cos179, &screen).points.size(), 2u);

    auto inFront = Homogeneous({{-5, 0, -10}, {0, 3, -5}, {5, 0, -2}});
    EXPECT_GT(LinearizeSpan(inFront, c_Cos179, &screen).points.size(), 2u);
}
