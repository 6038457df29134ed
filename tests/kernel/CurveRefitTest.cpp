/*
 * Refits curves to tolerances, singly, in sets that share one knot structure, and as pairs of
 * rails, and measures how far the results stray from their sources. LargestDeviation judges whole
 * curves, while DistanceToCurve checks that certain sample points are hit almost exactly. Results
 * arrive as raw pointers owned by the caller, so the tests move them into Owned at once.
 */
#include "kernel/CurveRefit.h"

#include "kernel/CurveDistance.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using P = BasePoint3D<double>;
using Owned = std::unique_ptr<IwBSplineCurve>;

// The end knots are doubled, as degree 1 needs: three points give 0, 0, 1, 2, 2. Point n therefore
// sits at parameter n.
Owned PolylineThrough(const IwTArray<IwPoint3d>& points)
{
    IwTArray<double> knots{0};
    for (std::size_t i = 0; i < points.GetSize(); ++i)
        knots.Add(static_cast<double>(i));
    knots.Add(static_cast<double>(points.GetSize() - 1));
    IwBSplineCurve* c = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 1, knots, points, {}, c), IW_SUCCESS);
    return Owned(c);
}

// Largest distance either way between the two curves.
double LargestDeviation(const IwCurve& a, const IwCurve& b)
{
    // One direction is not enough: if b covered just part of a, the distance from b to a would be
    // 0 while a's uncovered part went unnoticed.
    double ab = 0;
    double ba = 0;
    EXPECT_TRUE(CurveMaxDistanceBetween(a, a.GetNaturalInterval(), b, b.GetNaturalInterval(), 200, ab));
    EXPECT_TRUE(CurveMaxDistanceBetween(b, b.GetNaturalInterval(), a, a.GetNaturalInterval(), 200, ba));
    return std::max(ab, ba);
}

double DistanceToCurve(const IwCurve& curve, const IwPoint3d& p)
{
    double t = 0;
    double d = 0;
    EXPECT_TRUE(ClosestPointOnCurve(curve, p, curve.GetNaturalInterval(), t, d));
    return d;
}

IwTArray<double> Knots(const IwBSplineCurve& c)
{
    IwTArray<double> k;
    c.GetKnots(k);
    return k;
}
}

TEST(CurveRefit, StraightLineBecomesADegreeOneCurve)
{
    Owned line(NewLine(P{0, 0, 0}, P{3, 4, 0}, 3));
    Owned fit(RefitCurve(line.get(), 1e-3, true));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->GetDegree(), 1);
    EXPECT_EQ(fit->GetControlPointCount(), 2);
    // The interval must be kept exactly, so a parameter of the source remains usable on the fit.
    EXPECT_EQ(fit->GetNaturalInterval(), line->GetNaturalInterval());
    EXPECT_LT(LargestDeviation(*line, *fit), 1e-9);
}

TEST(CurveRefit, UniformSamplesAtQuartersOfArcLength)
{
    Owned arc(NewArc(BaseParamPlane<double>(), 2, 0, 90, 3));
    const IwExtent1d i = arc->GetNaturalInterval();
    // One curve with two columns: its start and end, so the whole arc is a single section.
    const double grid[2] = {i.min, i.max};
    const double tolerance = 1e-3;
    std::vector<double> columns;
    std::vector<IwBSplineCurve*> out;
    ASSERT_TRUE(RefitCurveGrid({arc.get()}, grid, 2, 1, RefitUniform, &tolerance, 3, false, columns, out));
    ASSERT_EQ(out.size(), 1u);
    Owned fit(out.front());
    EXPECT_EQ(fit->GetControlPointCount(), 5); // two ends and three samples
    // Three samples split the 90 degrees into quarters of 22.5. The bound of 1e-9 is far below the
    // fitting tolerance of 1e-3, so the fit has to pass through the samples and not just near
    // them.
    for (const double degrees : {22.5, 45.0, 67.5})
    {
        const double a = degrees * std::numbers::pi / 180;
        EXPECT_LT(DistanceToCurve(*fit, {2 * std::cos(a), 2 * std::sin(a), 0}), 1e-9) << degrees;
    }
    // The columns come back as parameters on the new curve, one for each grid column.
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns.front(), fit->GetNaturalInterval().min);
    EXPECT_NEAR(columns.back(), fit->GetNaturalInterval().max, 1e-12);
}

TEST(CurveRefit, RefitsStayWithinTheirTolerances)
{
    IwBSplineCurve* wavy = nullptr;
    // A cubic with five control points and one interior knot at 0.4, neither evenly spaced nor
    // planar.
    ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                                             {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0.5, 0}, {4, 0, 0}}, {}, wavy),
              IW_SUCCESS);
    Owned source(wavy);
    Owned circle(NewCircle(BaseParamPlane<double>(), 3, 3));
    Owned line(NewLine(P{0, 0, 5}, P{4, 0, 5}, 3));
    std::vector<IwBSplineCurve*> out;
    // As the checks below show, 1e-4 holds for the first and last curves and the looser 1e-2 for
    // the circle between them.
    ASSERT_TRUE(RefitCurves({source.get(), circle.get(), line.get()}, 1e-4, 1e-2, out));
    ASSERT_EQ(out.size(), 3u);
    std::vector<Owned> fits;
    for (IwBSplineCurve* c : out)
        fits.emplace_back(c);
    EXPECT_LT(LargestDeviation(*source, *fits[0]), 1e-4);
    EXPECT_LT(LargestDeviation(*circle, *fits[1]), 1e-2);
    EXPECT_LT(LargestDeviation(*line, *fits[2]), 1e-4);
    // All share one structure.
    EXPECT_EQ(Knots(*fits[0]), Knots(*fits[1]));
    EXPECT_EQ(Knots(*fits[0]), Knots(*fits[2]));
}

