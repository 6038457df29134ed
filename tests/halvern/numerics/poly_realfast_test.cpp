#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "runtime/hvec.h"
#include "support/poly_from_roots.h"
#include "numerics/poly_realfast.h"

namespace
{

std::vector<double> realfast(const std::vector<double>& c, double lo, double hi)
{
    double* r = solve_poly_realfast(c.data(), static_cast<int>(c.size()) - 1, lo, hi);
    std::vector<double> out(r, r + shvec_size(r));
    shvec_free(r);
    return out;
}

double* hvec_of(const std::vector<double>& v)
{
    auto* h = static_cast<double*>(hvec_new(v.size(), sizeof(double)));
    for (size_t i = 0; i < v.size(); ++i)
        h[i] = v[i];
    return h;
}

} // namespace

TEST(SolvePolyRealfast, Table)
{
    auto r = realfast(from_roots({0.3, 1.7, 3.1}), 0, 4);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[0], 0.3, 1e-15);
    EXPECT_NEAR(r[1], 1.7, 1e-15);
    EXPECT_NEAR(r[2], 3.1, 1e-15);

    r = realfast({1, -1, 0, 0, 0}, 2, 3); // x^3 (x - 1): zero roots are always reported
    ASSERT_EQ(r.size(), 3u);
    for (double x : r)
        EXPECT_EQ(x, 0);

    r = realfast(from_roots({0.25, 5}), 0, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0], 0.25);

    r = realfast(from_roots({1, 1, 3}), 0, 4); // the double root comes from the second pass
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0], 3, 1e-12);
    EXPECT_NEAR(r[1], 1, 1e-7);

    EXPECT_EQ(solve_poly_realfast(std::vector<double>{4}.data(), 0, 0, 1), nullptr);
    EXPECT_EQ(solve_poly_realfast(std::vector<double>{0, 0}.data(), 1, 0, 1), nullptr);
    EXPECT_EQ(solve_poly_realfast(nullptr, -1, 0, 1), nullptr);
    double* none = solve_poly_realfast(from_roots({5, 6, 7}).data(), 3, 0, 1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(shvec_size(none), 0u);
    shvec_free(none);
}

// A root of odd multiplicity changes sign and comes from the first pass; one
// of even multiplicity comes from a later pass on the gcd.
TEST(SolvePolyRealfast, HigherMultiplicities)
{
    testing::internal::CaptureStderr();
    // A root of multiplicity m is determined to about the m-th root of the
    // rounding unit: 6e-6 for a triple root, 1.2e-4 for a fourfold one.
    auto r = realfast(from_roots({1, 1, 1, 3}), 0, 4);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0], 1, 2e-5);
    EXPECT_NEAR(r[1], 3, 1e-10);
    r = realfast(from_roots({1, 1, 1, 1, 3}), 0, 4);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0], 3, 1e-10);
    EXPECT_NEAR(r[1], 1, 1e-4);
    testing::internal::GetCapturedStderr();
}

// Loops that used to have no bound of their own: an empty interval and a
// root at the very end of the interval.
TEST(SolvePolyRealfast, DegenerateIntervalsTerminate)
{
    const auto c = from_roots({0.5, 1.0, 2.0});
    EXPECT_EQ(realfast(c, 1.0, 1.0).size(), 0u);
    const auto at_end = realfast(c, 0, 1.0);
    ASSERT_EQ(at_end.size(), 2u);
    EXPECT_NEAR(at_end[1], 1.0, 1e-12);
}

