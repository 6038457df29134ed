#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "runtime/alloc.h"
#include "numerics/poly.h"
#include "support/poly_from_roots.h"
#include "numerics/poly_roots.h"

namespace
{

std::vector<double> roots_of(const std::vector<double>& c, int polish = 1)
{
    int count = -1;
    double* r = solve_poly(c.data(), static_cast<int>(c.size()) - 1, &count, polish);
    std::vector<double> out(r, r + (r ? count : 0));
    lib_free(r);
    return out;
}

} // namespace

TEST(SolveQuadratic, Cases)
{
    double r[2] = {7, 7};
    EXPECT_EQ(solve_quadratic(r, 1, -2, 1), 1);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 1);
    r[0] = r[1] = 7;
    EXPECT_EQ(solve_quadratic(r, 0, 0, 5), 0);
    EXPECT_EQ(r[0], 7);
    EXPECT_EQ(solve_quadratic(r, 0, 2, -4), 1);
    EXPECT_EQ(r[0], 2);
    r[0] = 7;
    EXPECT_EQ(solve_quadratic(r, 0, 0, 0), 0);
    EXPECT_EQ(r[0], 7);
    EXPECT_EQ(solve_quadratic(r, 1, -3, 2), 2);
    EXPECT_DOUBLE_EQ(r[0], 2); // larger first for a > 0
    EXPECT_DOUBLE_EQ(r[1], 1);
    EXPECT_EQ(solve_quadratic(r, 1, 2, 5), 0);
    EXPECT_EQ(r[0], -1); // the common real part
    EXPECT_EQ(r[1], -1);
}

TEST(SolvePoly, Table)
{
    auto roots = roots_of({1, -6, 11, -6});
    ASSERT_EQ(roots.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(roots[i], i + 1, 1e-14);

    roots = roots_of(from_roots({1, 1, 1}));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NEAR(roots[0], 1.0, 1e-15);

    roots = roots_of({1, -1, 1, -1}); // (x - 1)(x^2 + 1)
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_NEAR(roots[0], 1.0, 1e-14);

    roots = roots_of({1e-20, 0, 1, -6, 11, -6}); // negligible leading terms
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_NEAR(roots[2], 3.0, 1e-13);

    roots = roots_of({2, -6, 4}); // degree 2: larger first
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_DOUBLE_EQ(roots[0], 2);
    EXPECT_DOUBLE_EQ(roots[1], 1);
    EXPECT_TRUE(roots_of({1, 0, 1}).empty());

    EXPECT_TRUE(roots_of({3}).empty());
    EXPECT_TRUE(roots_of({0, 0, 0}).empty());
}

TEST(SolvePoly, DegreeAbove50IsRefused)
{
    std::vector<double> c(52, 1.0);
    int count = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(solve_poly(c.data(), 51, &count, 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "solve_poly(): deg 51 is greater than 50\n");
    EXPECT_EQ(count, 0);
    c.resize(51);
    double* r = solve_poly(c.data(), 50, &count, 1);
    EXPECT_NE(r, nullptr);
    lib_free(r);
}

// Polynomials built from random known roots give back every root: simple
// roots 0.01 apart up to degree 12; with a double root, roots 0.05 apart up
// to degree 9 (closer or higher, the eigenvalues of a double root come out
// too far apart for the merge, see the closing cases of root_reference_test).
TEST(SolvePoly, RecoversKnownRoots)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pick(-3.0, 3.0);
    for (int trial = 0; trial < 80; ++trial)
    {
        const bool with_double = trial % 2 == 1;
        const int n = with_double ? 3 + trial % 6 : 3 + trial % 10;
        const double spacing = with_double ? 0.05 : 0.01;
        std::vector<double> distinct = distinct_random_roots(rng, pick, n, spacing);
        std::vector<double> all = distinct;
        if (with_double)
            all.push_back(distinct[0]);
        const auto found = roots_of(from_roots(all, 0.5 + trial));
        const double repeated = distinct[0];
        std::sort(distinct.begin(), distinct.end());
        ASSERT_EQ(found.size(), distinct.size()) << "trial " << trial;
        // A double root is only determined to about the square root of the
        // rounding unit; simple ones to full precision.
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], distinct[i], with_double && distinct[i] == repeated ? 2e-6 : 1e-9)
                << "trial " << trial;
    }
}

// Twenty roots spread evenly over [0.05, 0.95], multiplied out in double:
// the product is so ill-conditioned that p stays within the rounding of
// its coefficients between some roots, where the looks for lost roots
// once found one root too many.  Roots of these very coefficients, from
// mpmath at 300 digits.
TEST(SolvePoly, NeverMoreRootsThanTheDegree)
{
    std::vector<double> c(21, 0.0);
    c[0] = 1.0;
    for (int k = 0; k < 20; ++k)
    {
        const double factor[2] = {1.0, -(0.05 + 0.9 * k / 19)};
        poly_mul(c.data(), k, factor, 1, c.data());
    }
    const std::vector<double> reference = {
        0.04999999999999911, 0.09736842105280248, 0.14473684209906915, 0.1921052632254322, 0.23947368489417478,
        0.2868420775778788,  0.3342109093832407,  0.3815756741363674,  0.4289667988832617, 0.4762325140274648,
        0.5239515314910607,  0.5704233129790985,  0.6195829182288187,  0.6642257993181027, 0.7147694254080802,
        0.7592803877249988,  0.8085613991484636,  0.8550105857173723,  0.902688405549348,  0.9499940491549635};
    testing::internal::CaptureStderr();
    const std::vector<double> r = roots_of(c);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(r.size(), reference.size());
    // As near as the coefficients' rounding lets any solver come.
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_NEAR(r[i], reference[i], 1e-3) << i;
}

TEST(PolyComposeLinear, ShiftAndIdentity)
{
    double c[] = {1, -6, 9};
    poly_compose_linear(c, 2, 1, 3);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], 0);
    double d[] = {2, -1, 0, 4};
    poly_compose_linear(d, 3, 2, 0); // p(2t)
    EXPECT_EQ(d[0], 16);
    EXPECT_EQ(d[1], -4);
    EXPECT_EQ(d[3], 4);
}

TEST(PolyBracketedNewton, LimitOfOneGivesMidpoint)
{
    const double c[] = {1, 0, -2};
    double lo = 1, hi = 2;
    int iterations = 1;
    EXPECT_EQ(poly_bracketed_newton(1e-15, c, 2, &lo, &hi, &iterations), 1.5);
    EXPECT_EQ(iterations, 1);
    iterations = 50;
    EXPECT_NEAR(poly_bracketed_newton(2.220446049250313e-16, c, 2, &lo, &hi, &iterations), std::sqrt(2.0),
                1e-15);
    EXPECT_LT(iterations, 50);
}

TEST(SolvePolyMergeRoots, NearDuplicatesAndGenuineRoots)
{
    const double w[] = {1, -2, 1};
    double near[] = {1 + 1e-10, 1};
    EXPECT_EQ(solve_poly_merge_roots(w, 2, near, 2), 1);
    const double simple[] = {1, -3, 2};
    double two[] = {2, 1};
    EXPECT_EQ(solve_poly_merge_roots(simple, 2, two, 2), 2);
    EXPECT_EQ(two[0], 1);
    EXPECT_EQ(two[1], 2);
    // Two approximations straddling one root of x^2 - 2 are joined.
    const double c[] = {1, 0, -2};
    double straddle[] = {1.41, 1.42};
    EXPECT_EQ(solve_poly_merge_roots(c, 2, straddle, 2), 1);
    EXPECT_DOUBLE_EQ(straddle[0], 1.415);
}
