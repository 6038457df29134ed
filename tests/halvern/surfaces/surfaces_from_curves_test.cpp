// Surfaces made from curves, evaluated through the point dispatch: their
// first and second partial derivatives against central differences of the
// point, over a table of bodies, and the cases where their construction
// decides a point.
#include "curves/cedge.h"
#include "curves/circle_arcs.h"
#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/curve_surface_fixtures.h"
#include "support/surface_fixtures.h"
#include "surfaces/surface_derivs.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using namespace curve_surface_fixtures;
using surface_fixtures::bipoly_of;
using surface_fixtures::ref;

namespace
{
// Tests extrusions, revolutions, ruled surfaces, tori, height polynomials, curve strips and lofts
// through the point dispatch. A table of bodies first compares derivatives with central
// differences, which proves only that point and derivatives agree with each other. Further tests
// therefore pin positions worked out by hand, limits at infinity and the infinite point given for
// refused bodies. The last two compare the full derivative block with its numeric counterpart.
// Strips and lofts refer to carrier surfaces that must outlive them.
constexpr double pi = std::numbers::pi;
const double inf = std::numeric_limits<double>::infinity();

// Turns a point into an indexable triple so that the checks can loop over coordinates.
std::array<double, 3> xyz(point3 p)
{
    return {p.x, p.y, p.z};
}

// Derivatives from the dispatch against differences of the point (first
// order) and of the first derivatives (second order), step h.
void expect_derivs_match_differences(const typed_data* s, double u, double v, double tol, const std::string& what)
{
    constexpr double h = 1e-5;
    double d1[6], d2[9];
    const point3 p = sfcdata_point(s, d1, d2, u, v);
    // A failure here ends only this helper, so the caller goes on with its next parameter pair and
    // still frees the body.
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << what;
    // The neighbouring points are asked for without derivatives, so the first-order check also
    // ties the point-only call to the call that fills d1 and d2.
    auto at = [&](double du, double dv) { return sfcdata_point(s, nullptr, nullptr, u + du, v + dv); };
    auto first = [&](double du, double dv, double* out) { sfcdata_point(s, out, nullptr, u + du, v + dv); };
    const point3 pu0 = at(-h, 0), pu1 = at(h, 0), pv0 = at(0, -h), pv1 = at(0, h);
    double a[6], b[6], c[6], d[6];
    first(-h, 0, a), first(h, 0, b), first(0, -h, c), first(0, h, d);
    const double su[3] = {(pu1.x - pu0.x) / (2 * h), (pu1.y - pu0.y) / (2 * h), (pu1.z - pu0.z) / (2 * h)};
    const double sv[3] = {(pv1.x - pv0.x) / (2 * h), (pv1.y - pv0.y) / (2 * h), (pv1.z - pv0.z) / (2 * h)};
    for (int k = 0; k < 3; ++k)
    {
        // S_uv is taken from S_v along u, through the entries 3 + k of the arrays at u - h and u +
        // h.
        const double want[5] = {su[k], sv[k], (b[k] - a[k]) / (2 * h), (b[3 + k] - a[3 + k]) / (2 * h),
                                (d[3 + k] - c[3 + k]) / (2 * h)};
        const double got[5] = {d1[k], d1[3 + k], d2[k], d2[3 + k], d2[6 + k]};
        static const char* names[5] = {"S_u", "S_v", "S_uu", "S_uv", "S_vv"};
        // The bound is absolute for derivatives up to 1 and relative above: a value of 50 may be
        // off by 50 * tol.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(got[i], want[i], tol * std::fmax(1, std::fabs(want[i])))
                << what << " " << names[i] << "[" << k << "] at (" << u << ", " << v << ")";
    }
}

// One row of the table: how to build the body and the parameter pairs to try on it. The unnamed
// namespace keeps it apart from a struct of the same name in another test.
struct body_case
{
    std::string name;
    std::function<sfcdata*()> make;
    std::vector<point2> uv;
    // Applies unless a row gives its own bound, as the C1 loft does with 1e-4.
    double tol = 2e-6;
};

// Two straight segments over the explicit ranges [0, 0.4] and [0.6, 1]:
// no segment holds the parameters between.
cedge* gapped_line()
{
    // Zeroed memory leaves every field not set below at zero, z coordinates included.
    auto* c = static_cast<cedge*>(lib_calloc(2, sizeof(cedge)));
    for (int i = 0; i < 2; ++i)
    {
        c[i].type = SEG_LIN;
        c[i].idx = i;
        c[i].last = 1;
        c[i].t_start = i == 0 ? 0 : 0.6;
        c[i].t_end = i == 0 ? 0.4 : 1;
        // x equals the parameter on both segments, at y = 0.5. A parameter such as 0.5 falls
        // between 0.4 and 0.6 and belongs to neither.
        c[i].p0[0] = c[i].t_start, c[i].p1[0] = c[i].t_end;
        c[i].p0[1] = c[i].p1[1] = 0.5;
    }
    return c;
}

// The unit circle as four quarter arcs.
cedge* unit_circle()
{
    // With radius 1, arc length equals the angle, so parameter pi / 2 is a quarter turn.
    return rational_quarter_arcs(4, 0, 0, 1);
}
} // namespace

