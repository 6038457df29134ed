// The surface point dispatch and the evaluators behind it: derivatives
// against differences of the point, frames, and the codes it refuses.
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"
#include "support/infinity.h"
#include "support/surface_fixtures.h"
#include "surfaces/surface_derivs.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

using namespace surface_fixtures;

namespace
{
// Checks the surface evaluators against one another, using bodies from the fixture makers. The
// dispatch's derivatives are compared with central differences of its own results, and the
// derivative block with differences of second derivatives. Other tests pin exact values for
// frames, height fields and periodic nets, and the answers for refused input. First derivatives
// fill six doubles, S_u then S_v, and second derivatives nine, S_uu, S_uv, S_vv. Buffers are often
// prefilled with 7 so that an untouched one can be told from a zeroed one. A body made here must
// be freed by the test that made it.
struct body_case
{
    std::string name;
    // A recipe rather than a finished surface: the loop calls it when the case's turn comes and
    // frees the result in the same pass.
    std::function<sfcdata*()> make;
    double u, v;
};

// Central differences of the point give d1, of d1 give d2.
void expect_derivatives_match_differences(const typed_data* s, double u, double v)
{
    // Central differences err by about h squared, 1e-10, plus rounding of about 1e-16 / 1e-5 =
    // 1e-11, so both stay far below the bounds used further down.
    const double h = 1e-5;
    double d1[6], d2[9];
    const point3 p = sfcdata_point(s, d1, d2, u, v);
    // A failed ASSERT leaves only this helper; the caller still frees its surface and goes on to
    // the next case.
    ASSERT_TRUE(std::isfinite(p.x));
    // The bounds grow with the size of the point, and the 1 keeps them from vanishing near the
    // origin.
    const double scale = 1 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z);
    for (int dir = 0; dir < 2; ++dir)
    {
        const double du = dir == 0 ? h : 0, dv = dir == 1 ? h : 0;
        double a1[6], b1[6];
        const point3 a = sfcdata_point(s, a1, nullptr, u + du, v + dv);
        const point3 b = sfcdata_point(s, b1, nullptr, u - du, v - dv);
        const double diff[3] = {(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)};
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(d1[3 * dir + c], diff[c], 1e-6 * scale) << "d1 " << dir << "," << c;
            // S_uu from S_u along u, S_uv from S_u along v, S_vv from S_v along v.
            EXPECT_NEAR(d2[3 * dir + c], (a1[c] - b1[c]) / (2 * h), 1e-5 * scale) << "d2 " << dir << "," << c;
            // S_v is differenced along v only. S_uv has already been checked from S_u along v, so
            // S_v along u is not compared here.
            if (dir == 1)
            {
                EXPECT_NEAR(d2[6 + c], (a1[3 + c] - b1[3 + c]) / (2 * h), 1e-5 * scale) << "d2 vv," << c;
            }
        }
    }
}

