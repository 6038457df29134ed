#include "CurveOcct.h"
#include "CurvePairCases.h"

#include "objects/ArcLength.h"
#include "objects/CurveClosestPoints.h"
#include "objects/CurveEvaluation.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>

#include <algorithm>

namespace
{
BasePoint3D<double> At(const IwCurve* curve, double t)
{
    BasePoint3D<double> p;
    EvaluateCurvePoint(curve, t, p);
    return p;
}

// OCCT's smallest distance: interior extrema, and each end projected onto the other curve.
double ReferenceDistance(const IwBSplineCurve* a, const IwBSplineCurve* b)
{
    const Handle(Geom_BSplineCurve) ca = ToOcct(a), cb = ToOcct(b);
    double best = std::numeric_limits<double>::max();
    GeomAPI_ExtremaCurveCurve extrema(ca, cb);
    if (!extrema.Extrema().IsParallel() && extrema.NbExtrema() > 0)
        best = extrema.LowerDistance();
    const auto project = [&](const Handle(Geom_BSplineCurve)& from, const Handle(Geom_BSplineCurve)& onto) {
        for (double t : {from->FirstParameter(), from->LastParameter()})
        {
            const gp_Pnt p = from->Value(t);
            GeomAPI_ProjectPointOnCurve projection(p, onto);
            if (projection.NbPoints() > 0)
                best = std::min(best, projection.LowerDistance());
            best = std::min({best, p.Distance(onto->StartPoint()), p.Distance(onto->EndPoint())});
        }
    };
    project(ca, cb);
    project(cb, ca);
    return best;
}
} // namespace

TEST(CurveClosestPoints, ClosestPairAgreesWithOcct)
{
    for (const CurvePairCase& c : MakeCurvePairCases())
    {
        double s = 0, t = 0;
        GetClosestPoint(c.a.get(), c.b.get(), s, t);
        const double ours = (At(c.a.get(), s) - At(c.b.get(), t)).Length();
        EXPECT_NEAR(ours, ReferenceDistance(c.a.get(), c.b.get()), 1e-8) << c.name;
    }
}

TEST(CurveClosestPoints, CrossingLinesGiveTheCrossing)
{
    std::unique_ptr<IwBSplineCurve> a(NewLine({0, 0, 0}, {4, 4, 0}, 3)), b(NewLine({0, 1, 0}, {4, 1, 0}, 3));
    double s = 0, t = 0;
    GetClosestPoint(a.get(), b.get(), s, t);
    EXPECT_LT((At(a.get(), s) - BasePoint3D<double>{1, 1, 0}).Length(), 1e-12);
    EXPECT_LT((At(b.get(), t) - BasePoint3D<double>{1, 1, 0}).Length(), 1e-12);
}

TEST(CurveClosestPoints, ParallelLinesKeepPerpendicularsOnlyAtEnds)
{
    std::unique_ptr<IwBSplineCurve> a(NewLine({0, 0, 0}, {4, 0, 0}, 3)), b(NewLine({1, 1, 0}, {5, 1, 0}, 3));
    double s = 0, t = 0;
    GetClosestPoint(a.get(), b.get(), s, t);
    EXPECT_NEAR((At(a.get(), s) - At(b.get(), t)).Length(), 1, 1e-12);

    std::vector<double> pa, pb;
    GetSharedPerpendiculars(a.get(), b.get(), pa, pb);
    ASSERT_EQ(pa.size(), 2u);
    const IwExtent1d ra = a->GetNaturalInterval(), rb = b->GetNaturalInterval();
    for (size_t k = 0; k < pa.size(); ++k)
    {
        const bool atEnd = std::abs(pa[k] - ra.min) <= 1e-12 || std::abs(pa[k] - ra.max) <= 1e-12 ||
                           std::abs(pb[k] - rb.min) <= 1e-12 || std::abs(pb[k] - rb.max) <= 1e-12;
        EXPECT_TRUE(atEnd);
        const BasePoint3D<double> d = At(a.get(), pa[k]) - At(b.get(), pb[k]);
        EXPECT_NEAR(d.x, 0, 1e-9);
    }
}

TEST(CurveClosestPoints, SharedPerpendicularsOfCurvedPair)
{
    // A circle and a line beside it: the perpendicular through the centre, once at each side of the circle.
    std::unique_ptr<IwBSplineCurve> circle(MakeCircle(2)), line(NewLine({5, -3, 0}, {5, 3, 0}, 3));
    std::vector<double> pa, pb;
    GetSharedPerpendiculars(circle.get(), line.get(), pa, pb);
    ASSERT_EQ(pa.size(), pb.size());
    int throughCentre = 0;
    for (size_t k = 0; k < pa.size(); ++k)
    {
        const BasePoint3D<double> p = At(circle.get(), pa[k]), q = At(line.get(), pb[k]);
        // The connecting line is normal to the line (or starts at one of its ends).
        EXPECT_TRUE(std::abs(p.y - q.y) < 1e-9 || std::abs(std::abs(q.y) - 3) < 1e-12);
        if (std::abs(q.y) < 1e-9 && std::abs(std::abs(p.x) - 2) < 1e-9)
            ++throughCentre;
    }
    EXPECT_GE(throughCentre, 2);
}

TEST(CurveClosestPoints, LocalSolveRetriesAcrossThePeriodicSeam)
{
    std::unique_ptr<IwBSplineCurve> circle(MakeCircle(2));
    std::unique_ptr<IwBSplineCurve> periodic(RebuildByInterpolation(circle.get(), 12, true));
    ASSERT_TRUE(periodic);
    ASSERT_TRUE(IsPeriodic(periodic.get()));
    const IwExtent1d range = periodic->GetNaturalInterval();
    // A short line just before the seam, seen from the start of the interval.
    const BasePoint3D<double> before = At(periodic.get(), range.max - 0.05 * range.GetLength());
    std::unique_ptr<IwBSplineCurve> line(NewLine(before * 1.5, before * 2, 3));
    CurvePairSolution solution;
    ASSERT_TRUE(LocalCurveSolve(periodic.get(), line.get(), c_SolveMinimumDistance, 1e-9, nullptr, nullptr,
                                range.min, line->GetNaturalInterval().min, solution));
    // Found on the far side of the seam, where the line points at the curve.
    EXPECT_LT((At(periodic.get(), solution.a0) - before).Length(), 1e-2);
    EXPECT_GT(solution.a0, range.max - 0.2 * range.GetLength());
    EXPECT_FALSE(LocalCurveSolve(periodic.get(), line.get(), 4, 1e-9, nullptr, nullptr, range.min, 0, solution));
}
