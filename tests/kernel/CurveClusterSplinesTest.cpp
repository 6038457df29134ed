/*
 * Builds one slightly open square of four lines and checks what becomes of it as a cluster:
 * end-to-end copies, an ordered list, one joined spline and a flat 2D spline. The cluster stores
 * indices, not curves, so the tests hand it over together with the raw array those indices refer
 * to. Square fills that array first and clusters it afterwards, and a curve added later has to be
 * entered in a cluster by hand. The splines that come back belong to the test, which deletes them
 * or wraps them.
 */
#include "kernel/CurveClusterSplines.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using P = BasePoint3D<double>;

// Follows the curve's own parameter direction: the interval's max for true, its min for false. A
// chain's reversed flag plays no part here.
IwPoint3d EndOf(const IwCurve& c, bool end)
{
    IwPoint3d p;
    const IwExtent1d i = c.GetNaturalInterval();
    c.EvaluatePoint(end ? i.max : i.min, p);
    return p;
}

// A square of side 4 at height z whose sides are drawn in mixed directions,
// with the third side's start 1e-4 off its corner.
struct Square
{
    // Add appends to both lists, so raw[i] points at what owned[i] holds and indices already
    // stored in the cluster stay valid.
    std::vector<std::unique_ptr<IwBSplineCurve>> owned;
    std::vector<IwBSplineCurve*> raw;
    CurveIndexCluster cluster;

    explicit Square(double z)
    {
        Add(NewLine(P{0, 0, z}, P{4, 0, z}, 3));
        Add(NewLine(P{4, 4, z}, P{4, 0, z}, 3));
        Add(NewLine(P{4, 4 + 1e-4, z}, P{0, 4, z}, 3));
        Add(NewLine(P{0, 0, z}, P{0, 4, z}, 3));
        std::list<CurveIndexCluster> out;
        CalculateIndexedClusters(raw.data(), raw.size(), out);
        EXPECT_EQ(out.size(), 1u);
        cluster = out.front();
    }
    void Add(IwBSplineCurve* c)
    {
        owned.emplace_back(c);
        raw.push_back(c);
    }
};

void ExpectSamePoint(const IwPoint3d& a, const IwPoint3d& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}

TEST(CurveClusterSplines, CopiesMeetEndToEndOverFollowingIntervals)
{
    Square square(0);
    ASSERT_TRUE(square.cluster.closed);
    std::vector<IwBSplineCurve*> copies;
    CopyAllSplines(square.cluster, square.raw.data(), copies);
    ASSERT_EQ(copies.size(), 4u);
    // The index wraps, so the last copy's end is compared with the first copy's start.
    for (std::size_t i = 0; i < 4; ++i)
    {
        const IwBSplineCurve& a = *copies[i];
        const IwBSplineCurve& b = *copies[(i + 1) % 4];
        ExpectSamePoint(EndOf(a, true), EndOf(b, false), 1e-15);
        // The closing join is left out: the intervals run on from one another at about 4 apiece,
        // so the last max lies about 16 beyond the first min.
        if (i < 3)
            EXPECT_DOUBLE_EQ(a.GetNaturalInterval().max, b.GetNaturalInterval().min);
        EXPECT_NEAR(a.GetNaturalInterval().GetLength(), 4, 1e-3);
    }
    // The corner with the gap is met halfway.
    bool foundMiddle = false;
    // The gap runs from y = 4 to y = 4.0001, so its middle is 4.00005. Starts and ends are both
    // tried, so the direction of the chain does not matter.
    for (IwBSplineCurve* c : copies)
        foundMiddle |= std::abs(EndOf(*c, false).y - (4 + 5e-5)) < 1e-12 || std::abs(EndOf(*c, true).y - (4 + 5e-5)) < 1e-12;
    EXPECT_TRUE(foundMiddle);

    // A second call appends without touching the first cluster's copies.
    std::vector<IwPoint3d> before;
    // The points are stored by value, since comparing pointers alone would not reveal a copy that
    // was altered in place.
    for (IwBSplineCurve* c : copies)
        before.push_back(EndOf(*c, false));
    const std::vector<IwBSplineCurve*> first = copies;
    CopyAllSplines(square.cluster, square.raw.data(), copies);
    ASSERT_EQ(copies.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(copies[i], first[i]);
        ExpectSamePoint(EndOf(*copies[i], false), before[i], 0);
    }
    // All eight copies belong to the caller; the source lines stay with square.
    for (IwBSplineCurve* c : copies)
        delete c;
}