TEST(SurfacePoint, DerivativesAgreeWithDifferencesOfThePoint)
{
    // Nine numbers of linear part, then the origin (1, -2, 3). The first two axes are turned by a
    // 3-4-5 rotation and the third is doubled, so the frame is not rigid and the sphere placed in
    // it becomes an ellipsoid. Derivatives and point must go through the same map.
    const double tilted[12] = {0.8, 0.6, 0, -0.6, 0.8, 0, 0, 0, 2, 1, -2, 3};
    std::vector<body_case> cases = {
        {"bilinear patch", [] { return bilinear_patch(); }, 0.3, 0.7},
        {"cubic patch in a frame", [&] { return coeff_patch(cubic_arrays(), tilted); }, 0.4, -0.6},
        {"rational patch, weight 1",
         []
         {
             auto a = cubic_arrays();
             a.push_back(bipoly_of(0, 0, {1}));
             return coeff_patch(a);
         },
         0.2, 0.5},
        {"rational patch",
         []
         {
             auto a = cubic_arrays();
             // A weight that varies, so the quotient rule matters: coefficients run from the
             // highest power of u down, one row per power of v, giving 0.5u + 1 + (0.3u + 0.2)v,
             // which is 1.452 at (0.6, 0.4).
             a.push_back(bipoly_of(1, 1, {0.5, 1, 0.3, 0.2}));
             return coeff_patch(a);
         },
         0.6, 0.4},
        {"sphere", [&] { return sphere(2.5, tilted); }, 0.7, 0.4},
        {"patch grid z = x^2 + y^2", [] { return paraboloid_grid(1, 0, 1, 0, 0); }, 0.4, -0.3},
        {"patch grid, scaled and swapped", [] { return paraboloid_grid(2, 0.1, 0.5, -0.2, 1); }, 0.3, 0.2},
        {"offset of a sphere", [] { return offset_of(sphere(2), 0.5); }, 0.3, 0.6},
        {"offset of a plane", [] { return offset_of(bilinear_patch(), -0.7); }, 0.2, 0.0},
        {"offset of a cubic patch", [] { return offset_of(coeff_patch(cubic_arrays()), 0.2); }, 0.3, 0.4},
    };
    // The periodic nets have periods 8 and 7, so v = 6.8 sits just before the seam. The open ones
    // shift with k, for example (4.6, 4.3) for k = 3, to stay inside the net.
    for (int k = 1; k <= 4; ++k)
        for (int periodic = 0; periodic < 2; ++periodic)
            cases.push_back({"ubspline k=" + std::to_string(k) + (periodic ? " periodic" : ""),
                             [=] { return ubspline(k, 8, 7, periodic, periodic); }, periodic ? 0.35 : k + 1.6,
                             periodic ? 6.8 : k + 1.3});
    for (const body_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sfcdata* s = c.make();
        expect_derivatives_match_differences(ref(s), c.u, c.v);
        sfcdata_free(s);
    }
}

TEST(SurfacePoint, RationalBsplineRecordThroughTheDispatch)
{
    // Biquadratic, one inner knot per direction, uneven weights.
    std::vector<double> knots = {0, 0, 0, 0.4, 1, 1, 1};
    // Sixteen points of four doubles with i running fastest; the fourth double is the weight,
    // cycling through 1.0, 1.2 and 1.4.
    std::vector<double> ctrl;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            ctrl.insert(ctrl.end(), {double(i), double(j), std::sin(i + 2.0 * j), 1.0 + 0.2 * ((i + j) % 3)});
    // Seven knots serve degree 2 with four control points per direction (4 + 2 + 1), and K1 and K2
    // hold the last index, 3. The record only borrows the vectors' storage, so neither may grow or
    // go away while it is in use.
    iges_bspline_sfc rec{};
    rec.M1 = rec.M2 = 2;
    rec.K1 = rec.K2 = 3;
    rec.S = rec.T = knots.data();
    rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
    bspline_sfc_eval eval{&rec, nubs_basis_all(2, knots.data(), 7, nubs_basis_shifted),
                          nubs_basis_all(2, knots.data(), 7, nubs_basis_shifted)};
    const typed_data s{SFC_BSPLINE, &eval};
    expect_derivatives_match_differences(&s, 0.3, 0.7);
    double direct[3];
    iges_bspline_sfc_eval(direct, &eval, nullptr, nullptr, 0.3, 0.7);
    // Exact equality is meant: the dispatch has to reach the same evaluator with the same
    // arguments, not merely a close result.
    EXPECT_EQ(sfcdata_point(&s, nullptr, nullptr, 0.3, 0.7).y, direct[1]);
    // The record and evaluator live on the stack, so only the two basis tables are released, and
    // not through sfcdata_free.
    free_2d(reinterpret_cast<void**>(eval.basis_u));
    free_2d(reinterpret_cast<void**>(eval.basis_v));
}

