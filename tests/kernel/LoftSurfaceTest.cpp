/*
 * Checks that curves can be brought to a common degree and knot vector, and that lofting sections
 * gives a surface that runs through them. Small B-spline sections are built from control points,
 * handed over as raw pointers and compared with the result by sampling. Making curves compatible
 * changes them in place, while the lofts are new surfaces that the tests take into unique
 * pointers. The loft cases cover both surface directions, open and closed lofts, and input that
 * must give null.
 */
#include "kernel/CompatibleCurves.h"
#include "kernel/LoftSurface.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/KernelContext.h"

#include "EvaluatedPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Curve = std::unique_ptr<IwBSplineCurve>;
using Surface = std::unique_ptr<IwBSplineSurface>;

// The points are control points, so the curve need not pass through the inner ones. The knot count
// has to be points + degree + 1, for example 5 + 3 + 1 = 9 for a cubic on five points.
Curve SplineThrough(long degree, const IwTArray<double>& knots, const IwTArray<IwPoint3d>& points)
{
    IwBSplineCurve* c = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, degree, knots, points, {}, c), IW_SUCCESS);
    return Curve(c);
}

// A cubic section in the plane z = height, its middle pushed out by `bulge`.
Curve Section(double height, double bulge)
{
    return SplineThrough(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                  {{0, 0, height}, {1, bulge, height}, {2, -bulge, height}, {3, bulge, height}, {4, 0, height}});
}

IwTArray<double> KnotsOf(const IwBSplineCurve& c)
{
    IwTArray<double> k;
    c.GetKnots(k);
    return k;
}

// The pointers are borrowed: the curves stay owned by the vector passed in, which must outlive
// their use.
std::vector<IwBSplineCurve*> Raw(const std::vector<Curve>& curves)
{
    std::vector<IwBSplineCurve*> raw;
    for (const Curve& c : curves)
        raw.push_back(c.get());
    return raw;
}

// Largest distance between the section and the surface's iso-curve at `across`.
double SectionDeviation(const IwSurface& s, IwSurfParamType direction, double across, const IwCurve& section)
{
    const IwExtent1d interval = section.GetNaturalInterval();
    double worst = 0;
    for (int k = 0; k <= 50; ++k)
    {
        const double t = interval.min + interval.GetLength() * k / 50;
        // The surface is read at the section's own parameter t, so a loft with the right shape but
        // a shifted parametrization also counts as a deviation.
        const IwPoint3d p = direction == IW_SP_U ? At(s, across, t) : At(s, t, across);
        worst = std::max(worst, p.DistanceBetween(At(section, t)));
    }
    return worst;
}
}

TEST(CompatibleCurves, DifferentDegreesAndKnotsAreBroughtTogetherWithoutChangingShape)
{
    Curve cubic = Section(0, 1);
    Curve quadratic = SplineThrough(2, {2, 2, 2, 3, 5, 5, 5}, {{0, 0, 1}, {1, 2, 1}, {3, -1, 1}, {4, 0, 1}});
    // Copied before the call, since the call rewrites the quadratic in place and the original
    // shape is needed for the comparison.
    Curve reference(static_cast<IwBSplineCurve*>(quadratic->Copy(*GetIwContext())));
    std::vector<IwBSplineCurve*> curves{cubic.get(), quadratic.get()};
    ASSERT_TRUE(MakeCurvesCompatibleByApproximation(curves, 1e-3, 0));
    EXPECT_EQ(cubic->GetDegree(), 3);
    EXPECT_EQ(quadratic->GetDegree(), 3);
    EXPECT_EQ(KnotsOf(*cubic), KnotsOf(*quadratic));
    EXPECT_EQ(quadratic->GetNaturalInterval().min, 0);
    EXPECT_EQ(quadratic->GetNaturalInterval().max, 1);
    // The quadratic's knot 3 moves to 1/3 and doubles with the degree; the cubic's 0.5 stays single.
    EXPECT_EQ(KnotsOf(*cubic), (IwTArray<double>{0, 0, 0, 0, 1.0 / 3, 1.0 / 3, 0.5, 1, 1, 1, 1}));
    for (int k = 0; k <= 20; ++k)
        EXPECT_LT(At(*quadratic, k / 20.0).DistanceBetween(At(*reference, 2 + 3 * k / 20.0)), 1e-9);

    std::vector<IwBSplineCurve*> none;
    EXPECT_FALSE(MakeCurvesCompatibleByApproximation(none, 1e-3, 0));
}