TEST(CurveClusterSplines, JoinedSplineRunsThroughEveryCornerAndCloses)
{
    Square square(0);
    std::unique_ptr<IwBSplineCurve> joined(CreateJoinedSpline(square.cluster, square.raw.data()));
    ASSERT_TRUE(joined);
    ExpectSamePoint(EndOf(*joined, false), EndOf(*joined, true), 1e-9);
    IwTArray<IwPoint3d> points;
    joined->GetControlPoints(points);
    for (const IwPoint3d corner : {IwPoint3d{0, 0, 0}, IwPoint3d{4, 0, 0}, IwPoint3d{4, 4, 0}, IwPoint3d{0, 4, 0}})
    {
        bool found = false;
        // The tolerance leaves room for the gap: a corner met halfway lies 5e-5 from {4, 4, 0},
        // inside 1e-4.
        for (const IwPoint3d& p : points)
            found |= p.DistanceBetween(corner) < 1e-4;
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(CreateJoinedSpline(CurveIndexCluster(), square.raw.data()), nullptr);
}

TEST(CurveClusterSplines, CollapsedSplinesAreLeftOut)
{
    Square square(0);
    IwBSplineCurve* dot = nullptr;
    // Two equal control points give a valid interval from 0 to 1 but no length.
    ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 1, {0, 0, 1, 1}, {{4, 0, 0}, {4, 0, 0}}, {}, dot),
              IW_SUCCESS);
    square.Add(dot);
    CurveIndexCluster cluster = square.cluster;
    // The dot was added fifth, so its index is 4. It goes between two real sides, where keeping it
    // would interrupt the chain: five entries go in and four splines come out.
    cluster.entries.insert(cluster.entries.begin() + 1, ClusterIndexEntry{4, false});
    std::vector<IwBSplineCurve*> ordered;
    std::vector<bool> reversed;
    GetOrderedSplines(cluster, square.raw.data(), ordered, reversed);
    EXPECT_EQ(ordered.size(), 4u);
    EXPECT_EQ(std::count(ordered.begin(), ordered.end(), dot), 0);
    std::unique_ptr<IwBSplineCurve> joined(CreateJoinedSpline(cluster, square.raw.data()));
    EXPECT_TRUE(joined);
}

TEST(CurveClusterSplines, PlaneCurveInTheFramesCoordinates)
{
    Square square(3);
    const BaseParamPlane<double> frame(P{1, 1, 3}, P{0, 0, 1});
    std::unique_ptr<IwBSplineCurve> flat(BuildSingle2dNurb(square.cluster, square.raw.data(), frame));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetDim(), 2);
    IwExtent3d box;
    ASSERT_EQ(flat->CalcBoundingBox(box), IW_SUCCESS);
    // Extents are compared rather than corners, because the frame's origin at (1, 1, 3) shifts the
    // coordinates without changing the size. The square lies in the frame's plane, so z stays 0.
    EXPECT_NEAR(box.max.x - box.min.x, 4, 1e-3);
    EXPECT_NEAR(box.max.y - box.min.y, 4, 1e-3);
    EXPECT_NEAR(box.max.z, 0, 1e-12);
    ExpectSamePoint(EndOf(*flat, false), EndOf(*flat, true), 1e-3);
}
