/*
 * Builds cubic B-spline surfaces and curves whose V knots crowd together, converts them to Iw
 * geometry, and rebuilds OCCT geometry from the flat knots and homogeneous points copied back out.
 * The source, the rebuilt shape and a surface cut to a smaller rectangle must agree within 1e-12
 * at sampled parameters. All of them share one parametrisation, so points are compared at the same
 * (u, v) directly. The helpers turn plain vectors into OCCT's one-based arrays, and flat knots
 * into distinct knots with multiplicities.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <BSplCLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{
// Distinct knots in rising order, each with its multiplicity at the same index. Both vectors must
// be equally long, since Arrays takes the length from knots and reads mults by the same index.
struct KnotVector
{
    std::vector<double> knots;
    std::vector<int> mults;
};

std::pair<TColStd_Array1OfReal, TColStd_Array1OfInteger> Arrays(const KnotVector& vector)
{
    const int n = static_cast<int>(vector.knots.size());
    TColStd_Array1OfReal knots(1, n);
    TColStd_Array1OfInteger mults(1, n);
    for (int i = 0; i < n; ++i)
        knots(i + 1) = vector.knots[i], mults(i + 1) = vector.mults[i];
    return {knots, mults};
}

// A B-spline has poles + degree + 1 flat knots, so the multiplicities settle the pole count. At
// degree 3 kRegular has 4 + 6 + 4 = 14 flat knots and so 10 poles; both close-knot cases have 11
// and so 7.
int PoleCount(const KnotVector& vector, int degree)
{
    int sum = 0;
    for (int m : vector.mults)
        sum += m;
    return sum - degree - 1;
}

// The net that a clamped form's flat knots and homogeneous points make (all weights one here).
std::pair<TColStd_Array1OfReal, TColStd_Array1OfInteger> Split(const std::vector<double>& flat)
{
    TColStd_Array1OfReal sequence(1, static_cast<int>(flat.size()));
    for (std::size_t i = 0; i < flat.size(); ++i)
        sequence(static_cast<int>(i) + 1) = flat[i];
    // The distinct values are counted first because Knots fills arrays that must already have the
    // right size: 0 0 0 0 1 1 1 1 becomes knots 0, 1 with multiplicities 4, 4.
    const int count = BSplCLib::KnotsLength(sequence);
    TColStd_Array1OfReal knots(1, count);
    TColStd_Array1OfInteger mults(1, count);
    BSplCLib::Knots(sequence, knots, mults);
    return {knots, mults};
}

const KnotVector kRegular{{0, 1, 2, 3, 4, 5, 6, 7}, {4, 1, 1, 1, 1, 1, 1, 4}};

// Unclamped ends whose last knots lie closer together than OCCT's knot tolerance (the first as a mutated
// file gave them), and knots that close inside the domain next to its start.
const struct
{
    const char* name;
    KnotVector knots;
    // The V domain, from the fourth to the eighth flat knot for a cubic with 7 poles. The second
    // case's flat knots begin 0, 1, 2, 3, so its domain starts at 3 and not at 0.
    double first, last;
} kCloseKnots[] = {
    {"end knots split by 6e-11", {{0, 1, 2, 3, 4, 4.0000000000575255}, {4, 1, 1, 1, 2, 2}}, 0, 4},
    {"three knots 3e-10 apart after the start",
     {{0, 1, 2, 3, 3 + 3e-10, 3 + 6e-10, 3 + 9e-10, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
     3,
     4},
};
} // namespace

// A B-spline whose knots lie closer than OCCT's knot tolerance shows a clamped form with its own shape, as a
// surface, cut down to a rectangle, and as a curve: OCCT's segmenting at its default tolerance throws on such
// knots (leaking what it had allocated) or miscounts the poles.
TEST(CloseKnots, ClampedFormsKeepTheShape)
{
    for (const auto& c : kCloseKnots)
    {
        SCOPED_TRACE(c.name);
        const int nu = PoleCount(kRegular, 3), nv = PoleCount(c.knots, 3);
        TColgp_Array2OfPnt poles(1, nu, 1, nv);
        // The heights are uneven, 4 at pole (2, 2) and 6 % 5 = 1 at pole (2, 3), so a lost or
        // shifted pole shows in the sampled points.
        for (int i = 1; i <= nu; ++i)
            for (int j = 1; j <= nv; ++j)
                poles(i, j) = gp_Pnt(i, j, (i * j) % 5);
        const auto [uKnots, uMults] = Arrays(kRegular);
        const auto [vKnots, vMults] = Arrays(c.knots);
        const Handle(Geom_BSplineSurface) net =
            new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 3);
        const std::unique_ptr<IwSurface> made(
            MakeIwSurface(Context(), net, IwExtent2d{{0, 7}, {c.first, c.last}}));
        const auto& surface = static_cast<const IwBSplineSurface&>(*made);

        long countU = 0, countV = 0;
        surface.GetControlPointCounts(countU, countV);
        // U has fourfold end knots already, so its pole count must stay. V's count may change when
        // it is clamped; four is the least a cubic can have.
        ASSERT_EQ(countU, nu);
        ASSERT_GE(countV, 4);
        // Each direction needs count + degree + 1 flat knots, and each point four doubles. The
        // copy gets bare pointers, so the sizes must be right beforehand.
        std::vector<double> flatU(countU + 4), flatV(countV + 4), points(4 * countU * countV);
        surface.CopyHomogeneousData(flatU.data(), flatV.data(), points.data());
        TColgp_Array2OfPnt clampedPoles(1, static_cast<int>(countU), 1, static_cast<int>(countV));
        for (int j = 1; j <= countV; ++j)
            for (int i = 1; i <= countU; ++i)
            {
                // U runs fastest, and with weights of one the first three doubles are the position
                // itself. With countU = 10, point (2, 3) starts at 4 * (2 * 10 + 1) = 84.
                const double* p = &points[4 * ((j - 1) * countU + (i - 1))];
                clampedPoles(i, j) = gp_Pnt(p[0], p[1], p[2]);
            }
        const auto [cuKnots, cuMults] = Split(flatU);
        const auto [cvKnots, cvMults] = Split(flatV);
        const Handle(Geom_BSplineSurface) clamped =
            new Geom_BSplineSurface(clampedPoles, cuKnots, cvKnots, cuMults, cvMults, 3, 3);

        IwBSplineSurface* cut = IwBSplineSurface::CreateTrimmed(
            Context(), surface, IwExtent2d{{1, 6}, {0.5 * (c.first + c.last), c.last}});
        ASSERT_NE(cut, nullptr);
        // From here the cut is freed even when a later assertion leaves the test early.
        const std::unique_ptr<IwSurface> owned(cut);
        for (double u : {1.0, 2.5, 6.0})
            for (double t : {0.5, 0.75, 1.0})
            {
                // The cut keeps the upper half of V, hence t from 0.5 up: v is 2, 3 and 4 in the
                // first case. The samples at u = 1, u = 6, t = 0.5 and t = 1 lie on the cut's own
                // border.
                const double v = c.first + t * (c.last - c.first);
                IwPoint3d inCut;
                ASSERT_EQ(cut->EvaluatePoint(IwPoint2d{u, v}, inCut), IW_SUCCESS);
                EXPECT_LT(net->Value(u, v).Distance(clamped->Value(u, v)), 1e-12) << u << " " << v;
                EXPECT_LT(net->Value(u, v).Distance(gp_Pnt(inCut.x, inCut.y, inCut.z)), 1e-12)
                    << u << " " << v;
            }

        TColgp_Array1OfPnt curvePoles(1, nv);
        for (int j = 1; j <= nv; ++j)
            curvePoles(j) = gp_Pnt(j, (j * j) % 5, 0);
        const Handle(Geom_BSplineCurve) spline = new Geom_BSplineCurve(curvePoles, vKnots, vMults, 3);
        const std::unique_ptr<IwCurve> curve(MakeIwCurve(Context(), spline, c.first, c.last));
        const auto& bspline = static_cast<const IwBSplineCurve&>(*curve);
        const long count = bspline.GetControlPointCount();
        ASSERT_GE(count, 4);
        std::vector<double> flat(count + 4), curvePoints(4 * count);
        bspline.CopyHomogeneousData(flat.data(), curvePoints.data());
        TColgp_Array1OfPnt clampedCurvePoles(1, static_cast<int>(count));
        for (int i = 1; i <= count; ++i)
            clampedCurvePoles(i) =
                gp_Pnt(curvePoints[4 * (i - 1)], curvePoints[4 * (i - 1) + 1], curvePoints[4 * (i - 1) + 2]);
        const auto [ck, cm] = Split(flat);
        const Handle(Geom_BSplineCurve) clampedCurve = new Geom_BSplineCurve(clampedCurvePoles, ck, cm, 3);
        // The curve is not cut, so both ends of its domain are sampled too.
        for (double t : {0.0, 0.3, 0.7, 1.0})
        {
            const double v = c.first + t * (c.last - c.first);
            EXPECT_LT(spline->Value(v).Distance(clampedCurve->Value(v)), 1e-12) << v;
        }
    }
}
