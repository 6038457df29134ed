// General lofted surfaces between two surface strips: their ends, the
// joins of the three-cubic sections, failures, and the section cache.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "numerics/loft_transition.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "support/curve_surface_fixtures.h"
#include "support/point_checks.h"
#include "support/surface_fixtures.h"
#include "surfaces/lofted_surface.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace curve_surface_fixtures;
using surface_fixtures::ref;

namespace
{
point3 vec(const double* d)
{
    return {d[0], d[1], d[2]};
}

// The point where the plane normal to the fixture's path at u cuts a
// strip along y: the path is (0.45 + 0.1 t^2, 3 t, 0.5 + 0.15 t).
point3 cut_of(double u, point3 strip_point)
{
    // T is the derivative of P in u, left unnormalised because its length cancels in the quotient
    // for s. T.y is 3 at every u, so the division below cannot meet zero. For u = 0.55 and the
    // strip point (1, 0, 0), P = (0.48025, 1.65, 0.5825) and T = (0.11, 3, 0.15) give s = 1.66007.
    const point3 P{0.45 + 0.1 * u * u, 3 * u, 0.5 + 0.15 * u}, T{0.2 * u, 3, 0.15};
    // (strip_point + s (0, 1, 0) - P) . T = 0
    const double s = -point3_dot(point3_sub(strip_point, P), T) / T.y;
    // Only y changes, so the result holds for straight strips parallel to y and for no others.
    return {strip_point.x, strip_point.y + s, strip_point.z};
}

// Each test declares this before its lofts, so the gap whose strips they were built from is
// destroyed after they are freed.
struct loft_fixture
{
    fillet_gap gap;
    // The curved flag reaches strip 0 only; strip 1 has the same form in either case.
    sfcdata* make(int code, int mode, bool cache = false, bool curved = true)
    {
        return loft(code, gap.strip0(curved), gap.strip1(), fillet_gap::path(), mode, cache);
    }
};
} // namespace

// Compares both codes in both modes with cut_of, which works the cuts out from the path formula
// alone and so does not depend on the evaluator under test.
TEST(LoftedSurface, EndsAreTheCutsOfTheStrips)
{
    loft_fixture f;
    for (int code : {SFC_C2_LOFTED, SFC_C1_LOFTED})
        for (int mode : {5, 0})
        {
            // The last argument asks for the straight strip 0, since cut_of can only slide a point
            // along y.
            sfcdata* s = f.make(code, mode, false, false);
            const std::string what = "code " + std::to_string(code) + " mode " + std::to_string(mode);
            for (double u : {0.1, 0.55, 0.9})
            {
                // First derivatives come as S_u in entries 0 to 2 and S_v in 3 to 5. Entry 5 is
                // thus the z part of S_v, zero along the floor z = 0, and entry 3 its x part, zero
                // along the wall x = 0.
                double d0[6], d1[6];
                expect_points_near(sfcdata_point(ref(s), d0, nullptr, u, 0), cut_of(u, {1, 0, 0}), 1e-12, what);
                expect_points_near(sfcdata_point(ref(s), d1, nullptr, u, 1), cut_of(u, {0, 0, 1}), 1e-12, what);
                // S_v leaves the floor along it and meets the wall along it.
                EXPECT_NEAR(d0[5], 0, 1e-12) << what;
                EXPECT_NEAR(d1[3], 0, 1e-12) << what;
            }
            sfcdata_free(s);
        }
}

