/*
 * Feeds small sets of lines, circles and polylines to the clustering and checks which indices end
 * up chained, in what order and direction, and whether a chain counts as closed or planar. Splines
 * owns the curves and exposes them as an array; the clusters refer back to it by index, so
 * expected results are written as input positions. ChainStart and ChainEnd translate an entry's
 * reversed flag into the point where the chain enters or leaves that curve. The last test covers
 * the distance functions by themselves.
 */
#include "kernel/CurveClustering.h"

#include "kernel/CurveDistance.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using P = BasePoint3D<double>;

// Owns the splines and hands them out as the caller's array.
struct Splines
{
    // A null curve is stored too and takes up an index, so positions in raw match the order of the
    // Add calls.
    std::vector<std::unique_ptr<IwBSplineCurve>> owned;
    std::vector<IwBSplineCurve*> raw;

    IwBSplineCurve* Add(IwBSplineCurve* curve)
    {
        owned.emplace_back(curve);
        raw.push_back(curve);
        return curve;
    }
    void Line(P a, P b) { Add(NewLine(a, b, 3)); }
    std::list<CurveIndexCluster> Cluster() const
    {
        std::list<CurveIndexCluster> out;
        CalculateIndexedClusters(raw.data(), raw.size(), out);
        return out;
    }
};

// The members' indices in chain order.
std::vector<uint64_t> Order(const CurveIndexCluster& cluster)
{
    std::vector<uint64_t> order;
    for (const ClusterIndexEntry& e : cluster.entries)
        order.push_back(e.index);
    return order;
}

// A reversed member is walked from max to min, so the chain enters it at the max end of its
// interval.
P ChainStart(const Splines& s, const ClusterIndexEntry& e)
{
    IwPoint3d p;
    const IwExtent1d i = s.raw[e.index]->GetNaturalInterval();
    s.raw[e.index]->EvaluatePoint(e.reversed ? i.max : i.min, p);
    return {p.x, p.y, p.z};
}

// Leaving a curve in one direction is the same point as entering it in the other, so flipping the
// flag is enough.
P ChainEnd(const Splines& s, const ClusterIndexEntry& e)
{
    return ChainStart(s, {e.index, !e.reversed});
}
}

TEST(CurveClustering, NoCurvesGiveNoClusters)
{
    std::list<CurveIndexCluster> out;
    // With a count of zero the array pointer may be null.
    CalculateIndexedClusters(nullptr, 0, out);
    EXPECT_TRUE(out.empty());
}

TEST(CurveClustering, SquareInAnyOrderAndDirectionIsOneClosedPlanarChain)
{
    // Side n runs from corner n to corner n + 1, and side 3 wraps back to corner 0.
    const P c[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    // Each case: order of the sides and whether each side is drawn backwards.
    const std::vector<std::pair<std::array<int, 4>, std::array<bool, 4>>> cases{
        {{0, 1, 2, 3}, {false, false, false, false}},
        {{2, 0, 3, 1}, {true, false, true, false}},
        {{3, 1, 0, 2}, {true, true, true, true}},
    };
    for (const auto& [order, flips] : cases)
    {
        Splines s;
        for (int k = 0; k < 4; ++k)
        {
            // Input position k holds side order[k]. In the second case position 0 holds side 2
            // flipped, so it is drawn from (0, 4, 0) to (4, 4, 0).
            const int side = order[k];
            const P a = c[side];
            const P b = c[(side + 1) % 4];
            flips[k] ? s.Line(b, a) : s.Line(a, b);
        }
        const auto out = s.Cluster();
        ASSERT_EQ(out.size(), 1u);
        const CurveIndexCluster& cluster = out.front();
        EXPECT_TRUE(cluster.closed);
        EXPECT_TRUE(cluster.planar);
        // The sign of the normal is left open, since either direction round the square is a
        // correct chain.
        EXPECT_NEAR(std::abs(cluster.planeNormal.z), 1.0, 1e-12);
        ASSERT_EQ(cluster.entries.size(), 4u);
        // Every member's chain end is the next member's chain start, all the way round.
        for (std::size_t k = 0; k < 4; ++k)
        {
            const P end = ChainEnd(s, cluster.entries[k]);
            const P next = ChainStart(s, cluster.entries[(k + 1) % 4]);
            EXPECT_NEAR(end.x, next.x, 1e-12);
            EXPECT_NEAR(end.y, next.y, 1e-12);
        }
        std::vector<P> polygon;
        GetControlPoints(cluster, s.raw.data(), polygon);
        // Four sides of two points give five, not eight: a shared corner appears once, and the
        // first corner is repeated at the end to close the polygon.
        ASSERT_EQ(polygon.size(), 5u);
        EXPECT_NEAR(polygon.front().x, polygon.back().x, 1e-12);
        EXPECT_NEAR(polygon.front().y, polygon.back().y, 1e-12);
    }
}

TEST(CurveClustering, ClosestJoinWinsOverEarlierCurve)
{
    Splines s;
    s.Line({0, 0, 0}, {1, 0, 0});
    s.Line({1 + 1e-5, 0, 0}, {1, 1, 0});  // touches the chain end at 1e-5
    s.Line({1 + 1e-13, 0, 0}, {2, 0, 0}); // touches it at 1e-13, later in the input
    const auto out = s.Cluster();
    ASSERT_FALSE(out.empty());
    const auto order = Order(out.front());
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], 0u);
    // Taking the first curve within tolerance would give index 1 here. The smaller gap has to win,
    // so index 2 follows; where curve 1 ends up is not checked.
    EXPECT_EQ(order[1], 2u);
}

