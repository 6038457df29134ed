#include <gtest/gtest.h>

#include "conversion/coefficient_nets.h"
#include "conversion/quad_bicubic_patch.h"
#include "numerics/bipoly.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/patch_eval.h"
#include "support/quad_fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <cstring>

namespace
{
double* net_from(int du, int dv, std::initializer_list<double> values)
{
    double* p = bipoly_new(du, dv);
    std::copy(values.begin(), values.end(), p);
    return p;
}

double* random_net(int du, int dv, std::mt19937& rng)
{
    std::uniform_real_distribution<double> coef(-1, 1);
    double* p = bipoly_new(du, dv);
    for (int i = 0; i < (du + 1) * (dv + 1); ++i)
        p[i] = coef(rng);
    return p;
}

struct patch_deleter
{
    void operator()(double** p) const { patch_free(p); }
};
using patch_ptr = std::unique_ptr<double*, patch_deleter>;
} // namespace

TEST(CoefficientNets, TrimDropsLeadingZerosButKeepsMinimumDegrees)
{
    // 1e-14 u^2 + 3 u + 2, no v: trimmed to degree 1 in u.
    double* p = bipoly_trim(net_from(2, 1, {1e-14, 3, 2, 0, 0, 0}), 0, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(bipoly_degree_u(p), 1);
    EXPECT_EQ(bipoly_degree_v(p), 0);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 2);
    hvec_free(p);
    // All below 1e-13: the last entry of row 0.
    p = bipoly_trim(net_from(2, 1, {1e-15, 0, 5e-14, 0, 0, 1e-16}), 0, 0);
    ASSERT_EQ(hvec_size(p), 1u);
    EXPECT_EQ(p[0], 5e-14);
    hvec_free(p);
    // Minimum degrees above the net's own keep the net's degrees.
    p = bipoly_trim(net_from(1, 1, {0, 0, 0, 0}), 4, 4);
    EXPECT_EQ(bipoly_degree_u(p), 1);
    EXPECT_EQ(bipoly_degree_v(p), 1);
    hvec_free(p);
}

TEST(CoefficientNets, AffineSubstituteMulAndPower)
{
    std::mt19937 rng(7);
    double* P = random_net(3, 2, rng);
    double* R = bipoly_affine_substitute(P, 1, 0, -1, -1, 1, 0);
    ASSERT_TRUE(R);
    EXPECT_EQ(bipoly_degree_u(R), 5);
    EXPECT_EQ(bipoly_degree_v(R), 5);
    for (double y : {0.0, 0.3, 1.0})
        EXPECT_NEAR(bipoly_eval(R, 1, y), bipoly_eval(P, 1 - y, 0), 1e-12);
    for (double x : {-0.5, 0.2})
        for (double y : {0.4, 2.0})
            EXPECT_NEAR(bipoly_eval(R, x, y), bipoly_eval(P, 1 - y, x - 1), 1e-11);

    // Maps whose new variables each follow one old variable (the eight
    // turns and flips of the square, shifts and scalings) make only the
    // terms of that variable, a general map all of them; the square's
    // symmetries go one variable at a time, and maps that only look like
    // one (t -> -t, t -> 1 + t) must not.  A term left out wrongly or a
    // variable reflected or swapped wrongly shows at the sample points.
    struct map
    {
        double a0, a1, a2, b0, b1, b2;
    };
    const map single[] = {
        {0, 1, 0, 0, 0, 1},  {1, -1, 0, 0, 0, 1}, {0, 1, 0, 1, 0, -1},   {1, -1, 0, 1, 0, -1},
        {0, 0, 1, 1, -1, 0}, {1, 0, -1, 1, -1, 0}, {0, 0, 1, 0, 1, 0},   {1, 0, -1, 0, 1, 0},
        {0, -1, 0, 0, 0, 1}, {1, 1, 0, 1, 0, -1}, {1, 0, -1, 1, 0, -1},  {2, -3, 0, -1, 0, 0.5},
        {0, 0, 0, 0.5, 0, 2}, {0.25, 0, 2, 1, 0, 1}, {0.5, 2, -1, 0.25, 1, 3},
    };
    for (const map& f : single)
    {
        double* S = bipoly_affine_substitute(P, f.a0, f.a1, f.a2, f.b0, f.b1, f.b2);
        ASSERT_TRUE(S);
        for (double x : {-0.5, 0.3, 1.0})
            for (double y : {0.0, 0.7, 1.5})
                EXPECT_NEAR(bipoly_eval(S, x, y),
                            bipoly_eval(P, f.a0 + f.a1 * x + f.a2 * y, f.b0 + f.b1 * x + f.b2 * y), 1e-10)
                    << f.a0 << " " << f.a1 << " " << f.a2 << " " << f.b0 << " " << f.b1 << " " << f.b2;
        hvec_free(S);
    }

    // Terms with a zero power of the map are left out only while they are
    // 0: an infinite coefficient still makes them NaN.
    double* I = random_net(3, 2, rng);
    I[0] = std::numeric_limits<double>::infinity();
    double* RI = bipoly_affine_substitute(I, 1, 0, -1, -1, 1, 0);
    ASSERT_TRUE(RI);
    EXPECT_TRUE(std::any_of(RI, RI + hvec_size(RI), [](double v) { return std::isnan(v); }));

    double* Q = random_net(1, 2, rng);
    double* PQ = bipoly_mul(P, Q);
    double* P3 = bipoly_power(P, 3);
    for (double x : {0.1, 0.9})
        for (double y : {0.25, 0.7})
        {
            EXPECT_NEAR(bipoly_eval(PQ, x, y), bipoly_eval(P, x, y) * bipoly_eval(Q, x, y), 1e-12);
            EXPECT_NEAR(bipoly_eval(P3, x, y), std::pow(bipoly_eval(P, x, y), 3), 1e-11);
        }
    double* zero = bipoly_new(2, 2);
    double* one = bipoly_power(zero, 0);
    ASSERT_EQ(hvec_size(one), 1u);
    EXPECT_EQ(one[0], 1.0);
    for (double* p : {P, R, I, RI, Q, PQ, P3, zero, one})
        hvec_free(p);
}