TEST(CompatibleCurves, CompatibleCurvesOnlyTakeTheFirstInterval)
{
    // Here only the intervals differ: halving the knots of b, which run from 0 to 2 with an inner
    // knot at 1, gives exactly those of a.
    Curve a = Section(0, 1);
    Curve b = SplineThrough(3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {{0, 0, 1}, {1, 2, 1}, {2, -2, 1}, {3, 2, 1}, {4, 0, 1}});
    std::vector<IwBSplineCurve*> curves{a.get(), b.get()};
    ASSERT_TRUE(MakeCurvesCompatibleByApproximation(curves, 1e-3, 1));
    EXPECT_EQ(KnotsOf(*b), KnotsOf(*a));
    IwTArray<IwPoint3d> points;
    b->GetControlPoints(points);
    ASSERT_EQ(points.GetSize(), 5u);
    // Rescaling the knots linearly leaves the control points alone, so there are still five and
    // the middle one keeps its y.
    EXPECT_NEAR(points[2].y, -2, 1e-12);
}

TEST(LoftSurface, OpenLoftsPassThroughEverySectionAtItsParameter)
{
    std::vector<Curve> sections;
    for (double h : {0.0, 1.0, 2.5, 3.0})
        sections.push_back(Section(h, 0.5 + h / 3));
    // One parameter per section, equal to its height and unevenly spaced, so a loft that assumed
    // even spacing would miss the inner sections.
    const std::vector<double> parameters{0, 1, 2.5, 3};
    for (IwSurfParamType direction : {IW_SP_U, IW_SP_V})
    {
        Surface loft(NLibLoftSurface(Raw(sections), 3, false, direction, &parameters));
        ASSERT_NE(loft, nullptr);
        EXPECT_EQ(direction == IW_SP_U ? loft->GetDegreeU() : loft->GetDegreeV(), 3);
        for (std::size_t i = 0; i < sections.size(); ++i)
            EXPECT_LT(SectionDeviation(*loft, direction, parameters[i], *sections[i]), 1e-9) << direction;
    }

    // Parameters from the nets when none are given: the loft still meets its end sections.
    Surface own(NLibLoftSurface(Raw(sections), 3, false, IW_SP_U, nullptr));
    ASSERT_NE(own, nullptr);
    // The inner parameters are chosen by the loft and unknown here, so only the two ends of the
    // domain can be compared with a section.
    const IwExtent2d domain = own->GetNaturalUVDomain();
    EXPECT_LT(SectionDeviation(*own, IW_SP_U, domain.u.min, *sections.front()), 1e-9);
    EXPECT_LT(SectionDeviation(*own, IW_SP_U, domain.u.max, *sections.back()), 1e-9);
}

TEST(LoftSurface, DegreeAndInputLimits)
{
    std::vector<Curve> two;
    two.push_back(Section(0, 1));
    two.push_back(Section(1, 2));
    Surface ruled(NLibLoftSurface(Raw(two), 3, false, IW_SP_U, nullptr));
    ASSERT_NE(ruled, nullptr);
    // Two sections determine no more than a straight transition, so the requested degree 3 comes
    // down to 1.
    EXPECT_EQ(ruled->GetDegreeU(), 1);

    // Each of these calls breaks one condition: the degree is below 1, there is a single section,
    // or three parameters come with two sections.
    EXPECT_EQ(NLibLoftSurface(Raw(two), 0, false, IW_SP_U, nullptr), nullptr);
    EXPECT_EQ(NLibLoftSurface({two[0].get()}, 3, false, IW_SP_U, nullptr), nullptr);
    const std::vector<double> three{0, 1, 2};
    EXPECT_EQ(NLibLoftSurface(Raw(two), 3, false, IW_SP_U, &three), nullptr);
    // Sections of different structure cannot be lofted as they stand.
    two.push_back(SplineThrough(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 2}, {2, 1, 2}, {4, 0, 2}}));
    EXPECT_EQ(NLibLoftSurface(Raw(two), 3, false, IW_SP_U, nullptr), nullptr);
}