TEST(CurveClustering, LineDrawnBackOverItselfIsNotJoined)
{
    Splines s;
    s.Line({0, 0, 0}, {3, 0, 0});
    // Its start lies exactly on the chain's end, so distance alone would accept it. The overlap
    // between x = 1 and x = 3 is what rules it out, and it forms a cluster of its own.
    s.Line({3, 0, 0}, {1, 0, 0}); // runs back along the first line
    s.Line({3, 0, 0}, {3, 2, 0});
    const auto out = s.Cluster();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Order(out.front()), (std::vector<uint64_t>{0, 2}));
    EXPECT_EQ(Order(out.back()), (std::vector<uint64_t>{1}));
    EXPECT_TRUE(IsOverlapping(s.raw[0], false, s.raw[1], false));
    EXPECT_FALSE(IsOverlapping(s.raw[0], false, s.raw[2], false));
    // A null curve counts as not overlapping.
    EXPECT_FALSE(IsOverlapping(nullptr, false, s.raw[2], false));
}

TEST(CurveClustering, ClosedCurvesStandAloneAndFirst)
{
    Splines s;
    s.Line({5, 0, 0}, {6, 0, 0});
    s.Add(NewCircle(BaseParamPlane<double>({0, 0, 0}, {0, 0, 1}), 5, 3)); // passes through (5, 0, 0)
    s.Add(nullptr);
    const auto out = s.Cluster();
    ASSERT_EQ(out.size(), 2u);
    // The circle comes out first although it is second in the input, and the line touching it is
    // not joined to it. The null at index 2 gives no cluster.
    EXPECT_EQ(Order(out.front()), (std::vector<uint64_t>{1}));
    EXPECT_TRUE(out.front().closed);
    EXPECT_TRUE(out.front().planar);
    EXPECT_EQ(Order(out.back()), (std::vector<uint64_t>{0}));
    EXPECT_FALSE(out.back().closed);
}

TEST(CurveClustering, ChainsCloseAtTheJoinOrWithinFiveRelativeTolerances)
{
    // The ends of one open polyline meet within 5·R (R = 0.001 here) but not within 1e-12.
    Splines one;
    IwBSplineCurve* curve = nullptr;
    // Four points of degree 1 form three segments over the interval 0 to 3. The ends are 0.004
    // apart, under the limit of 5 · 0.001 = 0.005.
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 1, {0, 0, 1, 2, 3, 3},
                                   {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0.004, 0, 0}}, {}, curve);
    one.Add(curve);
    auto out = one.Cluster();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out.front().closed);

    // A triangle whose last side stops 0.008 short: not closed.
    Splines gap;
    gap.Line({0, 0, 0}, {2, 0, 0});
    gap.Line({2, 0, 0}, {2, 2, 0});
    // This end is about 0.0113 from the origin measured along the diagonal, beyond a limit of
    // 0.005. The three sides still form one chain, just an open one.
    gap.Line({2, 2, 0}, {0.008, 0.008, 0});
    out = gap.Cluster();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out.front().closed);
    EXPECT_EQ(out.front().entries.size(), 3u);
}

TEST(CurveClustering, NonPlanarChainIsNotPlanar)
{
    Splines s;
    s.Line({0, 0, 0}, {1, 0, 0});
    s.Line({1, 0, 0}, {1, 1, 0});
    // The first two lines lie in z = 0 and this one leaves that plane, so no single plane holds
    // all three.
    s.Line({1, 1, 0}, {1, 1, 1});
    const auto out = s.Cluster();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out.front().planar);
}

TEST(CurveDistance, ClosestPointAndLargestDistance)
{
    std::unique_ptr<IwBSplineCurve> circle(NewCircle(BaseParamPlane<double>(), 2, 3));
    double t = 0;
    double d = 0;
    ASSERT_TRUE(ClosestPointOnCurve(*circle, {5, 0, 0}, circle->GetNaturalInterval(), t, d));
    // The nearest point is (2, 0, 0), so the distance is 5 - 2 = 3.
    EXPECT_NEAR(d, 3, 1e-9);
    std::unique_ptr<IwBSplineCurve> chord(NewLine({-2, 0, 0}, {2, 0, 0}, 3));
    // The circle is at most 2 from the diameter (at its top and bottom).
    ASSERT_TRUE(CurveMaxDistanceBetween(*circle, circle->GetNaturalInterval(), *chord, chord->GetNaturalInterval(),
                                        40, d));
    EXPECT_NEAR(d, 2, 1e-9);
    // A sample count of zero is refused.
    EXPECT_FALSE(CurveMaxDistanceBetween(*circle, circle->GetNaturalInterval(), *chord, chord->GetNaturalInterval(),
                                         0, d));
}
