// Surfaces made from curves, evaluated through the point dispatch: their
// first and second partial derivatives against central differences of the
// point, over a table of bodies, and the cases where their construction
// decides a point.
#include "curves/cedge.h"
#include "curves/circle_arcs.h"
#include "runtime/alloc.h"
#include "support/curve_surface_fixtures.h"
#include "support/surface_fixtures.h"
#include "surfaces/surface_derivs.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace curve_surface_fixtures;
using surface_fixtures::bipoly_of;
using surface_fixtures::ref;

namespace
{
constexpr double pi = std::numbers::pi;
const double inf = std::numeric_limits<double>::infinity();

// Derivatives from the dispatch against differences of the point (first
// order) and of the first derivatives (second order), step h.
void expect_derivs_match_differences(const typed_data* s, double u, double v, double tol, const std::string& what)
{
    constexpr double h = 1e-5;
    double d1[6], d2[9];
    const point3 p = sfcdata_point(s, d1, d2, u, v);
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << what;
    auto at = [&](double du, double dv) { return sfcdata_point(s, nullptr, nullptr, u + du, v + dv); };
    auto first = [&](double du, double dv, double* out) { sfcdata_point(s, out, nullptr, u + du, v + dv); };
    const point3 pu0 = at(-h, 0), pu1 = at(h, 0), pv0 = at(0, -h), pv1 = at(0, h);
    double a[6], b[6], c[6], d[6];
    first(-h, 0, a), first(h, 0, b), first(0, -h, c), first(0, h, d);
    const double su[3] = {(pu1.x - pu0.x) / (2 * h), (pu1.y - pu0.y) / (2 * h), (pu1.z - pu0.z) / (2 * h)};
    const double sv[3] = {(pv1.x - pv0.x) / (2 * h), (pv1.y - pv0.y) / (2 * h), (pv1.z - pv0.z) / (2 * h)};
    for (int k = 0; k < 3; ++k)
    {
        const double want[5] = {su[k], sv[k], (b[k] - a[k]) / (2 * h), (b[3 + k] - a[3 + k]) / (2 * h),
                                (d[3 + k] - c[3 + k]) / (2 * h)};
        const double got[5] = {d1[k], d1[3 + k], d2[k], d2[3 + k], d2[6 + k]};
        static const char* names[5] = {"S_u", "S_v", "S_uu", "S_uv", "S_vv"};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(got[i], want[i], tol * std::fmax(1, std::fabs(want[i])))
                << what << " " << names[i] << "[" << k << "] at (" << u << ", " << v << ")";
    }
}

struct body_case
{
    std::string name;
    std::function<sfcdata*()> make;
    std::vector<point2> uv;
    double tol = 2e-6;
};

// The unit circle as four quarter arcs.
cedge* unit_circle()
{
    return rational_quarter_arcs(4, 0, 0, 1);
}
} // namespace

TEST(SurfacesFromCurves, DerivativesAgreeWithDifferencesOfThePoint)
{
    fillet_gap gap;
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
        ASSERT_NE(s, nullptr) << c.name;
        for (point2 uv : c.uv)
            expect_derivs_match_differences(ref(s), uv.x, uv.y, c.tol, c.name);
        sfcdata_free(s);
    }
}
