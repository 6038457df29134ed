/*
 * Checks polynomial evaluation, first and second derivatives, and multiplication against values
 * worked out by hand. Evaluation takes coefficients highest power first together with the degree,
 * so an array holds degree + 1 entries. The raw-array products write into storage the caller
 * supplies, whereas the hvec product returns a new vector that the test frees along with its
 * inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/hvec.h"
#include "numerics/poly.h"

TEST(PolyEval, InfiniteArgumentGivesSignOfLeadingCoefficient)
{
    const double cube[] = {1, 0, 0, 0};
    EXPECT_EQ(poly_eval(cube, 3, -INFINITY), 1.0);
    EXPECT_EQ(poly_eval(cube, 3, INFINITY), 1.0);
    const double constant[] = {-5};
    EXPECT_EQ(poly_eval(constant, 0, INFINITY), -1.0);
    // The derivative of -2x^2 + x + 1 is -4x + 1, which grows to +infinity at -infinity; the
    // expected -1 is the leading coefficient's sign, whatever the direction.
    const double neg[] = {-2, 1, 1};
    EXPECT_EQ(poly_eval_deriv(neg, 2, -INFINITY), -1.0);
    EXPECT_EQ(poly_eval_deriv2(cube, 3, -INFINITY), 1.0);
}

TEST(PolyEval, ValueAndDerivatives)
{
    const double c[] = {1, 0, -2, 0}; // x^3 - 2x
    EXPECT_DOUBLE_EQ(poly_eval(c, 3, 2), 4);
    EXPECT_DOUBLE_EQ(poly_eval_deriv(c, 3, 2), 10);
    EXPECT_DOUBLE_EQ(poly_eval_deriv2(c, 3, 2), 12);
    // A constant has no slope and a line no curvature, so a degree too low for the derivative
    // yields 0.
    EXPECT_EQ(poly_eval_deriv(c, 0, 2), 0);
    EXPECT_EQ(poly_eval_deriv2(c, 1, 2), 0);
    EXPECT_EQ(poly_eval(nullptr, 3, 1), 0);
    EXPECT_EQ(poly_eval(c, -1, 1), 0);
    EXPECT_TRUE(std::isnan(poly_eval(c, 3, NAN)));
}

TEST(PolyEval, HighDegreeDerivativesNeedNoBuffer)
{
    // Any degree is served without scratch memory; at 0, p' = c[n-1], p'' = 2 c[n-2].
    static double c[2001];
    for (double& v : c)
        v = 1.0;
    EXPECT_DOUBLE_EQ(poly_eval_deriv(c, 2000, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(poly_eval_deriv2(c, 2000, 0.0), 2.0);
}

TEST(PolyMul, BothCoefficientOrdersAndAliasing)
{
    const double lowest_a[] = {1, 1}, lowest_b[] = {1, -1}; // (1 + x)(1 - x)
    double out[3];
    poly_mul(lowest_a, 1, lowest_b, 1, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], -1);
    const double highest_a[] = {1, 1}, highest_b[] = {-1, 1};
    poly_mul(highest_a, 1, highest_b, 1, out);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);

    // In place: out is p, then out is q, then both.
    const double p[] = {2, -3, 1}, q[] = {1, 4, -1, 5};
    double separate[6];
    poly_mul(p, 2, q, 3, separate);
    // The array is sized for the product, 2 + 3 + 1 = 6 entries, not for the factor. Overwriting a
    // coefficient before its last use would make the result differ from separate.
    double in_p[6] = {2, -3, 1};
    poly_mul(in_p, 2, q, 3, in_p);
    double in_q[6] = {1, 4, -1, 5};
    poly_mul(p, 2, in_q, 3, in_q);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(in_p[i], separate[i]);
        EXPECT_EQ(in_q[i], separate[i]);
    }
    double square[5] = {2, -3, 1};
    poly_mul(square, 2, square, 2, square);
    // The middle term of (2x^2 - 3x + 1)^2 is 2*1 + (-3)*(-3) + 1*2 = 13.
    const double expected[] = {4, -12, 13, -6, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(square[i], expected[i]);
}

TEST(PolyMul, ExtendedPrecision)
{
    const long double p[] = {1, 1e-10L}, q[] = {1, -1e-10L};
    long double out[3];
    poly_mul_ext(p, 1, q, 1, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_NEAR(static_cast<double>(out[2] / -1e-20L), 1.0, 1e-15);
}

TEST(HvecPolyMul, ProductAndNullInput)
{
    double* a = static_cast<double*>(hvec_new(2, 8));
    double* b = static_cast<double*>(hvec_new(2, 8));
    a[0] = a[1] = 1;
    b[0] = 1;
    b[1] = -1;
    double* c = hvec_poly_mul(a, b);
    ASSERT_EQ(hvec_size(c), 3u);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 0);
    EXPECT_EQ(c[2], -1);
    // A null factor gives a one-element zero vector rather than null, and it must be freed too.
    double* z = hvec_poly_mul(nullptr, b);
    ASSERT_EQ(hvec_size(z), 1u);
    EXPECT_EQ(z[0], 0);
    hvec_free(a);
    hvec_free(b);
    hvec_free(c);
    hvec_free(z);
}