// Random known roots in [0, 1] (and one outside): simple roots 0.01 apart
// up to degree 11, each found to within what the acceptance residual 1e-10
// of the normalised polynomial allows (polishing reaches full precision
// when the root lies within its window); with a double root, roots 0.08
// apart up to degree 9, the double root found or missing (the gcd's
// remainders are rounding noise there) but never made up.
TEST(SolvePolyRealfast, RecoversKnownRoots)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pick(0.05, 0.95);
    for (int trial = 0; trial < 80; ++trial)
    {
        const bool has_double = trial % 2 == 1;
        const int n = has_double ? 3 + trial % 5 : 3 + trial % 8;
        const double spacing = has_double ? 0.08 : 0.01;
        std::vector<double> distinct = distinct_random_roots(rng, pick, n, spacing);
        std::vector<double> all = distinct;
        all.push_back(4.0); // outside the interval
        if (has_double)
            all.push_back(distinct[0]);
        const std::vector<double> c = from_roots(all, 1.0 + trial);
        double largest = 0;
        for (double v : c)
            largest = std::fmax(largest, std::fabs(v));
        testing::internal::CaptureStderr();
        const auto found = realfast(c, 0, 1);
        testing::internal::GetCapturedStderr();
        ASSERT_GE(found.size(), distinct.size() - (has_double ? 1 : 0)) << "trial " << trial;
        ASSERT_LE(found.size(), distinct.size()) << "trial " << trial;
        for (double d : distinct)
        {
            double best = INFINITY;
            for (double f : found)
                best = std::fmin(best, std::fabs(f - d));
            if (has_double && d == distinct[0])
            {
                EXPECT_TRUE(best < 1e-6 || found.size() < distinct.size()) << "trial " << trial;
                continue;
            }
            // The slope of the normalised polynomial at the root.
            double slope = (1.0 + trial) / largest;
            for (double other : all)
                if (other != d)
                    slope *= std::fabs(d - other);
            EXPECT_LT(best, std::fmax(1e-12, 2e-10 / slope)) << "trial " << trial << " root " << d;
        }
        for (double f : found)
        {
            double best = INFINITY;
            for (double d : distinct)
                best = std::fmin(best, std::fabs(f - d));
            EXPECT_LT(best, 1e-6) << "trial " << trial << " made-up root " << f;
        }
    }
}

TEST(HvecPolyDivide, QuotientRemainderAndHigherDivisor)
{
    double* num = hvec_of({1, 0, -1});
    double* div = hvec_of({1, -1});
    double* q = hvec_poly_divide(&num, div);
    ASSERT_EQ(hvec_size(q), 2u);
    EXPECT_EQ(q[0], 1);
    EXPECT_EQ(q[1], 1);
    ASSERT_EQ(hvec_size(num), 1u);
    EXPECT_EQ(num[0], 0);
    hvec_free(q);
    hvec_free(num);
    hvec_free(div);

    double* x = hvec_of({1, 0});
    double* x2 = hvec_of({1, 0, 0});
    double* const before = x;
    EXPECT_EQ(hvec_poly_divide(&x, x2), nullptr);
    EXPECT_EQ(x, before);
    EXPECT_EQ(hvec_size(x), 2u);
    hvec_free(x);
    hvec_free(x2);
}

TEST(SolvePolyRootCompare, KeyThenIndex)
{
    solve_poly_root r[] = {{2.0, 0}, {1.0, 1}, {1.0, 2}, {0.5, 3}};
    std::qsort(r, 4, sizeof r[0], solve_poly_root_compare);
    EXPECT_EQ(r[0].index, 3);
    EXPECT_EQ(r[1].index, 1);
    EXPECT_EQ(r[2].index, 2);
    EXPECT_EQ(r[3].index, 0);
}

TEST(PolyCurve3Eval, RowsAndInfinity)
{
    const double c[] = {1, 0, 0, 2, 3, 3};
    const point3 p = poly_curve3_eval(c, 1, 1);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.z, 6);
    const double neg[] = {-1, 0, 0, 2, 3, 3};
    const point3 inf = poly_curve3_eval(neg, 1, -INFINITY);
    EXPECT_EQ(inf.x, -1);
    EXPECT_EQ(inf.y, 1);
    EXPECT_EQ(inf.z, 1);
    const point3 none = poly_curve3_eval(c, -1, 1);
    EXPECT_EQ(none.x, 0);
}