TEST(LoftedSurface, ThreeCubicSectionsJoinWithTwoContinuousDerivatives)
{
    loft_fixture f;
    sfcdata* s = f.make(SFC_C2_LOFTED, 0);
    const double u = 0.37;
    for (double join : {1.0 / 3, 2.0 / 3})
    {
        double a1[6], a2[9], b1[6], b2[9];
        // nextafter gives the largest double below the join, so a and b lie on its two sides while
        // their parameters differ only by rounding. Any difference above the tolerances is then a
        // jump between two cubics, not a step in v.
        const point3 a = sfcdata_point(ref(s), a1, a2, u, std::nextafter(join, 0.0));
        const point3 b = sfcdata_point(ref(s), b1, b2, u, join);
        expect_points_near(a, b, 1e-12, "point");
        // The tolerance is relaxed by a factor of ten for each order of derivative, as rounding
        // grows with the order.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(a1[k], b1[k], 1e-10) << "d1 " << k << " at " << join;
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(a2[k], b2[k], 1e-9) << "d2 " << k << " at " << join;
    }
    // Beyond v = 1 the last cubic goes on: S_vv stays linear in v.
    double d2[4][9], d1[6];
    // Two values lie inside the last cubic, which starts at 2/3, and two lie beyond v = 1.
    const double vs[4] = {0.7, 0.9, 1.2, 1.5};
    for (int i = 0; i < 4; ++i)
        sfcdata_point(ref(s), d1, d2[i], u, vs[i]);
    // Entries 6 to 8 are S_vv. Its slope from v = 0.7 to 0.9 must equal the one from 1.2 to 1.5;
    // an evaluator that clamped v to 1 would give a slope of 0 for the second pair.
    for (int k = 6; k < 9; ++k)
        EXPECT_NEAR((d2[3][k] - d2[2][k]) / 0.3, (d2[1][k] - d2[0][k]) / 0.2, 1e-8) << k;
    sfcdata_free(s);
}

TEST(LoftedSurface, FailuresGiveTheInfinitePoint)
{
    loft_fixture f;
    // Halfway along this path the plane (y = 3) has left strip 1 behind.
    const double far[3][4] = {{0, 0, 0, 0.45}, {0, 0, 6, 0}, {0, 0, 0, 0.5}};
    // The rows are power coefficients, highest first, so the path is (0.45, 6u, 0.5) with its
    // tangent along y. Its normal plane is y = 6u, which is y = 3 at u = 0.5.
    cedge* path = cubic(far);
    cedge* short1 = on_surface(line({-1, 1, 0}, {2, 1, 0}), f.gap.wall);
    sfcdata* missing = loft(SFC_C2_LOFTED, f.gap.strip0(), short1, path, 5, false);
    // The sevens are a marker: a failed evaluation must leave the caller's derivatives as they
    // were.
    double d1[6] = {7, 7, 7, 7, 7, 7};
    // The level is global, so it is kept here and put back before the test ends. The checks in
    // between are EXPECT, which do not return early and so cannot skip that step.
    const int32_t level = log_level;
    // At level 0 the failure shows in the result alone; at level 1 the same call must also print
    // its reason.
    set_log_level(0);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(std::isinf(sfcdata_point(ref(missing), d1, nullptr, 0.5, 0.5).x));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(d1[0], 7);
    set_log_level(1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(std::isinf(sfcdata_point(ref(missing), nullptr, nullptr, 0.5, 0.5).x));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("C2_general_lofted_surface_point(): plane does not intersect ss1"), std::string::npos)
        << said;

    // Exchanged strips: B0 points away from the other cut.
    sfcdata* swapped = loft(SFC_C1_LOFTED, f.gap.strip1(), f.gap.strip0(), fillet_gap::path(), 0, false);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(std::isinf(sfcdata_point(ref(swapped), nullptr, nullptr, 0.5, 0.5).x));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "C1_general_lofted_surface_point(): Ppath has wrong orientation"),
              std::string::npos);
    set_log_level(level);
    sfcdata_free(missing);
    sfcdata_free(swapped);
}