TEST(SurfacePoint, ExactDerivativeBlockAgreesWithDifferencesOfSecondDerivatives)
{
    const double h = 1e-5;
    std::vector<body_case> cases = {
        {"cubic patch", [] { return coeff_patch(cubic_arrays()); }, 0.4, -0.6},
        {"rational patch",
         []
         {
             auto a = cubic_arrays();
             a.push_back(bipoly_of(1, 1, {0.5, 1, 0.3, 0.2}));
             return coeff_patch(a);
         },
         0.6, 0.4},
        {"sphere", [] { return sphere(1.5); }, 0.7, 0.4},
        {"ubspline", [] { return ubspline(3, 9, 9, false, false); }, 4.3, 4.6},
    };
    for (const body_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sfcdata* s = c.make();
        // The block holds fourteen triples and no point: two first derivatives (0 to 5), three
        // second (6 to 14), four third (15 to 26) and five fourth (27 to 41). This test reaches
        // the third order only.
        double block[42], a1[6], a2[9], b1[6], b2[9];
        sfcdata_derivs_uv(ref(s), block, c.u, c.v);
        // S_uuu, S_uuv, S_uvv, S_vvv from S_uu along u and v, S_vv along u and v.
        sfcdata_point(ref(s), a1, a2, c.u + h, c.v);
        sfcdata_point(ref(s), b1, b2, c.u - h, c.v);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(block[15 + k], (a2[k] - b2[k]) / (2 * h), 1e-5);
            EXPECT_NEAR(block[21 + k], (a2[6 + k] - b2[6 + k]) / (2 * h), 1e-5);
        }
        sfcdata_point(ref(s), a1, a2, c.u, c.v + h);
        sfcdata_point(ref(s), b1, b2, c.u, c.v - h);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(block[18 + k], (a2[k] - b2[k]) / (2 * h), 1e-5);
            EXPECT_NEAR(block[24 + k], (a2[6 + k] - b2[6 + k]) / (2 * h), 1e-5);
        }
        sfcdata_free(s);
    }
}

TEST(SurfacePoint, DifferenceBlockAgreesWithTheExactOne)
{
    sfcdata* s = coeff_patch(cubic_arrays());
    double exact[42], numeric[42];
    sfcdata_derivs_uv(ref(s), exact, 0.3, -0.4);
    sfcdata_derivs_uv_numeric(ref(s), numeric, 0.3, -0.4);
    // The bounds loosen with the order, since each further difference divides rounding error by a
    // small step again: 1e-14 up to second order, 1e-6 for third, 1e-3 for fourth.
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(numeric[i], exact[i], 1e-14) << i;
    for (int i = 15; i < 27; ++i)
        EXPECT_NEAR(numeric[i], exact[i], 1e-6) << i;
    for (int i = 27; i < 42; ++i)
        EXPECT_NEAR(numeric[i], exact[i], 1e-3) << i;
    sfcdata_free(s);

    // Codes without derivatives here give zeros.
    std::fill(exact, exact + 42, 7.0);
    // The payload is a plain array of doubles, not a body, so the code alone must decide the
    // outcome. The sevens show that zeros are really written.
    const typed_data unknown{SFC_CYL_BLEND, numeric};
    sfcdata_derivs_uv(&unknown, exact, 0, 0);
    for (double x : exact)
        EXPECT_EQ(x, 0);
}

TEST(SurfacePoint, RationalPatchOfUnitWeightIsThePolynomialPatch)
{
    auto arrays = cubic_arrays();
    sfcdata* poly = coeff_patch(arrays);
    // A second set of arrays is built so that the two patches share no coefficients when both are
    // freed.
    auto with_weight = cubic_arrays();
    with_weight.push_back(bipoly_of(0, 0, {1}));
    sfcdata* rational = coeff_patch(with_weight);
    double a1[6], a2[9], b1[6], b2[9];
    const point3 a = sfcdata_point(ref(poly), a1, a2, 0.3, 0.8);
    const point3 b = sfcdata_point(ref(rational), b1, b2, 0.3, 0.8);
    EXPECT_NEAR(a.x, b.x, 1e-14);
    EXPECT_NEAR(a.z, b.z, 1e-14);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a1[i], b1[i], 1e-14);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(a2[i], b2[i], 1e-14);
    sfcdata_free(poly);
    sfcdata_free(rational);
}