TEST(SurfacesFromCurves, DerivativesAgreeWithDifferencesOfThePoint)
{
    // Declared ahead of the table because the lambdas capture it by reference and the strips and
    // lofts use its surfaces while they are evaluated.
    fillet_gap gap;
    // The height 0.1u^2 + 0.3 - 0.2uv + 0.05u^2 v^2: curved in both directions and twisted, so the
    // strip's normal turns along the curve.
    sfcdata* hilly = height_poly(bipoly_of(2, 2, {0.1, 0, 0.3, 0, -0.2, 0, 0.05, 0, 0}));
    const std::vector<body_case> cases = {
        {"extrusion of a line", [] { return extrusion(line({0, 0, 0}, {3, 1, 7}), 0, 0, skew_frame); },
         {{0.4, 1.5}, {2.9, -1}}},
        {"extrusion of a circle", [] { return extrusion(unit_circle(), 0, 0); }, {{pi / 2, 3}, {5.1, -0.5}}},
        {"extrusion of a circle, swapped", [] { return extrusion(unit_circle(), 0, 1, skew_frame); },
         {{3, pi / 2}, {-0.5, 5.1}}},
        {"extrusion of a spline by parameter", [] { return extrusion(planar_spline(), 1, 0); },
         {{0.7, 2}, {3.2, 0}}},
        {"extrusion of a spline by arc length, swapped", [] { return extrusion(planar_spline(), 0, 1, skew_frame); },
         {{1, 0.7}, {-2, 3.9}}},
        {"revolution of a spline", [] { return revolution(planar_spline(), 2, 4, skew_frame); },
         {{-1, 0.3}, {9, 1.7}, {0.5, 1}}},
        {"revolution over an explicit profile range",
         []
         {
             const double c[3][4] = {{0.2, -0.5, 1, 0}, {0.1, 0, 0.4, 1.5}, {0, 0, 0, 0}};
             return revolution(cubic(c, 0.5, 2.5), 3, 2 * pi);
         },
         {{0.3, 0.2}, {4, 2.8}}},
        {"revolution of a closed profile, several periods out",
         [] { return revolution(rational_quarter_arcs(4, 0.5, 3, 1), 1, 2 * pi, skew_frame); },
         {{0.3, 0.25}, {-13.1, 3.6}, {20.5, -2.45}}},
        {"ruled between a line and a circle arc",
         []
         {
             // The arc runs from (1, 0) to (0, 1). The pair with v = 1.4 lies beyond the second
             // curve, where the rulings are simply extended.
             const double from[2] = {1, 0}, to[2] = {0, 1};
             return ruled(line({0, 0, 0}, {2, 0, 0.5}), circle_arc_cedge(from, to), 0, skew_frame);
         },
         {{0.3, 0.2}, {0.8, 0.9}, {0.5, 1.4}}},
        {"ruled between two splines by parameter",
         []
         {
             const double c[3][4] = {{0.1, 0.2, 1, 0}, {0, -0.3, 0.5, 2}, {0.4, 0, 0, 1}};
             return ruled(planar_spline(), cubic(c, 0.2, 1.4), 1);
         },
         {{0.3, 0.2}, {0.8, 0.9}}},
        {"torus, start 0", [] { return torus(3, 2.5, 0.7, 0.5, 0, skew_frame); }, {{0.3, -0.4}, {2.5, 1.7}}},
        {"torus, start 1", [] { return torus(3, 2.5, 0.7, 0.5, 1); }, {{-1.3, 0.4}, {0.1, -3}}},
        {"height polynomial",
         [] { return height_poly(bipoly_of(2, 1, {0.5, -1, 2, 0.3, 0, -0.7}), skew_frame); },
         {{0.3, -0.4}, {1.5, 2}}},
        {"curve strip by arc length",
         [&] { return curve_strip(on_surface(planar_spline(), gap.dish), 0); }, {{0.3, 0.2}, {0.8, -0.5}}},
        {"curve strip over a height polynomial",
         [&] { return curve_strip(on_surface(planar_spline(), hilly), 0); },
         {{0.3, 0.2}, {0.8, -0.5}}},
        {"curve strip by parameter, framed",
         [&] { return curve_strip(on_surface(planar_spline(), gap.dish), 1, skew_frame); },
         {{0.3, 0.2}, {0.8, -0.5}}},
        {"C2 loft, quintic sections",
         [&] { return loft(SFC_C2_LOFTED, gap.strip0(true), gap.strip1(), fillet_gap::path(), 5, false, skew_frame); },
         {{0.2, 0.3}, {0.7, 0.8}, {0.5, 0}}},
        {"C2 loft, three cubics",
         [&] { return loft(SFC_C2_LOFTED, gap.strip0(true), gap.strip1(), fillet_gap::path(), 0, false); },
         {{0.2, 0.2}, {0.7, 0.5}, {0.4, 0.9}}},
        {"C1 loft between two planar strips",
         [&] { return loft(SFC_C1_LOFTED, gap.strip0(), gap.strip1(), fillet_gap::path(), 0, false); },
         {{0.2, 0.3}, {0.7, 0.8}},
         1e-4},
    };
    for (const body_case& c : cases)
    {
        sfcdata* s = c.make();
        // Unlike the assertion in the helper, this one ends the whole test, so no later row is
        // tried.
        ASSERT_NE(s, nullptr) << c.name;
        for (point2 uv : c.uv)
            expect_derivs_match_differences(ref(s), uv.x, uv.y, c.tol, c.name);
        sfcdata_free(s);
    }
    // Freed only after the loop, since the strip over it does not take its carrier along when it
    // is freed.
    sfcdata_free(hilly);
}