// Composition equals evaluation at (U, W) up to the truncation degree, and
// a failure part way leaves every net as it was.
TEST(CoefficientNets, ReusedSubstitutionMatchesFreshOneToTheBit)
{
    // One substitution applied to a run of nets keeps the terms it listed
    // while the degrees stay, and must list them anew when the degrees or
    // the keeping of every term (an infinite coefficient) change: stale
    // terms would put coefficients at the wrong powers or drop the NaNs
    // that the terms with a zero power make of infinity.
    std::mt19937 rng(11);
    struct step
    {
        int du, dv;
        bool huge;
    };
    const step run[] = {{3, 3, false}, {3, 3, false}, {3, 3, true}, {3, 3, false},
                        {2, 3, false}, {3, 2, false}, {3, 2, true}, {3, 3, false}};
    for (const auto& map : {std::array<double, 6>{1, 0, -1, -1, 1, 0}, std::array<double, 6>{0.5, 2, -1, 0.25, 1, 3}})
    {
        bipoly_substitution reused(map[0], map[1], map[2], map[3], map[4], map[5]);
        for (const step& s : run)
        {
            double* P = random_net(s.du, s.dv, rng);
            if (s.huge)
                P[1] = std::numeric_limits<double>::infinity();
            double* want = bipoly_affine_substitute(P, map[0], map[1], map[2], map[3], map[4], map[5]);
            double* got = reused.apply(P);
            ASSERT_TRUE(want && got);
            ASSERT_EQ(hvec_size(got), hvec_size(want));
            EXPECT_EQ(bipoly_degree_u(got), bipoly_degree_u(want));
            EXPECT_EQ(0, std::memcmp(got, want, sizeof(double) * hvec_size(want)))
                << s.du << " x " << s.dv << (s.huge ? " with an infinite coefficient" : "");
            hvec_free(want);
            hvec_free(got);
            hvec_free(P);
        }
    }
}

TEST(CoefficientNets, ComposePatchesAllOrNothing)
{
    std::mt19937 rng(3);
    double** patches[2];
    std::vector<std::vector<double>> before;
    for (auto& p : patches)
    {
        p = patch_new(3, 3);
        for (int c = 0; c < 3; ++c)
        {
            hvec_free(p[c]);
            p[c] = random_net(3, 3, rng);
            before.emplace_back(p[c], p[c] + 16);
        }
    }
    double* U = net_from(1, 1, {0.5, 0.25, 0, 0.1}); // 0.5 u + 0.25 + 0.1 v
    double* W = net_from(1, 1, {-0.2, 1, 0.3, 0});   // -0.2 u + 1 + 0.3 u v
    {
        CountingAllocator counting;
        bool composed = false;
        for (int fail = 0; fail < 400 && !composed; ++fail)
        {
            counting.fail_after(fail);
            if ((composed = bipoly_compose_patches(patches, 2, U, W, 12) == 0))
                break;
            size_t k = 0;
            for (auto& p : patches)
                for (int c = 0; c < 3; ++c, ++k)
                    ASSERT_TRUE(std::equal(before[k].begin(), before[k].end(), p[c])) << fail;
        }
        counting.fail_after(-1);
        ASSERT_TRUE(composed);
        EXPECT_EQ(CountingAllocator::counts().live, 0);
    }
    ASSERT_EQ(bipoly_degree_u(patches[0][0]), 12);
    size_t k = 0;
    for (auto& p : patches)
        for (int c = 0; c < 3; ++c, ++k)
        {
            double* original = bipoly_new(3, 3);
            std::copy(before[k].begin(), before[k].end(), original);
            for (double x : {0.0, 0.4, 1.0})
                for (double y : {0.2, 0.8})
                    EXPECT_NEAR(bipoly_eval(p[c], x, y),
                                bipoly_eval(original, bipoly_eval(U, x, y), bipoly_eval(W, x, y)), 1e-12);
            hvec_free(original);
        }
    for (auto& p : patches)
        patch_free(p);
    hvec_free(U);
    hvec_free(W);
}