TEST(LoftedSurface, MirroredStripFrameTurnsItsNormal)
{
    // The floor again, with v running along -y through a mirrored frame:
    // the same plane, its S_u x S_v reversed and turned back by the frame.
    loft_fixture f;
    // The numbers are three axes followed by the origin. Reversing only the y axis makes the
    // determinant -1, so the frame changes handedness.
    const double mirror[12] = {1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0};
    sfcdata* floor = surface_fixtures::coeff_patch({surface_fixtures::bipoly_of(1, 1, {1, 0, 0, 0}),
                                                    surface_fixtures::bipoly_of(1, 1, {0, 0, 0, 1}),
                                                    surface_fixtures::bipoly_of(1, 1, {0, 0, 0, 0})},
                                                   mirror);
    sfcdata* plain = f.make(SFC_C2_LOFTED, 5, false, false);
    sfcdata* mirrored =
        loft(SFC_C2_LOFTED, on_surface(line({1, 1, 0}, {1, -4, 0}), floor), f.gap.strip1(), fillet_gap::path(), 5, false);
    // The strip's v runs from 1 to -4, which the reversed axis turns into y from -1 to 4. A normal
    // taken without regard to the frame would point to the other side of the floor, and these
    // inner points would differ from the plain loft's.
    for (double v : {0.25, 0.6})
        expect_points_near(sfcdata_point(ref(mirrored), nullptr, nullptr, 0.4, v),
                    sfcdata_point(ref(plain), nullptr, nullptr, 0.4, v), 1e-12, "mirrored floor");
    sfcdata_free(plain);
    sfcdata_free(mirrored);
    // The strip lies on this record, so it goes after the loft.
    sfcdata_free(floor);
}

TEST(LoftedSurface, CacheAnswersOnlyForTheSectionItHolds)
{
    loft_fixture f;
    for (int code : {SFC_C2_LOFTED, SFC_C1_LOFTED})
    {
        sfcdata* cached = f.make(code, 0, true);
        sfcdata* plain = f.make(code, 0, false);
        // An infinite v asks for the section at u to be prepared and not for a point.
        const double inf = std::numeric_limits<double>::infinity();
        // Priming (first derivatives): (0, 0, 0), d1 untouched.
        double d1[6] = {7, 7, 7, 7, 7, 7};
        const point3 primed = sfcdata_point(ref(cached), d1, nullptr, 0.3, inf);
        EXPECT_EQ(d1[0], 7);
        EXPECT_EQ(primed.x, 0);
        EXPECT_EQ(primed.z, 0);
        // Another u, derivatives the cache lacks, or the primed section:
        // each call gives what a record without a cache gives.
        struct
        {
            double u, v;
        } calls[] = {{0.3, 0.4}, {0.6, 0.4}, {0.3, 0.8}};
        // The order matters: the section at 0.3 is primed, then 0.6 is asked for, then 0.3 again.
        // Second derivatives are wanted each time although the priming call passed no d2, so an
        // answer taken blindly from the cache would show up against the plain record.
        for (const auto& c : calls)
        {
            double a1[6], a2[9] = {}, b1[6], b2[9] = {};
            const point3 a = sfcdata_point(ref(cached), a1, a2, c.u, c.v);
            const point3 b = sfcdata_point(ref(plain), b1, b2, c.u, c.v);
            expect_points_near(a, b, 1e-14, "point");
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(a1[k], b1[k], 1e-14) << code << " d1 " << k;
            // The C1 second derivatives come from differences in u: a primed
            // cache does not make them zero.
            for (int k = 0; k < 9; ++k)
                EXPECT_NEAR(a2[k], b2[k], 1e-9) << code << " d2 " << k;
            // The C1 differences fill d2 without d1 too.
            double alone[9] = {};
            // Both calls use the record without a cache and form the same differences, so the
            // values must be equal to the last bit. The loop condition leaves the C2 code out of
            // this check.
            sfcdata_point(ref(plain), nullptr, alone, c.u, c.v);
            for (int k = 0; k < 9 && code == SFC_C1_LOFTED; ++k)
                EXPECT_EQ(alone[k], b2[k]) << "d2 alone " << k;
        }
        sfcdata_free(cached);
        sfcdata_free(plain);
    }
}

