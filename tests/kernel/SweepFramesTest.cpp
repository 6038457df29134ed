#include "kernel/SweepFrames.h"

#include "kernel/KernelConstruction.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using P = BasePoint3D<double>;

void ExpectNearPoint(const P& a, const P& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

P Tangent(const IwCurve& c, double t)
{
    IwPoint3d p;
    IwVector3d d;
    c.Evaluate(t, p, d);
    return P{d.x, d.y, d.z}.Normalized();
}

// A closed rail of straight segments through the corners.
struct PolygonRail
{
    std::vector<std::unique_ptr<IwBSplineCurve>> lines;
    SweepRail rail;

    explicit PolygonRail(const std::vector<P>& corners)
    {
        for (std::size_t i = 0; i < corners.size(); ++i)
        {
            lines.emplace_back(NewLine(corners[i], corners[(i + 1) % corners.size()], 3));
            rail.segments.push_back(lines.back().get());
        }
        rail.closed = true;
    }
};
}

TEST(SweepFrames, StraightRailsDoNotTurn)
{
    struct Case
    {
        P end;
        P x;
    };
    // Off the z axis the first x axis is the tangent crossed with z; along z it is y crossed with the tangent.
    for (const Case& c : {Case{{10, 0, 0}, {0, -1, 0}}, Case{{0, 0, 10}, {1, 0, 0}}})
    {
        std::unique_ptr<IwBSplineCurve> line(NewLine(P{0, 0, 0}, c.end, 3));
        FrameInfo info;
        ASSERT_TRUE(BuildFreeformFrames(SweepRail{{line.get()}, false}, info, nullptr));
        ASSERT_EQ(info.frames.size(), 1u);
        ASSERT_GE(info.frames[0].size(), 2u);
        for (const BaseParamPlane<double>& f : info.frames[0])
        {
            ExpectNearPoint(f.xaxis, c.x, 1e-12);
            ExpectNearPoint(f.zaxis, -c.end.Normalized(), 1e-12);
        }
        const BaseParamPlane<double> mid = GetFrame(*line, line->GetNaturalInterval().GetLength() / 3, 0, info);
        ExpectNearPoint(mid.xaxis, c.x, 1e-12);
        ExpectNearPoint(mid.origin, c.end * (1.0 / 3), 1e-9);
    }
}

TEST(SweepFrames, ClosedRailsComeBackOntoTheFirstFrame)
{
    // A planar loop needs no twist; a non-planar one gets a twist growing with arc length.
    for (const bool planar : {true, false})
    {
        PolygonRail polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, planar ? 0.0 : 3.0}, {0, 4, planar ? 0.0 : -1.0}, {-1, 2, 0}});
        FrameInfo info;
        ASSERT_TRUE(BuildFreeformFrames(polygon.rail, info, nullptr));
        ASSERT_EQ(info.twists.size(), 5u);
        EXPECT_EQ(info.twists.front().front(), 0);
        const double lastTwist = info.twists.back().back();
        if (planar)
        {
            EXPECT_NEAR(lastTwist, 0, 1e-9);
            continue;
        }
        EXPECT_GT(std::abs(lastTwist), 1e-3);
        // Twist grows monotonically along the rail.
        double previous = 0;
        for (const auto& list : info.twists)
            for (double twist : list)
            {
                EXPECT_LE(std::abs(previous), std::abs(twist) + 1e-15);
                previous = twist;
            }
        // The twisted frame at the very end, carried round the seam corner, is the first frame.
        const IwCurve& last = *polygon.rail.segments.back();
        const BaseParamPlane<double> end = GetFrame(last, last.GetNaturalInterval().max, 4, info);
        const IwCurve& first = *polygon.rail.segments.front();
        const P carried = CalculateNextSweepNormal(Tangent(last, last.GetNaturalInterval().max),
                                                   Tangent(first, first.GetNaturalInterval().min), end.xaxis);
        ExpectNearPoint(carried, info.frames.front().front().xaxis, 1e-9);
    }
}

TEST(SweepFrames, FramesAlongACircleFaceBackwards)
{
    std::unique_ptr<IwBSplineCurve> circle(NewCircle(BaseParamPlane<double>(), 5, 3));
    FrameInfo info;
    const P start{0, 0, 1};
    ASSERT_TRUE(BuildFreeformFrames(SweepRail{{circle.get()}, true}, info, &start));
    ExpectNearPoint(info.frames[0][0].xaxis, start, 1e-12);
    const IwExtent1d interval = circle->GetNaturalInterval();
    for (const double t : {interval.min - 1.0, interval.min + 0.37 * interval.GetLength(), interval.max})
    {
        const BaseParamPlane<double> f = GetFrame(*circle, t, 0, info);
        const P tangent = Tangent(*circle, std::clamp(t, interval.min, interval.max));
        ExpectNearPoint(f.zaxis, -tangent, 1e-9);
        // On a planar circle the minimal-turn frame keeps x along world z.
        ExpectNearPoint(f.xaxis, start, 1e-6);
        EXPECT_NEAR(f.yaxis.Dot(f.xaxis), 0, 1e-12);
    }
    // Without a start direction the first x axis lies along the curvature, turned so that y points up.
    ASSERT_TRUE(BuildFreeformFrames(SweepRail{{circle.get()}, true}, info, nullptr));
    const BaseParamPlane<double>& first = info.frames[0][0];
    ExpectNearPoint(first.xaxis, (first.origin * (1.0 / 5)), 1e-9);
    EXPECT_GT(first.yaxis.z, 0.99);
}