TEST(SurfacesFromCurves, ExtrusionAndRevolutionPlaceTheirParameters)
{
    // A quarter of the way round the unit circle, at height 3; swapped, the
    // same point with the roles of u and v exchanged.
    sfcdata* e = extrusion(unit_circle(), 0, 0);
    sfcdata* swapped = extrusion(unit_circle(), 0, 1);
    double d1[6], w1[6];
    // The circle at pi / 2 is (0, 1) and its unit-speed tangent is (-1, 0), so the point is (0, 1,
    // 3) and S_u is (-1, 0, 0). S_v is the extrusion direction.
    const point3 p = sfcdata_point(ref(e), d1, nullptr, pi / 2, 3);
    const point3 q = sfcdata_point(ref(swapped), w1, nullptr, 3, pi / 2);
    const double want[3] = {0, 1, 3}, tangent[3] = {-1, 0, 0}, up[3] = {0, 0, 1};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(xyz(p)[k], want[k], 1e-12);
        EXPECT_NEAR(xyz(q)[k], want[k], 1e-12);
        EXPECT_NEAR(d1[k], tangent[k], 1e-12);
        EXPECT_NEAR(d1[3 + k], up[k], 1e-12);
        // With the swap the two triples trade places: the extrusion direction comes first and the
        // circle's tangent second.
        EXPECT_NEAR(w1[k], up[k], 1e-12);
        EXPECT_NEAR(w1[3 + k], tangent[k], 1e-12);
    }
    sfcdata_free(e);
    sfcdata_free(swapped);

    // u is wrapped by whole periods: u = -1 and 3 and 7 are one point.
    sfcdata* r = revolution(planar_spline(), 1, 4);
    // The u period is 4, so the angle is 2 pi u / 4, and u = -1 and u = 3 differ by a full turn.
    const point3 a = sfcdata_point(ref(r), nullptr, nullptr, -1, 0.4);
    for (double u : {3.0, 7.0, 11.0})
    {
        const point3 b = sfcdata_point(ref(r), nullptr, nullptr, u, 0.4);
        EXPECT_NEAR(a.y, b.y, 1e-12) << u;
        EXPECT_NEAR(a.z, b.z, 1e-12) << u;
    }
    // theta = 1.5 pi at u = 3: the profile's Y lies along -z.
    EXPECT_NEAR(a.y, 0, 1e-12);
    EXPECT_LT(a.z, 0);
    sfcdata_free(r);

    // A closed profile wraps v too; an open one is evaluated unwrapped.
    sfcdata* ring = revolution(rational_quarter_arcs(4, 0.5, 3, 1), 1, 2 * pi);
    const point3 in = sfcdata_point(ref(ring), nullptr, nullptr, 0.3, 0.35);
    // The v period is 1, so going back by 5 is five whole turns of the closed profile.
    const point3 out = sfcdata_point(ref(ring), nullptr, nullptr, 0.3, 0.35 - 5);
    EXPECT_NEAR(in.x, out.x, 1e-12);
    EXPECT_NEAR(in.y, out.y, 1e-12);
    sfcdata_free(ring);
}

