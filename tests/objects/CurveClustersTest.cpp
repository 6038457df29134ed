/*
 * Chains loose curves end to end into clusters, nests closed clusters into regions and refits
 * curves segment by segment, then compares the results with the inputs. The tests hold their
 * inputs in owning pointers and pass raw pointers to the functions under test. Clusters and
 * regions point back at those inputs, so the inputs have to outlive them. Newly created curves go
 * into a CRefPtr, while kernel splines that the caller receives are held by a unique_ptr or
 * deleted by hand.
 */
#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveObjectRefit.h"
#include "objects/CurveRegions.h"
#include "objects/CurveSegment.h"

#include <list>
#include <memory>
#include <vector>

namespace
{
using P = BasePoint3D<double>;

CRefPtr<Curve> Polyline(std::vector<P> points)
{
    return CRefPtr<Curve>(CreatePolylineCurve(points.data(), points.size()));
}

// Lends the pointers without taking references, so the vector of CRefPtr has to stay alive for as
// long as the raw list or a cluster built from it is in use.
std::vector<Curve*> Raw(const std::vector<CRefPtr<Curve>>& curves)
{
    std::vector<Curve*> raw;
    for (const CRefPtr<Curve>& c : curves)
        raw.push_back(c.Get());
    return raw;
}
}

TEST(CurveClusters, SquareSidesInAnyOrderAndDirectionMakeOneClosedPlanarChain)
{
    std::vector<CRefPtr<Curve>> sides;
    // Taken in the listed order and direction, no side ends where the next one starts, so the
    // chain can only close if sides are both reordered and reversed.
    sides.push_back(Polyline({{4, 4, 0}, {0, 4, 0}}));
    sides.push_back(Polyline({{0, 0, 0}, {4, 0, 0}}));
    sides.push_back(Polyline({{0, 0, 0}, {0, 4, 0}}));
    sides.push_back(Polyline({{4, 4, 0}, {4, 0, 0}}));
    std::list<CurveCluster> clusters;
    CalculateCurveClusters(Raw(sides), clusters);
    ASSERT_EQ(clusters.size(), 1u);
    const CurveCluster& square = clusters.front();
    EXPECT_TRUE(square.closed);
    EXPECT_TRUE(square.planar);
    // The sign of the normal follows the direction of the walk, which the test leaves open, so
    // only the size of z is compared.
    EXPECT_NEAR(std::abs(square.planeNormal.z), 1, 1e-12);
    EXPECT_TRUE(square.IsPolyline());
    std::vector<P> polygon;
    square.GetControlPoints(polygon);
    // Four corners plus the first one repeated to close the loop. The joint between two sides is
    // listed once, otherwise four lines would give eight points.
    ASSERT_EQ(polygon.size(), 5u);
    EXPECT_EQ(polygon.front(), polygon.back());
    // Members walk end to start.
    for (std::size_t k = 0; k < square.members.size(); ++k)
    {
        const CurveClusterSegment& a = square.members[k];
        // The modulo pairs the last member with the first, (3 + 1) % 4 = 0, so the closing joint
        // is checked as well.
        const CurveClusterSegment& b = square.members[(k + 1) % square.members.size()];
        // A reversed member is walked from its end to its start, so the walk leaves it through the
        // object's start point.
        const P end = a.reversed ? GetStartPoint(a.object) : GetEndPoint(a.object);
        const P start = b.reversed ? GetEndPoint(b.object) : GetStartPoint(b.object);
        EXPECT_LT(end.DistanceTo(start), 1e-12) << k;
    }
    std::vector<Curve*> originals;
    square.GetOriginalCurves(originals);
    EXPECT_EQ(originals.size(), 4u);

    std::vector<Curve*> joined;
    CreateJoinedCurves(Raw(sides), joined);
    ASSERT_EQ(joined.size(), 1u);
    const CRefPtr<Curve> loop(joined.front());
    EXPECT_TRUE(loop->IsClosed());
    // The cast selects the overload for objects. A null object gives the default point.
    EXPECT_EQ(GetStartPoint(static_cast<const GeomObjectBase*>(nullptr)), P{});
}