TEST(SurfacePoint, FrameScalesDerivativesWithoutItsOrigin)
{
    const double frame[12] = {2, 0, 0, 0, 3, 0, 0, 0, 1, 1, 1, 1};
    sfcdata* s = bilinear_patch(frame);
    double d1[6], d2[9];
    // The patch point is (0.5, 0.25, 0.125), so x = 2 * 0.5 + 1 = 2 and y = 3 * 0.25 + 1 = 1.75.
    // S_u = (1, 0, v) becomes (2, 0, 0.25), without the origin's 1.
    const point3 p = sfcdata_point(ref(s), d1, d2, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(p.x, 2.0);
    EXPECT_DOUBLE_EQ(p.y, 1.75);
    EXPECT_DOUBLE_EQ(p.z, 1.125);
    const double want1[6] = {2, 0, 0.25, 0, 3, 0.5};
    const double want2[9] = {0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(d1[i], want1[i]) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(d2[i], want2[i]) << i;
    sfcdata_free(s);
}

TEST(SurfacePoint, UnservedCodesAndBadPatchesGiveTheInfinitePointAndTouchNothing)
{
    sfcdata* patch = bilinear_patch();
    double d1[6], d2[9];
    std::fill(d1, d1 + 6, 7.0);
    std::fill(d2, d2 + 9, 7.0);
    // The last code carries 5 in its high half, so a version there must not make code 27
    // acceptable.
    for (uint32_t code : {27u, 25u, 5u, 40u, 0x50000u | 27u})
    {
        const typed_data s{code, patch->payload};
        const point3 p = sfcdata_point(&s, d1, d2, 0.1, 0.2);
        EXPECT_EQ(p.x, inf) << code;
        EXPECT_EQ(p.z, inf) << code;
    }
    // d2 alone is not filled for a patch.
    sfcdata_point(ref(patch), nullptr, d2, 0.1, 0.2);
    // A patch whose z array has other degrees than x reads nothing beyond it.
    auto body = static_cast<double**>(patch->payload);
    // The body's first slot is read as the list of coefficient arrays: x, y, z.
    auto arrays = reinterpret_cast<double**>(body[0]);
    double* z = arrays[2];
    arrays[2] = bipoly_of(3, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(sfcdata_point(ref(patch), d1, d2, 0.1, 0.2).x, inf);
    hvec_free(arrays[2]);
    arrays[2] = z;
    // The buffers have not been refilled since the top of the test, so this covers every refused
    // call made so far.
    for (double x : d1)
        EXPECT_EQ(x, 7.0);
    for (double x : d2)
        EXPECT_EQ(x, 7.0);
    EXPECT_EQ(sfcdata_point(nullptr, d1, d2, 0, 0).x, inf);
    sfcdata_free(patch);
}

TEST(SurfacePoint, RecordsCarryTheirVersionAndStillEvaluate)
{
    sfcdata* s = sphere(2);
    EXPECT_EQ(s->version, 5);
    EXPECT_EQ(s->implicit, 0);
    // The record passed straight: its version fills the high half of the code word.
    const point3 p = sfcdata_point(ref(s), nullptr, nullptr, 0, std::numbers::pi / 2);
    EXPECT_NEAR(p.z, 2, 1e-15);
    EXPECT_NEAR(p.x, 0, 1e-15);
    sfcdata_free(s);

    sfcdata* c32 = sfcdata_new(32);
    EXPECT_EQ(c32->chunk_mode, 1);
    sfcdata_free(c32);
    sfcdata* c5 = sfcdata_new(5);
    EXPECT_EQ(c5->implicit, 1);
    EXPECT_EQ(c5->version, 6);
    sfcdata_free(c5);
    sfcdata* c25 = sfcdata_new(25);
    EXPECT_EQ(c25->payload, nullptr);
    sfcdata_free(c25);
}

TEST(SurfacePoint, UniformBsplineWindows)
{
    // Periodic: one period apart gives the same point and derivatives.
    sfcdata* periodic = ubspline(2, 6, 5, true, true);
    double a1[6], b1[6];
    const point3 a = sfcdata_point(ref(periodic), a1, nullptr, 1.3, 2.2);
    // u moves one period of 6 forward and v one period of 5 back, to -2.8, so wrapping must work
    // for negative parameters too.
    const point3 b = sfcdata_point(ref(periodic), b1, nullptr, 1.3 + 6, 2.2 - 5);
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
    EXPECT_NEAR(a1[4], b1[4], 1e-12);
    // The point alone equals the point given with derivatives.
    EXPECT_NEAR(sfcdata_point(ref(periodic), nullptr, nullptr, 1.3, 2.2).y, a.y, 1e-14);
    sfcdata_free(periodic);

    sfcdata* open = ubspline(3, 6, 5, false, false);
    EXPECT_NEAR(sfcdata_point(ref(open), nullptr, nullptr, 4.4, 3.7).x,
                sfcdata_point(ref(open), a1, nullptr, 4.4, 3.7).x, 1e-14);
    // Beyond the net no index contributes.
    const point3 outside = sfcdata_point(ref(open), nullptr, nullptr, -0.5, 2);
    // An empty sum gives the origin, which is finite, unlike the infinite point of a refused
    // surface.
    EXPECT_EQ(outside.x, 0);
    EXPECT_EQ(outside.z, 0);
    // A kind outside 1..4 has no basis.
    static_cast<ubspline_body*>(open->payload)->k = 5;
    EXPECT_EQ(sfcdata_point(ref(open), nullptr, nullptr, 2.5, 2.5).y, 0);
    sfcdata_free(open);
}

TEST(SurfacePoint, PatchGridHeightField)
{
    sfcdata* s = paraboloid_grid(1, 0, 1, 0, 0);
    double d1[6], d2[9];
    const point3 p = sfcdata_point(ref(s), d1, d2, 0.5, -0.25);
    // 0.5^2 + 0.25^2 = 0.3125. The slopes are 2x = 1 and 2y = -0.5, the third entries of S_u and
    // S_v.
    EXPECT_NEAR(p.z, 0.3125, 1e-12);
    const double want1[6] = {1, 0, 1, 0, 1, -0.5};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(d1[i], want1[i], 1e-12) << i;
    EXPECT_NEAR(d2[2], 2, 1e-12);
    EXPECT_NEAR(d2[5], 0, 1e-12);
    EXPECT_NEAR(d2[8], 2, 1e-12);
    EXPECT_EQ(d2[0], 0);

    // Swapped parameters: (u, v) swapped gives the same point.
    sfcdata* swapped = paraboloid_grid(1, 0, 1, 0, 1);
    const point3 q = sfcdata_point(ref(swapped), nullptr, nullptr, -0.25, 0.5);
    EXPECT_NEAR(q.x, p.x, 1e-14);
    EXPECT_NEAR(q.y, p.y, 1e-14);
    EXPECT_NEAR(q.z, p.z, 1e-14);
    EXPECT_GT(eval_prm_implicit_poly_calls(), 1);
    sfcdata_free(swapped);

    // F = z^2 - x: the zero set is vertical at x = 0 (F_z = 0 there).
    auto body = static_cast<patch_grid_body*>(s->payload);
    double*** f = body->poly;
    // The edits change this surface's own polynomial in place, so they come after the last check
    // that needs the paraboloid.
    f[1][0][1] = 0, f[0][0][0] = 0, f[0][2][0] = 0;
    f[2][0][0] = 1, f[0][0][1] = -1;
    body->seeds[0] = 0;
    std::fill(d1, d1 + 6, 7.0);
    // At u = 0 the root z = 0 is double, so the slope -F_x / F_z would divide by zero; the point
    // is refused and d1 keeps its sevens.
    EXPECT_EQ(sfcdata_point(ref(s), d1, nullptr, 0, 0.5).x, inf);
    EXPECT_EQ(d1[0], 7.0);
    sfcdata_free(s);
}
} // namespace