TEST(LoftedSurface, CopyReadsNoMoreCacheThanCreatorsGive)
{
    // A C1 record with the least cache its creators must give (94 doubles),
    // primed, then copied: the copy evaluates as the original.
    loft_fixture f;
    sfcdata* s = f.make(SFC_C1_LOFTED, 0, false);
    auto* body = static_cast<lofted_body*>(s->payload);
    // Attached by hand to a record made without a cache, so that the block is exactly 94 doubles
    // long and a copy reading more would run past its end.
    body->cache = static_cast<double*>(lib_calloc(94, sizeof(double)));
    double d1[6], e1[6];
    sfcdata_point(ref(s), d1, nullptr, 0.4, std::numeric_limits<double>::infinity());
    sfcdata* copy = sfcdata_copy(s);
    // A fatal check, because the next line dereferences the copy.
    ASSERT_NE(copy, nullptr);
    // The tolerance of 0 demands equal coordinates, not just close ones.
    expect_points_near(sfcdata_point(ref(copy), e1, nullptr, 0.4, 0.3), sfcdata_point(ref(s), d1, nullptr, 0.4, 0.3), 0,
                "copy");
    sfcdata_free(copy);
    sfcdata_free(s);
}

TEST(LoftedSurface, ThreadsSharingOneCachedRecord)
{
    // Eight threads prime and evaluate one record at their own u; each
    // gets what one thread alone gets.
    loft_fixture f;
    sfcdata* shared = f.make(SFC_C2_LOFTED, 0, true);
    sfcdata* alone = f.make(SFC_C2_LOFTED, 0, false);
    constexpr int threads = 8, rounds = 40;
    std::vector<std::vector<double>> got(threads), want(threads);
    // Each evaluation appends 3 + 6 + 9 = 18 numbers, so a run leaves 40 * 3 * 18 = 2160 in out,
    // always in the same order. That lets two runs be compared index by index.
    auto run = [&](const sfcdata* s, int i, std::vector<double>& out, bool prime)
    {
        for (int r = 0; r < rounds; ++r)
        {
            // i * rounds + r is different for every thread and round, so no two threads ever ask
            // for the same section. Thread 1 starts at 0.05 + 0.9 * 40 / 320 = 0.1625, and the
            // last value of all stays below 0.95.
            const double u = 0.05 + 0.9 * (i * rounds + r) / (threads * rounds);
            double d1[6], d2[9];
            if (prime)
                sfcdata_point(ref(s), d1, d2, u, std::numeric_limits<double>::infinity());
            for (double v : {0.1, 0.5, 0.9})
            {
                const point3 p = sfcdata_point(ref(s), d1, d2, u, v);
                out.insert(out.end(), {p.x, p.y, p.z});
                out.insert(out.end(), d1, d1 + 6);
                out.insert(out.end(), d2, d2 + 9);
            }
        }
    };
    std::vector<std::thread> pool;
    // i is captured by value because the loop goes on changing it. Each thread appends to its own
    // got[i], and the outer vector is never resized, so the results need no lock.
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&, i] { run(shared, i, got[i], true); });
    // All threads must have ended before got is read and the shared record is freed.
    for (std::thread& t : pool)
        t.join();
    for (int i = 0; i < threads; ++i)
    {
        run(alone, i, want[i], false);
        ASSERT_EQ(got[i].size(), want[i].size());
        // Equality is exact: the primed, shared record and the plain one must agree in every bit.
        for (size_t k = 0; k < got[i].size(); ++k)
            ASSERT_EQ(got[i][k], want[i][k]) << "thread " << i << " value " << k;
    }
    sfcdata_free(shared);
    sfcdata_free(alone);
}