TEST(CurveClusters, ReversedCurvesDecomposeIntoTheirSegmentsBackwards)
{
    std::vector<CRefPtr<Curve>> curves;
    // Both curves end at (0, 1, 0), so the second has to be walked backwards, from there to (0, 0,
    // 0).
    curves.push_back(Polyline({{5, 5, 0}, {0, 1, 0}}));
    curves.push_back(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    std::list<CurveCluster> clusters;
    CalculateCurveClusters(Raw(curves), clusters);
    ASSERT_EQ(clusters.size(), 1u);
    const CurveCluster& chain = clusters.front();
    ASSERT_EQ(chain.members.size(), 2u);
    EXPECT_FALSE(chain.closed);
    EXPECT_TRUE(chain.members[1].reversed);

    std::list<CurveClusterSegment> segments;
    chain.DecomposeIntoCurveSegments(segments);
    // One segment from the line and three from the polyline.
    ASSERT_EQ(segments.size(), 4u);
    const std::vector<CurveClusterSegment> list(segments.begin(), segments.end());
    // Walked backwards, the polyline gives its segment 2 right after the line and its segment 0
    // last.
    EXPECT_EQ(list[1].object, curves[1]->GetSegment(2));
    EXPECT_EQ(list[3].object, curves[1]->GetSegment(0));
    EXPECT_TRUE(list[3].reversed);
    // Reversal is only a flag here: the segment itself still runs from (0, 0, 0) to (1, 0, 0),
    // although the walk leaves it at (0, 0, 0).
    EXPECT_EQ(GetEndPoint(list[3].object), (P{1, 0, 0}));

    // The ordered splines follow the same walk; their fitted copies join into one spline.
    std::vector<IwBSplineCurve*> splines;
    std::vector<bool> reversed;
    chain.GetOrderedSplines(splines, reversed);
    ASSERT_EQ(splines.size(), 4u);
    // These are the segments' own splines, lent and not to be deleted, while the joined spline
    // below is a new one that the caller owns.
    EXPECT_EQ(splines[1], curves[1]->GetSegment(2)->GetCurve());
    const std::unique_ptr<IwBSplineCurve> joined(chain.CreateJoinedSpline());
    ASSERT_NE(joined, nullptr);
    IwPoint3d start, end;
    joined->EvaluatePoint(joined->GetNaturalInterval().min, start);
    joined->EvaluatePoint(joined->GetNaturalInterval().max, end);
    EXPECT_LT(start.DistanceBetween({5, 5, 0}), 1e-9);
    EXPECT_LT(end.DistanceBetween({0, 0, 0}), 1e-9);
}

TEST(CurveClusters, KernelSplinesAreJoinedFromCopies)
{
    std::unique_ptr<IwBSplineCurve> a(MakeSpline(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}));
    // Both splines end at (1, 0, 0), so one of them has to be turned round for the join. Which one
    // is left open, hence the two accepted results below.
    std::unique_ptr<IwBSplineCurve> b(MakeSpline(1, {0, 0, 1, 1}, {{2, 1, 0}, {1, 0, 0}}));
    std::vector<Curve*> out;
    CreateJoinedCurves(std::vector<IwBSplineCurve*>{a.get(), b.get()}, out);
    ASSERT_EQ(out.size(), 1u);
    const CRefPtr<Curve> joined(out.front());
    const P ends[2] = {joined->GetStartPoint(), joined->GetEndPoint()};
    EXPECT_TRUE((ends[0] == P{0, 0, 0} && ends[1] == P{2, 1, 0}) || (ends[1] == P{0, 0, 0} && ends[0] == P{2, 1, 0}));
    IwPoint3d bStart;
    b->EvaluatePoint(0, bStart);
    EXPECT_EQ(bStart.x, 2); // the caller's spline is untouched
}

TEST(CurveClusters, RefittedCurveKeepsItsSegmentsEachFromZero)
{
    const CRefPtr<Curve> source(Curve::Create(MakeWiggle(3, 6), {}));
    const CRefPtr<Curve> polyline = Polyline({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    for (Curve* curve : {source.Get(), polyline.Get()})
    {
        const CRefPtr<Curve> refit(RefitCurve(curve, 1e-3));
        ASSERT_NE(refit.Get(), nullptr);
        ASSERT_EQ(refit->GetSegmentCount(), curve->GetSegmentCount());
        for (std::size_t k = 0; k < refit->GetSegmentCount(); ++k)
        {
            const IwBSplineCurve* segment = refit->GetSegment(k)->GetCurve();
            // The spline's own interval starts at 0 for later segments too, it does not continue
            // from the segment before.
            EXPECT_EQ(segment->GetNaturalInterval().min, 0);
            EXPECT_LE(segment->GetDegree(), 3);
        }
        EXPECT_LT(refit->GetStartPoint().DistanceTo(curve->GetStartPoint()), 1e-3);
        EXPECT_LT(refit->GetEndPoint().DistanceTo(curve->GetEndPoint()), 1e-3);
    }
    // Polyline legs stay straight: each refits to a line over its own length.
    const CRefPtr<Curve> legs(RefitCurve(polyline.Get(), 1e-3));
    // The second leg runs from (3, 0, 0) to (3, 4, 0), so its interval is 0 to 4.
    EXPECT_NEAR(legs->GetSegment(1)->GetCurve()->GetNaturalInterval().max, 4, 1e-9);
    EXPECT_EQ(RefitCurve(nullptr, 1e-3), nullptr);
}

TEST(CurveRegions, HolesNestInTheirOuterLoopAndOpenCurvesAreLeftOver)
{
    BaseParamPlane<double> holePlane = c_WorldPlane;
    holePlane.origin = {4, 4, 0};
    std::vector<CRefPtr<Curve>> curves;
    // The hole covers 4 to 6 in x and y, inside the 0 to 10 of the outer rectangle. It is added
    // first, so nesting cannot rely on the input order.
    curves.push_back(CRefPtr<Curve>(CreateRectangle(holePlane, 2, 2)));
    curves.push_back(Polyline({{20, 0, 0}, {25, 0, 0}}));
    curves.push_back(CRefPtr<Curve>(CreateRectangle(c_WorldPlane, 10, 10)));
    std::list<CurveObjectRegion> regions;
    std::list<CurveCluster> rest;
    SortCurvesIntoRegions(Raw(curves), false, true, regions, rest);
    ASSERT_EQ(regions.size(), 1u);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest.front().members.front().object, curves[1].Get());
    const CurveObjectRegion& region = regions.front();
    EXPECT_EQ(region.outer.members.front().object, curves[2].Get());
    ASSERT_EQ(region.inner.size(), 1u);
    std::vector<Curve*> originals;
    region.GetOriginalCurves(originals);
    // The outer loop comes first and the hole second, the opposite of their input order.
    EXPECT_EQ(originals, (std::vector<Curve*>{curves[2].Get(), curves[0].Get()}));
    IwTArray<IwCurve*> loops;
    region.CopyOuterInnerLoopSplines(loops);
    // One spline for each of the two loops is the least that can come back.
    EXPECT_GE(loops.GetSize(), 2u);
    // The copied splines belong to the caller.
    for (IwCurve* loop : loops)
        delete loop;
}
