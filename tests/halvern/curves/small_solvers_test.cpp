// Row-scaled 2x2 and 3x3 solves and the extended-precision n x n solve.
#include "support/counting_allocator.h"
#include "curves/small_solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace
{
TEST(SmallSolvers, Solve2x2SingularTakesTheLeastNormSolution)
{
    double a[4] = {1, 1, 2, 2};
    double b[2] = {1, 2};
    double x[2];
    EXPECT_EQ(solve2x2(a, b, x, 0), 1);
    EXPECT_DOUBLE_EQ(x[0], 0.5);
    EXPECT_DOUBLE_EQ(x[1], 0.5);
    // The caller's system is left scaled.
    EXPECT_EQ(a[0], 0.5);
    EXPECT_EQ(a[3], 0.5);
    EXPECT_EQ(b[0], 0.5);
    EXPECT_EQ(b[1], 0.5);

    double zero[4] = {0, 0, 0, 0};
    double rhs[2] = {1, 1};
    EXPECT_EQ(solve2x2(zero, rhs, x, 0), 1);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(x[1], 0.0);
}

TEST(SmallSolvers, RowScalingMakesTheToleranceRelative)
{
    double a[4] = {1, 0, 0, 1e-10};
    double b[2] = {1, 1e-10};
    double x[2];
    EXPECT_EQ(solve2x2(a, b, x, 1e-9), 0);
    EXPECT_DOUBLE_EQ(x[0], 1);
    EXPECT_DOUBLE_EQ(x[1], 1);

    const double c[4] = {3, 1, 1, 2};
    const double d[2] = {9, 8};
    EXPECT_EQ(solve2x2_copy(c, d, x), 0);
    EXPECT_DOUBLE_EQ(x[0], 2);
    EXPECT_DOUBLE_EQ(x[1], 3);
    EXPECT_EQ(c[0], 3);
}

TEST(SmallSolvers, ThreeByThree)
{
    // Zero first entry in row 1: solved through the pivot swap.
    const double a[9] = {0, 1, 2, 1, 0, 1, 2, 1, 0};
    const double b[3] = {8, 4, 4};
    double x[3];
    EXPECT_EQ(solve3x3(a, b, x), 0);
    EXPECT_NEAR(x[0], 1, 1e-14);
    EXPECT_NEAR(x[1], 2, 1e-14);
    EXPECT_NEAR(x[2], 3, 1e-14);

    double inplace[9] = {0, 1, 2, 1, 0, 1, 2, 1, 0};
    double rhs[3] = {8, 4, 4};
    EXPECT_EQ(solve3x3_from_vectors(inplace, rhs, x), 0);
    EXPECT_NEAR(x[2], 3, 1e-14);
    EXPECT_NE(inplace[0], 0.0); // the pivot row was swapped in

    double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    double s_rhs[3] = {1, 2, 3};
    double kept[3] = {7, 7, 7};
    EXPECT_EQ(solve3x3_from_vectors(singular, s_rhs, kept), 1);
    EXPECT_EQ(kept[0], 7);

    // A zero first column gives finite values and the singular result.
    const double no_x1[9] = {0, 1, 0, 0, 0, 1, 0, 1, 1};
    const double n_rhs[3] = {1, 2, 3};
    EXPECT_EQ(solve3x3(no_x1, n_rhs, x), 1);
    EXPECT_EQ(x[0], 0);
    EXPECT_NEAR(x[1], 1, 1e-14);
    EXPECT_NEAR(x[2], 2, 1e-14);
}

TEST(SmallSolvers, ExtendedGaussMatchesLapack)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    const int n = 4;
    std::vector<double> a(n * n), b(n);
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
            a[size_t(i * n + j)] = u(rng) + (i == j ? 4 : 0);
        b[size_t(i)] = u(rng);
    }
    std::vector<long double> ae(a.begin(), a.end()), be(b.begin(), b.end());
    const std::vector<long double> before = ae;
    ASSERT_EQ(solve_nxn_ext(ae.data(), be.data(), n), 0);
    EXPECT_EQ(ae, before);

    // LAPACK works column-major: pass the transpose.
    std::vector<double> at(n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            at[size_t(j * n + i)] = a[size_t(i * n + j)];
    std::vector<int> pivots(n);
    int info = 0;
    const int one = 1;
    dgesv_(&n, &one, at.data(), &n, pivots.data(), b.data(), &n, &info);
    ASSERT_EQ(info, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(double(be[size_t(i)]), b[size_t(i)], 1e-13);
}

TEST(SmallSolvers, ExtendedGaussReportsSingularAndMemory)
{
    const long double a[4] = {1, 2, 2, 4};
    long double b[2] = {1, 2};
    EXPECT_EQ(solve_nxn_ext(a, b, 2), 1);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 2);

    const long double id[1] = {2};
    long double c[1] = {3};
    {
        CountingAllocator counting;
        counting.fail_after(0);
        EXPECT_EQ(solve_nxn_ext(id, c, 1), -1);
    }
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(solve_nxn_ext(id, c, 0), 0);
}
} // namespace

TEST(SmallSolvers, ThreeByThreeReportsSingularAndNonFiniteSystems)
{
    double x[3];
    // Rank 2: the third row is the sum of the first two.
    const double rank2[9] = {1, 2, 3, 4, 5, 6, 5, 7, 9};
    const double b[3] = {1, 2, 3};
    EXPECT_EQ(solve3x3(rank2, b, x), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double with_nan[9] = {1, 0, 0, 0, nan, 0, 0, 0, 1};
    EXPECT_EQ(solve3x3(with_nan, b, x), 1);
    EXPECT_EQ(x[1], 0);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double b_inf[3] = {1, std::numeric_limits<double>::infinity(), 0};
    EXPECT_EQ(solve3x3(identity, b_inf, x), 1);
    EXPECT_EQ(solve3x3(identity, b, x), 0);
    EXPECT_EQ(x[2], 3);
}