TEST(SurfacesFromCurves, RuledSurfaceJoinsItsCurves)
{
    const double c[3][4] = {{0.1, 0.2, 1, 0}, {0, -0.3, 0.5, 2}, {0.4, 0, 0, 1}};
    sfcdata* s = ruled(planar_spline(), cubic(c), 1);
    double at0[6], at1[6];
    const point3 p0 = sfcdata_point(ref(s), at0, nullptr, 0.4, 0);
    const point3 p1 = sfcdata_point(ref(s), at1, nullptr, 0.4, 1);
    for (int k = 0; k < 3; ++k)
    {
        // Horner's rule over rows of coefficients from t^3 down to the constant, one row per
        // coordinate.
        auto cub = [&](const double (&m)[3][4], double t) { return ((m[k][0] * t + m[k][1]) * t + m[k][2]) * t + m[k][3]; };
        // Repeats the coefficients of planar_spline, so the two must change together. At t = 0.4
        // it gives x = 0.032 - 0.16 + 1.4 = 1.272.
        const double spline[3][4] = {{0.5, -1, 3.5, 0}, {-0.3, 0.6, 0.7, 1}, {0, 0, 0, 0}};
        EXPECT_NEAR(xyz(p0)[k], cub(spline, 0.4), 1e-12);
        EXPECT_NEAR(xyz(p1)[k], cub(c, 0.4), 1e-12);
        // S_v is the vector between the two curve points and does not depend on v. In x it is
        // 0.4384 - 1.272 = -0.8336 at both ends.
        EXPECT_NEAR(at0[3 + k], at1[3 + k], 1e-12);
    }
    sfcdata_free(s);

    // A parameter that no segment of curve2 holds: infinite, d1 untouched.
    double d1[6] = {7, 7, 7, 7, 7, 7};
    // Mode 1 hands u to the curves as their own parameter, so u = 0.5 lands in the gap.
    sfcdata* bad = ruled(planar_spline(), gapped_line(), 1);
    EXPECT_TRUE(std::isinf(sfcdata_point(ref(bad), d1, nullptr, 0.5, 0.5).x));
    EXPECT_EQ(d1[0], 7);
    sfcdata_free(bad);
}

TEST(SurfacesFromCurves, TorusCornersAndItsLimitAtInfinity)
{
    const double a = 3, b = 2.5, c = 0.7, e = 0.5;
    sfcdata* t0 = torus(a, b, c, e, 0);
    sfcdata* t1 = torus(a, b, c, e, 1);
    const point3 p0 = sfcdata_point(ref(t0), nullptr, nullptr, 0, 0);
    const point3 p1 = sfcdata_point(ref(t1), nullptr, nullptr, 0, 0);
    // Start 0 puts the origin of the parameters at (a, 0, e) = (3, 0, 0.5), while start 1 puts it
    // at (a - c, 0, 0) = (2.3, 0, 0).
    EXPECT_NEAR(p0.x, a, 1e-15);
    EXPECT_NEAR(p0.y, 0, 1e-15);
    EXPECT_NEAR(p0.z, e, 1e-15);
    EXPECT_NEAR(p1.x, a - c, 1e-15);
    EXPECT_NEAR(p1.y, 0, 1e-15);
    EXPECT_NEAR(p1.z, 0, 1e-15);

    // An infinite parameter is the limit of the torus there (theta or phi
    // = pi), reached by large finite parameters; its derivatives with
    // respect to the infinite parameter vanish.
    const double inf = std::numeric_limits<double>::infinity();
    for (sfcdata* t : {t0, t1})
        for (point2 uv : {point2{inf, 0.4}, point2{-0.3, -inf}, point2{inf, inf}})
        {
            double d1[6];
            const point3 lim = sfcdata_point(ref(t), d1, nullptr, uv.x, uv.y);
            const double bu = std::isinf(uv.x) ? 1e7 : uv.x, bv = std::isinf(uv.y) ? -1e7 : uv.y;
            const point3 far = sfcdata_point(ref(t), nullptr, nullptr, bu, std::isinf(uv.y) && uv.y > 0 ? 1e7 : bv);
            // The approach is only of order 1 / u, which sets this bound: on the start 0 torus
            // with u infinite, y is about 2b / v = 5e-7 at v = 1e7.
            EXPECT_NEAR(lim.x, far.x, 1e-6) << uv.x << " " << uv.y;
            EXPECT_NEAR(lim.y, far.y, 1e-6) << uv.x << " " << uv.y;
            EXPECT_NEAR(lim.z, far.z, 1e-6) << uv.x << " " << uv.y;
            if (std::isinf(uv.x))
                EXPECT_EQ(point3_norm({d1[0], d1[1], d1[2]}), 0);
        }
    sfcdata_free(t0);
    sfcdata_free(t1);
}