TEST(CurveRefit, CornerInOneCurveIsAlignedInBoth)
{
    // The corner lies at length 2 of 4, so its counterpart on the straight curve is the middle,
    // (2, 5, 0).
    Owned bent = PolylineThrough({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    Owned straight(NewLine(P{0, 5, 0}, P{4, 5, 0}, 3));
    // A curve without length has no shape to fit but must still receive the shared knots, with
    // every control point on the same spot.
    Owned point = PolylineThrough({{9, 9, 9}, {9, 9, 9}});
    std::vector<IwBSplineCurve*> out;
    // This form takes one tolerance per curve.
    ASSERT_TRUE(RefitCurves({bent.get(), straight.get(), point.get()}, {1e-4, 1e-4, 1e-4}, out));
    std::vector<Owned> fits;
    for (IwBSplineCurve* c : out)
        fits.emplace_back(c);
    ASSERT_EQ(fits.size(), 3u);
    EXPECT_LT(LargestDeviation(*bent, *fits[0]), 1e-4);
    EXPECT_LT(LargestDeviation(*straight, *fits[1]), 1e-4);
    EXPECT_EQ(Knots(*fits[0]), Knots(*fits[1]));
    EXPECT_EQ(Knots(*fits[0]), Knots(*fits[2]));
    // The straight curve has a sample at the corresponding position, half way along.
    EXPECT_LT(DistanceToCurve(*fits[1], {2, 5, 0}), 1e-9);
    IwTArray<IwPoint3d> collapsed;
    fits[2]->GetControlPoints(collapsed);
    for (const IwPoint3d& p : collapsed)
        EXPECT_EQ(p, (IwPoint3d{9, 9, 9}));
}

TEST(CurveRefit, StraightAndCurvedPiecesAroundACornerJoin)
{
    // A straight first span, a corner of 45 degrees, then a curved span.
    IwBSplineCurve* curve = nullptr;
    // The doubled knot at 1 makes the degree 2 curve pass through {2, 0, 0} and allows the
    // direction to break there: the first span runs along x, the second sets off towards {3, 1,
    // 0}.
    ASSERT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 2, {0, 0, 0, 1, 1, 2, 2, 2},
                                             {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}}, {}, curve),
              IW_SUCCESS);
    Owned source(curve);
    Owned fit(RefitCurve(source.get(), 1e-4, false));
    ASSERT_TRUE(fit);
    // The straight span would need just degree 1 by itself, but both pieces end up in one curve,
    // which has a single degree.
    EXPECT_EQ(fit->GetDegree(), 3);
    EXPECT_LT(LargestDeviation(*source, *fit), 1e-4);
}

TEST(CurveRefit, RailSynchronization)
{
    Owned a(NewLine(P{0, 0, 0}, P{10, 0, 0}, 3));
    Owned b(NewArc(BaseParamPlane<double>(P{5, 0, 0}, P{0, 0, 1}), 5, 0, 180, 3));
    // A marker address that is never dereferenced. It shows that a refused call leaves the outputs
    // alone, as the 7 in params does for the list.
    IwBSplineCurve* out1 = reinterpret_cast<IwBSplineCurve*>(0x1);
    IwBSplineCurve* out2 = out1;
    std::vector<double> params{7};
    // Three parameters against four cannot be paired, so the call is refused; the next one fails
    // on the null rail although its lists match.
    EXPECT_FALSE(SynchronizeRails(a.get(), b.get(), {0, 1, 2}, {0, 1, 2, 3}, 1e-3, out1, out2, params));
    EXPECT_FALSE(SynchronizeRails(nullptr, b.get(), {0}, {0}, 1e-3, out1, out2, params));
    EXPECT_EQ(out1, reinterpret_cast<IwBSplineCurve*>(0x1));
    EXPECT_EQ(params, std::vector<double>{7});

    const IwExtent1d ia = a->GetNaturalInterval();
    const IwExtent1d ib = b->GetNaturalInterval();
    // The middle pair ties 0.3 of the line, x = 3, to the arc's halfway point at 90 degrees, which
    // is (5, 5, 0) for centre (5, 0, 0) and radius 5.
    ASSERT_TRUE(SynchronizeRails(a.get(), b.get(), {ia.min, ia.min + 0.3 * ia.GetLength(), ia.max},
                                 {ib.min, 0.5 * (ib.min + ib.max), ib.max}, 1e-3, out1, out2, params));
    Owned r1(out1);
    Owned r2(out2);
    ASSERT_EQ(params.size(), 3u);
    IwPoint3d p1;
    IwPoint3d p2;
    r1->EvaluatePoint(params[1], p1);
    r2->EvaluatePoint(params[1], p2);
    // The given corresponding points share one parameter on the new rails.
    EXPECT_LT(p1.DistanceBetween({3, 0, 0}), 1e-3);
    EXPECT_LT(p2.DistanceBetween({5, 5, 0}), 1e-3);
    // Matching the pairs must not bend the rail: as a whole it still has to follow the source
    // line.
    EXPECT_TRUE(IsInTolerance(*a, ia, *r1, r1->GetNaturalInterval(), 1e-3));
}