TEST(SweepFrames, DirectionalFramesKeepTheirDirection)
{
    FrameInfo info;
    BuildDirectionalFrames({0, 0, 1}, info);
    EXPECT_EQ(info.directional, 1);
    EXPECT_TRUE(info.frames.empty());
    // A circle in the x-z plane runs along z at (5, 0, 0); the search finds x from a nearby tangent.
    std::unique_ptr<IwBSplineCurve> circle(NewCircle(BaseParamPlane<double>(P{0, 0, 0}, P{0, 1, 0}), 5, 3));
    const IwExtent1d interval = circle->GetNaturalInterval();
    double t = interval.min;
    for (double s = interval.min; s <= interval.max; s += interval.GetLength() / 4)
    {
        IwPoint3d p;
        circle->EvaluatePoint(s, p);
        if (std::abs(p.x - 5) < 1e-9)
            t = s;
    }
    ASSERT_NEAR(std::abs(Tangent(*circle, t).z), 1, 1e-9);
    const BaseParamPlane<double> f = GetFrame(*circle, t, 0, info);
    EXPECT_NEAR(std::abs(f.xaxis.y), 1, 1e-6);
    ExpectNearPoint(f.yaxis, {0, 0, 1}, 1e-6);
}

TEST(SweepFrames, TwoRailFrameSpansTheRails)
{
    std::unique_ptr<IwBSplineCurve> a(NewLine(P{0, 0, 0}, P{10, 0, 0}, 3));
    std::unique_ptr<IwBSplineCurve> b(NewLine(P{0, 2, 0}, P{10, 2, 0}, 3));
    BaseParamPlane<double> frame;
    double distance = 0;
    const double t = a->GetNaturalInterval().GetLength() / 2;
    GetTwoRailFrame(*a, *b, t, false, {}, frame, distance);
    EXPECT_NEAR(distance, 2, 1e-12);
    ExpectNearPoint(frame.origin, {5, 1, 0}, 1e-12);
    ExpectNearPoint(frame.xaxis, {0, 1, 0}, 1e-12);
    ExpectNearPoint(frame.yaxis, {0, 0, -1}, 1e-12);
    ExpectNearPoint(frame.zaxis, {-1, 0, 0}, 1e-12);
    GetTwoRailFrame(*a, *b, t, true, {0, 0, 1}, frame, distance);
    ExpectNearPoint(frame.yaxis, {0, 0, 1}, 1e-12);
    ExpectNearPoint(frame.zaxis, {1, 0, 0}, 1e-12);
}

TEST(SweepFrames, CarryingAVectorBetweenTangents)
{
    ExpectNearPoint(CalculateNextSweepNormal({1, 0, 0}, {0, 1, 0}, {0, -1, 0}), {1, 0, 0}, 1e-12);
    ExpectNearPoint(CalculateNextSweepNormal({1, 0, 0}, {1, 0, 0}, {0, 0, 2}), {0, 0, 2}, 0);
    ExpectNearPoint(CalculateNextSweepNormal({1, 0, 0}, {-1, 0, 0}, {0, 0, 1}), {0, 0, -1}, 0);
}

TEST(SweepFrames, FramesRunOnSmoothlyPastTheirSamples)
{
    // A helix as a cubic whose speed varies: its curvature vector leans along the rail, and a first x axis
    // taken from it unchanged tilted every frame off the tangent, so frames jumped at every sample.
    std::vector<P> points;
    for (int i = 0; i <= 48; ++i)
    {
        const double a = 3 * 3.14159265358979 * i / 48;
        points.push_back({3 * std::cos(a), 3 * std::sin(a), 0.2 * i * i / 48.0});
    }
    std::unique_ptr<IwBSplineCurve> helix(CreateUniformSpline(points.data(), points.size(), 3));
    FrameInfo info;
    ASSERT_TRUE(BuildFreeformFrames(SweepRail{{helix.get()}, false}, info, nullptr));
    const IwExtent1d interval = helix->GetNaturalInterval();
    const double step = interval.GetLength() / 20000;
    BaseParamPlane<double> previous = GetFrame(*helix, interval.min, 0, info);
    double largest = 0;
    for (int i = 1; i <= 20000; ++i)
    {
        const double t = interval.min + i * step;
        const BaseParamPlane<double> f = GetFrame(*helix, t, 0, info);
        ExpectNearPoint(f.zaxis, -Tangent(*helix, t), 1e-9);
        largest = std::max(largest, (f.xaxis - previous.xaxis).Length());
        previous = f;
    }
    EXPECT_LT(largest, 0.01);
}