TEST(SurfacesFromCurves, HeightPolynomialAndCurveStrip)
{
    // A constant polynomial makes the surface (u, v, 2.5), so point and derivatives can be
    // compared exactly.
    sfcdata* flat = height_poly(bipoly_of(0, 0, {2.5}));
    double d1[6], d2[9];
    const point3 p = sfcdata_point(ref(flat), d1, d2, 0.3, -4);
    EXPECT_EQ(p.x, 0.3);
    EXPECT_EQ(p.y, -4);
    EXPECT_EQ(p.z, 2.5);
    const double first[6] = {1, 0, 0, 0, 1, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(d1[k], first[k]);
    for (double x : d2)
        EXPECT_EQ(x, 0);
    sfcdata_free(flat);

    // v = 0 is the carrier's point of the curve; S_v is its unit normal.
    fillet_gap gap;
    sfcdata* strip = curve_strip(on_surface(planar_spline(), gap.dish), 1);
    const point3 c = sfcdata_point(ref(strip), d1, nullptr, 0.6, 0);
    // planar_spline at t = 0.6, written out with t^3 = 0.216 and t^2 = 0.36, gives (1.848,
    // 1.5712). These are the carrier's parameters, not a point in space.
    const double q[3] = {0.5 * 0.216 - 0.36 + 3.5 * 0.6, -0.3 * 0.216 + 0.6 * 0.36 + 0.7 * 0.6 + 1, 0};
    double s1[6];
    const point3 on = sfcdata_point(ref(gap.dish), s1, nullptr, q[0], q[1]);
    EXPECT_NEAR(c.x, on.x, 1e-12);
    EXPECT_NEAR(c.y, on.y, 1e-12);
    EXPECT_NEAR(c.z, on.z, 1e-12);
    // The order S_u x S_v fixes the side on which positive v lies; swapping the factors would flip
    // the sign of all three checks.
    const point3 n = point3_normalize(point3_cross({s1[0], s1[1], s1[2]}, {s1[3], s1[4], s1[5]}));
    EXPECT_NEAR(d1[3], n.x, 1e-12);
    EXPECT_NEAR(d1[4], n.y, 1e-12);
    EXPECT_NEAR(d1[5], n.z, 1e-12);
    sfcdata_free(strip);

    // By parameter, a u that no segment holds: infinite, d1 untouched.
    sfcdata* holed = curve_strip(on_surface(gapped_line(), gap.dish), 1);
    // The carrier is still in use after the first strip was freed, so strips only borrow it.
    double keep[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_TRUE(std::isinf(sfcdata_point(ref(holed), keep, nullptr, 0.5, 0).x));
    EXPECT_EQ(keep[0], 7);
    sfcdata_free(holed);
}

TEST(SurfacesFromCurves, RefusedBodiesGiveTheInfinitePoint)
{
    // The bodies are built before the loop, each lacking a curve or having a period that is not
    // positive. A zero u period would leave the angle 2 pi u / period undefined.
    const std::vector<std::pair<std::string, sfcdata*>> refused = {
        {"extrusion without a curve", extrusion(nullptr, 0, 0)},
        {"revolution with no u period", revolution(planar_spline(), 1, 0)},
        {"revolution with a negative v period", revolution(planar_spline(), -1, 2 * pi)},
        {"ruled without its second curve", ruled(planar_spline(), nullptr, 0)},
    };
    for (const auto& [name, s] : refused)
    {
        // Refilled for each body, so a write by one cannot hide behind another.
        double d1[6] = {7, 7, 7, 7, 7, 7};
        EXPECT_TRUE(std::isinf(sfcdata_point(ref(s), d1, nullptr, 0.5, 0.5).x)) << name;
        EXPECT_EQ(d1[0], 7) << name;
        sfcdata_free(s);
    }
}

TEST(SurfacesFromCurves, TorusPartialsThroughItsCoefficientPatch)
{
    // The torus's own rational patch: numerators X(u) B0(v), Y(u) B1(v),
    // Z(u) B2(v) and the weight (1 + u^2)(1 + v^2), start 0.
    const double a = 3, b = 2.5, c = 0.7, e = 0.5;
    auto product = [](const double (&A)[3], const double (&B)[3])
    {
        // B's coefficients of v^0, v^1, v^2 scale the rows of A (u^2, u, 1).
        double* f = bipoly_new(2, 2);
        // For X, A = {3, 1.4, 3} and B = {1, 0, -1} give the rows {3, 1.4, 3}, {0, 0, 0} and {-3,
        // -1.4, -3}, that is (3u^2 + 1.4u + 3)(1 - v^2). At (0, 0), divided by the weight 1, this
        // is a, the corner of the start 0 torus.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                f[3 * r + k] = B[r] * A[k];
        return f;
    };
    sfcdata* t = torus(a, b, c, e, 0, skew_frame);
    auto* body = body_of<torus_body>(t);
    // Four arrays: x, y, z and weight. They describe the torus before its frame, so skew_frame
    // still has to be applied to the partials. They are hung on the body before the first
    // evaluation and are not freed separately here.
    body->ratpatch = static_cast<double**>(hvec_new(4, sizeof(double*)));
    body->ratpatch[0] = product({a, 2 * c, a}, {1, 0, -1});
    body->ratpatch[1] = product({b, 2 * c, b}, {0, 2, 0});
    body->ratpatch[2] = product({-e, 0, e}, {1, 0, 1});
    body->ratpatch[3] = product({1, 0, 1}, {1, 0, 1});
    double exact[42], numeric[42];
    sfcdata_derivs_uv(ref(t), exact, 0.3, -0.6);
    sfcdata_derivs_uv_numeric(ref(t), numeric, 0.3, -0.6);
    // Values 0 to 14 are first and second derivatives and must agree almost to rounding; from 15
    // on, the numeric block carries difference error, hence the looser bound below.
    for (int k = 0; k < 15; ++k)
        EXPECT_NEAR(exact[k], numeric[k], 1e-12 * std::fmax(1, std::fabs(numeric[k]))) << k;
    for (int k = 15; k < 42; ++k)
        EXPECT_NEAR(exact[k], numeric[k], 1e-4 * std::fmax(1, std::fabs(numeric[k]))) << k;
    sfcdata_free(t);
}

TEST(SurfacesFromCurves, ExtrusionAndRuledPartialsOfEveryOrder)
{
    // Against differences of the second derivatives, in both modes (and
    // extrusions with the swap), placed by a frame.
    const double c[3][4] = {{0.1, 0.2, 1, 0}, {0, -0.3, 0.5, 2}, {0.4, 0, 0, 1}};
    for (int mode : {0, 1})
        for (int kind : {0, 1, 2}) // extrusion, swapped extrusion, ruled
        {
            // For kinds 0 and 1 the number itself is passed as the swap flag.
            sfcdata* s = kind == 2 ? ruled(planar_spline(), cubic(c), mode, skew_frame)
                                   : extrusion(planar_spline(), mode, kind, skew_frame);
            // The swapped extrusion exchanges the two values, so the curve gets 1.3 and the
            // extrusion 0.4 either way.
            const double u = kind == 1 ? 0.4 : kind == 2 ? 0.6 : 1.3, v = kind == 1 ? 1.3 : 0.4;
            double exact[42], numeric[42];
            sfcdata_derivs_uv(ref(s), exact, u, v);
            sfcdata_derivs_uv_numeric(ref(s), numeric, u, v);
            // One bound serves third and fourth order alike. These surfaces are linear in one
            // parameter, so partials taken twice or more in it vanish, and few of the high ones
            // are left to differ.
            for (int k = 0; k < 42; ++k)
                EXPECT_NEAR(exact[k], numeric[k], (k < 15 ? 1e-12 : 1e-5) * std::fmax(1, std::fabs(numeric[k])))
                    << "mode " << mode << " kind " << kind << " value " << k;
            sfcdata_free(s);
        }
}
