/*
 * Tests dense matrix routines on row-major arrays: inversion, transposition, Gauss elimination,
 * eigenvectors of symmetric 3 by 3 matrices and the plane fitted to points. Most results replace
 * the input in place, so a test that checks by multiplying back keeps its own copy of the matrix.
 * Singular, overflowing or non-finite systems must be reported by a nonzero status.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "numerics/linalg.h"

TEST(MatrixInverse, TwoByTwoAndSingular)
{
    double m[4] = {4, 7, 2, 6};
    EXPECT_EQ(matrix_inverse(m, 2), 0);
    // The determinant is 4*6 - 7*2 = 10, so the inverse is {6, -7, -2, 4} / 10.
    const double expected[4] = {0.6, -0.7, -0.2, 0.4};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-15);
    double singular[4] = {1, 2, 2, 4};
    EXPECT_NE(matrix_inverse(singular, 2), 0);
}

TEST(MatrixInverse, NonSymmetricRowMajor)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pick(-1, 1);
    double a[16], inv[16];
    // i % 5 == 0 picks the diagonal of a 4 by 4 array. Its entries are at least 3 while the other
    // three in a row add up to less than 3 in size, so the random matrix is invertible for any
    // seed.
    for (int i = 0; i < 16; ++i)
        a[i] = inv[i] = pick(rng) + (i % 5 == 0 ? 4 : 0);
    ASSERT_EQ(matrix_inverse(inv, 4), 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * i + k] * inv[4 * k + j];
            EXPECT_NEAR(sum, i == j ? 1 : 0, 1e-14);
        }
}

TEST(MatrixTranspose, RectangularAndSquare)
{
    double m[6] = {1, 2, 3, 4, 5, 6};
    // Read as two rows of three, {1, 2, 3} and {4, 5, 6}, the array becomes three rows of two in
    // the same storage. Since the shape changes, swapping pairs across the diagonal is not enough.
    matrix_transpose(m, 3, 2);
    const double t[6] = {1, 4, 2, 5, 3, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m[i], t[i]);
    double s[4] = {1, 2, 3, 4};
    matrix_transpose(s, 2, 2);
    EXPECT_EQ(s[1], 3);
    EXPECT_EQ(s[2], 2);
    double id[9];
    matrix_identity(id, 3);
    EXPECT_EQ(id[0] + id[4] + id[8], 3);
    EXPECT_EQ(id[1] + id[3], 0);
}

TEST(MatrixGaussSolve, PivotingSingularAndScalar)
{
    const double swap[4] = {0, 1, 1, 0};
    double b[2] = {2, 3};
    // The first pivot is 0, so the rows must be exchanged: the equations say y = 2 and x = 3.
    EXPECT_EQ(matrix_gauss_solve(swap, b, 2), 0);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(b[1], 2);
    EXPECT_EQ(swap[0], 0);
    EXPECT_EQ(swap[1], 1);
    const double one[1] = {4};
    double c[1] = {2};
    EXPECT_EQ(matrix_gauss_solve(one, c, 1), 0);
    EXPECT_EQ(c[0], 0.5);
    // A singular system is reported and leaves b as it was.
    const double singular[4] = {1, 2, 2, 4};
    double d[2] = {1, 1};
    EXPECT_EQ(matrix_gauss_solve(singular, d, 2), 1);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 1);
}

TEST(Sym3Eigen, DiagonalAndGeneral)
{
    double values[3];
    double m[9] = {3, 0, 0, 0, 1, 0, 0, 0, 2};
    // Eigenvalues come out in descending order and the eigenvectors replace m as rows in that
    // order. Value 2 belongs to the z axis, so row 1 has its unit entry at m[5]; value 1 belongs
    // to y, at m[7]. An eigenvector's sign is free, hence fabs.
    sym3_eigen(values, m);
    EXPECT_NEAR(values[0], 3, 1e-14);
    EXPECT_NEAR(values[1], 2, 1e-14);
    EXPECT_NEAR(values[2], 1, 1e-14);
    EXPECT_NEAR(std::fabs(m[0]), 1, 1e-14);
    EXPECT_NEAR(std::fabs(m[5]), 1, 1e-14);
    EXPECT_NEAR(std::fabs(m[7]), 1, 1e-14);

    const double a[9] = {4, 1, -2, 1, 2, 0, -2, 0, 3};
    double v[9];
    std::copy(a, a + 9, v);
    sym3_eigen(values, v);
    EXPECT_GE(values[0], values[1]);
    EXPECT_GE(values[1], values[2]);
    // Tests A v = lambda v entry by entry, with i the eigenvector's row in v and r the row of the
    // original matrix a.
    for (int i = 0; i < 3; ++i)
        for (int r = 0; r < 3; ++r)
        {
            double av = 0;
            for (int k = 0; k < 3; ++k)
                av += a[3 * r + k] * v[3 * i + k];
            EXPECT_NEAR(av, values[i] * v[3 * i + r], 1e-12);
        }
}

TEST(Sym3Eigen, RepeatedEigenvaluesGiveAnOrthonormalSet)
{
    double values[3];
    double m[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    sym3_eigen(values, m);
    // With one eigenvalue three times, any direction is an eigenvector, so particular vectors
    // cannot be expected; unit length and right angles can.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const double dot =
                m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
            EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-14);
        }
}

TEST(BestFitPlane, FlatSquareAndTiltedPoints)
{
    const point3 square[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    plane3 p;
    EXPECT_EQ(best_fit_plane(&p, square, 4), &p);
    EXPECT_NEAR(p.n.x, 0, 1e-15);
    EXPECT_NEAR(p.n.y, 0, 1e-15);
    EXPECT_NEAR(p.n.z, 1, 1e-15);
    // The plane satisfies n.p + d = 0, so z = 1 with normal +z has d = -1.
    EXPECT_NEAR(p.d, -1, 1e-15);

    // Points of x + 2y + 2z = 3, all on the plane.
    const point3 tilted[] = {{3, 0, 0}, {1, 1, 0}, {1, 0, 1}, {-1, 1, 1}, {0, 0, 1.5}};
    best_fit_plane(&p, tilted, 5);
    // With a unit normal, n.q + d is the signed distance of q from the plane.
    for (const point3& q : tilted)
        EXPECT_NEAR(point3_dot(p.n, q) + p.d, 0, 1e-13);
    EXPECT_NEAR(point3_norm(p.n), 1, 1e-15);
}

TEST(MatrixInverse, EntriesThatAreNotFiniteAreRefused)
{
    double a[4] = {4, std::numeric_limits<double>::quiet_NaN(), 2, 6};
    EXPECT_NE(matrix_inverse(a, 2), 0);
    EXPECT_EQ(a[0], 4); // unchanged
    double b[4] = {std::numeric_limits<double>::infinity(), 7, 2, 6};
    EXPECT_NE(matrix_inverse(b, 2), 0);
    // Nearly singular beyond double: the inverse overflows.
    double c[4] = {1e-300, 1, 0, 1e-300};
    // The inverse would contain -1 / (1e-300 * 1e-300) = -1e600, beyond the largest double of
    // about 1.8e308.
    EXPECT_NE(matrix_inverse(c, 2), 0);
}