// On a planar unit grid the patch of a quad is the affine map of the unit
// square onto it, from each side; with extrapolation the v^3 row vanishes.
TEST(QuadBicubicPatch, PlanarGridGivesAffineMap)
{
    const quad_fixture f = make_quad_fixture(5, 5, 0);
    const int32_t q = f.quad(2, 2);
    const int32_t* corners = f.mesh->quads[q];
    for (int h = 0; h < 4; ++h)
        for (int extrapolate : {0, 1})
        {
            patch_ptr p(quad_bicubic_patch(f.mesh.get(), q, h, extrapolate));
            ASSERT_TRUE(p);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 4; ++r)
                    for (int j = 0; j < 4; ++j)
                    {
                        const int power = (3 - j) + r;
                        if (power > 1)
                            EXPECT_NEAR(p.get()[c][r * 4 + j], 0, 1e-13) << h << c << r << j;
                    }
            const auto at = [&](double u, double v) { return patch_point(p.get(), u, v); };
            const auto vertex = [&](int k)
            {
                const double* x = f.mesh->verts[corners[(h + k) % 4]];
                return vec3{x[0], x[1], x[2]};
            };
            EXPECT_LT(distance(at(0, 0), vertex(0)), 1e-13);
            EXPECT_LT(distance(at(1, 0), vertex(1)), 1e-13);
            EXPECT_LT(distance(at(1, 1), vertex(2)), 1e-13);
            EXPECT_LT(distance(at(0, 1), vertex(3)), 1e-13);
        }

    // A curved grid: extrapolation keeps the side's position and cross
    // derivative and makes the patch quadratic across it.
    for (int32_t v = 0; v < f.mesh->numv; ++v)
        f.mesh->verts[v][2] = 0.1 * f.mesh->verts[v][0] * f.mesh->verts[v][0] * f.mesh->verts[v][1];
    patch_ptr plain(quad_bicubic_patch(f.mesh.get(), q, 1, 0));
    patch_ptr extrapolated(quad_bicubic_patch(f.mesh.get(), q, 1, 1));
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(extrapolated.get()[2][12 + j], 0, 1e-13);
    for (double t : {0.0, 0.5, 1.0})
    {
        EXPECT_LT(distance(patch_point(plain.get(), t, 0), patch_point(extrapolated.get(), t, 0)), 1e-13);
        EXPECT_LT(distance(patch_partial(plain.get(), 1, t, 0), patch_partial(extrapolated.get(), 1, t, 0)),
                  1e-13);
    }
}

TEST(QuadBicubicPatch, MissingNeighbourFails)
{
    const quad_fixture f = make_quad_fixture(4, 4, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(quad_bicubic_patch(f.mesh.get(), f.quad(0, 1), 0, 1), nullptr);
    EXPECT_EQ(quad_bicubic_patch(f.mesh.get(), 99, 0, 1), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("quad_bicubic_patch()"), std::string::npos);
}

// The eight turns and flips of the square give the full substitution's
// coefficients to the bit in a net of the patch's degrees (swapped where u
// follows y), also for coefficients large enough to take the full
// expansion; any other map gives null.
TEST(CoefficientNets, SquareSubstituteKeepsDegreesAndBits)
{
    std::mt19937 rng(13);
    double* P = random_net(3, 2, rng);
    double* L = random_net(3, 2, rng);
    L[4] = 3e150;
    const double maps[8][6] = {
        {0, 1, 0, 0, 0, 1},  {1, -1, 0, 0, 0, 1}, {0, 1, 0, 1, 0, -1}, {1, -1, 0, 1, 0, -1},
        {0, 0, 1, 1, -1, 0}, {1, 0, -1, 1, -1, 0}, {0, 0, 1, 0, 1, 0},  {1, 0, -1, 0, 1, 0},
    };
    for (const double* net : {P, L})
        for (const auto& f : maps)
        {
            double* S = bipoly_square_substitute(net, f[0], f[1], f[2], f[3], f[4], f[5]);
            double* full = bipoly_affine_substitute(net, f[0], f[1], f[2], f[3], f[4], f[5]);
            ASSERT_TRUE(S && full);
            const bool swapped = f[1] == 0;
            const int nu = swapped ? 2 : 3, nv = swapped ? 3 : 2;
            EXPECT_EQ(bipoly_degree_u(S), nu);
            EXPECT_EQ(bipoly_degree_v(S), nv);
            const int D = 5;
            for (int b = 0; b <= D; ++b)
                for (int a = 0; a <= D; ++a)
                {
                    const double want = full[b * (D + 1) + D - a];
                    const double got = a <= nu && b <= nv ? S[b * (nu + 1) + nu - a] : 0.0;
                    EXPECT_EQ(got, want) << "u^" << a << " v^" << b;
                }
            hvec_free(S);
            hvec_free(full);
        }
    EXPECT_EQ(bipoly_square_substitute(P, 0, -1, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(bipoly_square_substitute(P, 1, 0, -1, -1, 1, 0), nullptr);
    hvec_free(P);
    hvec_free(L);
}