TEST(LoftTransition, ThreeCubicsMeetTheirEndsAndJoinSmoothly)
{
    double c[12];
    // The ends ask for value 0 at t = 0 and 1 at t = 1, with zero first and second derivatives at
    // both. These six conditions and three at each of the two joins fix the twelve coefficients.
    ASSERT_TRUE(c2_cubic_spline3_coeffs(0, 0, 0, 1, 0, 0, c));
    // Cubic i has its four coefficients at c + 4 * i, highest power first. They are in the common
    // t, not in a parameter local to the piece, so two neighbours can be evaluated at the same
    // join value.
    auto piece = [&](int i, double t, int order)
    {
        const double* k = c + 4 * i;
        return order == 0 ? ((k[0] * t + k[1]) * t + k[2]) * t + k[3]
               : order == 1 ? (3 * k[0] * t + 2 * k[1]) * t + k[2]
                            : 6 * k[0] * t + 2 * k[1];
    };
    EXPECT_NEAR(piece(1, 0.5, 0), 0.5, 1e-14); // symmetry
    for (int o = 0; o < 3; ++o)
    {
        EXPECT_NEAR(piece(0, 0, o), 0, 1e-13);
        EXPECT_NEAR(piece(2, 1, o), o == 0 ? 1 : 0, 1e-12);
        EXPECT_NEAR(piece(0, 1.0 / 3, o), piece(1, 1.0 / 3, o), 1e-12);
        EXPECT_NEAR(piece(1, 2.0 / 3, o), piece(2, 2.0 / 3, o), 1e-12);
    }
    // Equal flat ends are a valid input: the call must still succeed, and must overwrite the
    // coefficients left from above with exact zeros.
    ASSERT_TRUE(c2_cubic_spline3_coeffs(0, 0, 0, 0, 0, 0, c));
    for (double x : c)
        EXPECT_EQ(x, 0);

    // The product rule of frame_product_derivs against a difference.
    auto frame = [](double t, double* m)
    {
        const double v[9] = {std::cos(t), -std::sin(t), 0, std::sin(t), std::cos(t), 0, t, 0, 1};
        std::copy(v, v + 9, m);
    };
    auto coeff = [](double t, double* m)
    {
        const double v[9] = {1 + t, t * t, 0, 0, 2, t, 3 * t, 0, 1};
        std::copy(v, v + 9, m);
    };
    // Matrices are stored by rows and this is coeff times frame, in that order. The two do not
    // commute, so a routine multiplying the other way round would fail the comparison.
    auto product = [&](double t, double* out)
    {
        double a[9], b[9];
        frame(t, a), coeff(t, b);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out[3 * i + j] = b[3 * i] * a[j] + b[3 * i + 1] * a[3 + j] + b[3 * i + 2] * a[6 + j];
    };
    const double t = 0.7, h = 1e-6;
    // The first nine entries hold the matrix and the last nine its derivative, the layout passed
    // to frame_product_derivs.
    double a[18], b[18], lo[9], hi[9], out[9];
    frame(t, a), coeff(t, b);
    // The derivative halves first hold the values at t + h, which the loop below turns into
    // central differences. Here lo and hi are scratch for the two matrices at t - h; they are
    // filled anew with products before the final check.
    frame(t + h, a + 9), coeff(t + h, b + 9);
    frame(t - h, lo), coeff(t - h, hi);
    for (int k = 0; k < 9; ++k)
        a[9 + k] = (a[9 + k] - lo[k]) / (2 * h), b[9 + k] = (b[9 + k] - hi[k]) / (2 * h);
    frame_product_derivs(a, b, out);
    product(t + h, hi), product(t - h, lo);
    // Entry 0 of the product is (1 + t) cos t + t^2 sin t, whose derivative at 0.7 is about
    // 0.9463. With h = 1e-6 the rounding in the differences is far below the tolerance of 1e-8.
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(out[k], (hi[k] - lo[k]) / (2 * h), 1e-8) << k;
}