// Whether the surface closes smoothly across u at the given v values.
void ExpectSmoothSeamInU(const IwSurface& s, double u0, double u1)
{
    const double h = 1e-6;
    for (double t : {0.1, 0.5, 0.9})
    {
        const IwPoint3d start = At(s, u0, t), end = At(s, u1, t);
        EXPECT_LT(start.DistanceBetween(end), 1e-9);
        // Both quotients step inwards, so the surface is never evaluated outside its domain. Each
        // one uses its own end point, which keeps a small gap in position from being magnified by
        // 1 / h in the comparison of slopes.
        const IwVector3d d0 = (At(s, u0 + h, t) - start) * (1 / h);
        const IwVector3d d1 = (end - At(s, u1 - h, t)) * (1 / h);
        // The limit grows with the slope but never drops below 1e-3, so a nearly flat seam is not
        // held to a vanishing tolerance.
        EXPECT_LT((d0 - d1).Length(), 1e-3 * std::max(1.0, d0.Length()));
    }
}

TEST(LoftSurface, ClosedLoftsArePeriodicAcrossTheSections)
{
    // Three sections, the third repeating the first: extended by 5 at each end, so of full degree.
    std::vector<Curve> sections;
    sections.push_back(Section(0, 1));
    sections.push_back(SplineThrough(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                              {{0, 3, 2}, {1, 4, 2}, {2, 3, 2}, {3, 4, 2}, {4, 3, 2}}));
    sections.push_back(Section(0, 1));
    const std::vector<double> parameters{0, 1, 2};
    Surface loft(NLibLoftSurface(Raw(sections), 3, true, IW_SP_U, &parameters));
    ASSERT_NE(loft, nullptr);
    const IwExtent2d domain = loft->GetNaturalUVDomain();
    // The extension needed for closing must not show in the result: the domain still runs from the
    // first to the last given parameter.
    EXPECT_NEAR(domain.u.min, 0, 1e-12);
    EXPECT_NEAR(domain.u.max, 2, 1e-12);
    EXPECT_EQ(loft->GetDegreeU(), 3);
    ExpectSmoothSeamInU(*loft, 0, 2);

    // A ring of five sections: closing moves the loft off its sections by far less than a model tolerance.
    std::vector<Curve> ring;
    std::vector<double> ringParameters;
    for (int k = 0; k <= 5; ++k)
    {
        // k % 5 gives the sixth section the angle 0 again instead of 2π, so it repeats the first
        // exactly and not just up to rounding.
        const double a = 2 * 3.141592653589793 * (k % 5) / 5;
        ring.push_back(Section(2 * std::cos(a), 1 + std::sin(a)));
        ringParameters.push_back(k);
    }
    Surface closedRing(NLibLoftSurface(Raw(ring), 3, true, IW_SP_U, &ringParameters));
    ASSERT_NE(closedRing, nullptr);
    ExpectSmoothSeamInU(*closedRing, 0, 5);
    // The sixth section is left out because it repeats the first, and the seam check already ties
    // u = 5 to u = 0.
    for (int k = 0; k < 5; ++k)
        EXPECT_LT(SectionDeviation(*closedRing, IW_SP_U, k, *ring[k]), 1e-3) << k;

    // A list that does not repeat its first section is closed here, unless parameters were given for it.
    ring.pop_back();
    // Five distinct sections remain. Lofting in V moves the seam to the ends of the v range, so
    // the check below holds u fixed.
    Surface closedHere(NLibLoftSurface(Raw(ring), 3, true, IW_SP_V, nullptr));
    ASSERT_NE(closedHere, nullptr);
    const IwExtent2d d = closedHere->GetNaturalUVDomain();
    EXPECT_LT(At(*closedHere, 0.3, d.v.min).DistanceBetween(At(*closedHere, 0.3, d.v.max)), 1e-9);
    ringParameters.pop_back();
    // Five parameters now match five sections, so the count is not the reason for the null: the
    // closing section that would be added has no parameter of its own.
    EXPECT_EQ(NLibLoftSurface(Raw(ring), 3, true, IW_SP_V, &ringParameters), nullptr);
}
