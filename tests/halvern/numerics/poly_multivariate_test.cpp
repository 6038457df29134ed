/*
 * Parses polynomials in two and three variables from text and checks their storage, values,
 * derivatives, products and changes of variables. Coefficients are kept with the highest power
 * first, and a polynomial's degree follows from the array it is stored in. Text that cannot be
 * parsed within the limits gives null, while misuse of the arithmetic functions is reported on
 * stderr. Two-variable arrays are released with hvec_free; three-variable ones and their
 * restrictions to a line belong to the shvec functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "numerics/bipoly.h"
#include "runtime/hvec.h"
#include "numerics/poly3d.h"
#include "numerics/poly_expr.h"

namespace
{

// Owns a three-level coefficient array and frees it at the end of the scope. It must not be
// copied, since both destructors would free the same array.
struct Poly3d
{
    double*** p;
    explicit Poly3d(double*** q) : p(q) {}
    ~Poly3d() { shvec_free_3d(p); }
};

} // namespace

TEST(InitPoly2dExpr, LayoutAndValue)
{
    double* bp = init_poly2d_expr("3*x^2*y - y");
    ASSERT_NE(bp, nullptr);
    EXPECT_EQ(bipoly_degree_u(bp), 2);
    EXPECT_EQ(bipoly_degree_v(bp), 1);
    // One row per power of y, lowest first, each with its powers of x from the highest down: {0,
    // 0, 0} for y^0 and {3, 0, -1} for y^1, that is (3x^2 - 1) y.
    const double expected[] = {0, 0, 0, 3, 0, -1};
    ASSERT_EQ(hvec_size(bp), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bp[i], expected[i]);
    EXPECT_EQ(bipoly_eval(bp, 2, 5), 55);
    hvec_free(bp);
}

TEST(InitPoly2dExpr, SpellingsOfTheSameArray)
{
    // Repeated terms do not add up and repeated factors do not raise the power: "x + x" is stored
    // as x, and "2*x*x" as 2x. The '*' may be left out or replaced by a space.
    const struct
    {
        const char* a;
        const char* b;
    } same[] = {
        {"x + x", "x"}, {"2*x*x", "2x"}, {"- x^2", "-1*x^2"}, {"x y", "x*y"}, {"x^2 + 0*y^3", "x^2+0 y^3"}};
    for (const auto& s : same)
    {
        double* a = init_poly2d_expr(s.a);
        double* b = init_poly2d_expr(s.b);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(bipoly_degree_u(a), bipoly_degree_u(b)) << s.a;
        EXPECT_EQ(bipoly_degree_v(a), bipoly_degree_v(b)) << s.a;
        ASSERT_EQ(hvec_size(a), hvec_size(b));
        for (uint64_t i = 0; i < hvec_size(a); ++i)
            EXPECT_EQ(a[i], b[i]) << s.a;
        hvec_free(a);
        hvec_free(b);
    }
    // The degree comes from the exponents written, not from the coefficients that are nonzero, so
    // 0*y^4 still makes room for y^4.
    double* trailing = init_poly2d_expr("x + 0*y^4");
    EXPECT_EQ(bipoly_degree_v(trailing), 4);
    hvec_free(trailing);
    // Empty text is the constant 0, a valid array of one entry, and not a failure.
    double* empty = init_poly2d_expr("");
    ASSERT_EQ(hvec_size(empty), 1u);
    EXPECT_EQ(empty[0], 0);
    hvec_free(empty);
}

TEST(InitPoly2dExpr, TermLimitAndExponentRange)
{
    // The loop brings the text to exactly 1000 terms, the most that are accepted; the term
    // appended afterwards is number 1001 and is refused.
    std::string text = "1";
    for (int i = 1; i < 1000; ++i)
        text += " + 1";
    double* ok = init_poly2d_expr(text.c_str());
    EXPECT_NE(ok, nullptr);
    hvec_free(ok);
    text += " + 1";
    testing::internal::CaptureStderr();
    EXPECT_EQ(init_poly2d_expr(text.c_str()), nullptr);
    const std::string message = testing::internal::GetCapturedStderr();
    // The reported position is the length of the text, so the parser had read to its end when it
    // gave up.
    EXPECT_EQ(message,
              "init_poly2d_expr(): too many coeffs; posn in expr is " + std::to_string(text.size()) + "\n");
    // Exponents beyond the working grid are refused, not written outside it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(init_poly2d_expr("x^101"), nullptr);
    EXPECT_EQ(init_poly2d_expr("y^-1"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    // 100 is the largest exponent in each variable, giving the full grid of 101 by 101
    // coefficients.
    double* top = init_poly2d_expr("x^100*y^100");
    EXPECT_EQ(hvec_size(top), 101u * 101u);
    hvec_free(top);
}

TEST(BipolyEval, InfinityAndDerivatives)
{
    double* bp = init_poly2d_expr("-2*x^2*y + 3*y^2 + x");
    // Each row gives the sign of its first coefficient: rows [0 1 0], [-2 0 0], [0 0 3].
    EXPECT_EQ(bipoly_eval(bp, INFINITY, 2), 1 - 2 + 4);
    // The second argument selects the variable: 0 differentiates by u, 1 by v.
    double* du = poly_array_derivative(bp, 0);
    double* dv = poly_array_derivative(bp, 1);
    for (double u : {-1.5, 0.5, 2.0})
        for (double v : {-1.0, 0.25, 3.0})
        {
            EXPECT_DOUBLE_EQ(bipoly_eval(du, u, v), -4 * u * v + 1);
            EXPECT_DOUBLE_EQ(bipoly_eval(dv, u, v), -2 * u * u + 6 * v);
        }
    double* constant = init_poly2d_expr("7 + y");
    // 7 + y does not depend on u, so its derivative shrinks to the single constant 0, without y's
    // degree.
    double* zero = poly_array_derivative(constant, 0);
    ASSERT_EQ(hvec_size(zero), 1u);
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(bipoly_degree_u(zero), 0);
    for (double* p : {bp, du, dv, constant, zero})
        hvec_free(p);
    EXPECT_EQ(bipoly_eval(nullptr, 1, 1), 0);
}

TEST(Poly2dEval, DegreeLimitAndValue)
{
    // Row j belongs to y^j and holds the powers of x from 2 - j down to 0, so the rows get
    // shorter: three, two and one entries.
    double r0[] = {1, 0, 2}, r1[] = {3, 0}, r2[] = {4}; // x^2 + 2 + 3 x y + 4 y^2
    double* rows[] = {r0, r1, r2};
    EXPECT_EQ(poly2d_eval(rows, 2, 2, 3), 4 + 2 + 18 + 36);
    // A null row stands for zeros: the value loses just the term 3xy = 18.
    double* with_null[] = {r0, nullptr, r2};
    EXPECT_EQ(poly2d_eval(with_null, 2, 2, 3), 4 + 2 + 36);
    // There are three rows here, so a degree of 501 has to be refused before any row is read; the
    // result is then INFINITY.
    EXPECT_EQ(poly2d_eval(rows, 501, 1, 1), INFINITY);
    // At an infinite y the result is 1, not infinity, which agrees with the positive sign of the
    // leading 4 y^2.
    EXPECT_EQ(poly2d_eval(rows, 2, 1, -INFINITY), 1);
}

TEST(Poly3d, ParseEvalAndDegree)
{
    // The second argument is a limit on the degree, not the degree itself: the result has degree
    // 2. A term above the limit, such as x^3 with limit 2 below, makes the parse return null.
    Poly3d xy(init_poly3d_expr("x*y", 5));
    ASSERT_NE(xy.p, nullptr);
    EXPECT_EQ(poly3d_degree(xy.p), 2);
    EXPECT_EQ(xy.p[0][1][0], 1); // x^1 y^1 z^0: slice 0, row 1, entry 2 - 0 - 1 - 1
    EXPECT_EQ(poly3d_eval(xy.p, 2, 3, 4), 6);
    Poly3d sphere(init_poly3d_expr("x^2 + y^2 + z^2 - 1", 2));
    EXPECT_EQ(poly3d_eval(sphere.p, 1, 2, 3), 13);
    EXPECT_EQ(init_poly3d_expr("x^3", 2), nullptr);
    EXPECT_EQ(init_poly3d_expr("x^-1", 2), nullptr);
    EXPECT_EQ(init_poly3d_expr("x + @", 2), nullptr); // not a term: once an endless loop
    Poly3d empty(init_poly3d_expr("", 3));
    EXPECT_EQ(poly3d_degree(empty.p), 0);
}

TEST(Poly3d, MulAddAndMessages)
{
    Poly3d a(init_poly3d_expr("x + 2*z", 1));
    Poly3d b(init_poly3d_expr("y - 1", 1));
    // The caller supplies the output, whose degree must equal the sum of the factors' degrees, 1 +
    // 1 = 2.
    Poly3d c(poly3d_new(2));
    poly3d_mul(a.p, b.p, c.p);
    for (double x : {-1.0, 2.0})
        EXPECT_DOUBLE_EQ(poly3d_eval(c.p, x, 3, 0.5), (x + 1) * 2);
    // The sum replaces the first argument. At x = 2 the product 6 gains a's value 2 + 2 * 0.5 = 3.
    poly3d_add(c.p, a.p);
    EXPECT_DOUBLE_EQ(poly3d_eval(c.p, 2, 3, 0.5), 6 + 3);

    // A constant factor keeps the degrees consistent, 1 + 0 = 1, so the shared buffer is the one
    // thing left to object to.
    Poly3d k(init_poly3d_expr("5", 0));
    testing::internal::CaptureStderr();
    poly3d_mul(a.p, k.p, a.p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "poly3d_mul(): output buffer cannot be the same as either input\n");
    testing::internal::CaptureStderr();
    // Here the degrees and the shared buffer are both wrong, and the degree message is expected:
    // degrees are checked first.
    poly3d_mul(a.p, b.p, a.p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "poly3d_mul(): deg(a)+deg(b) != deg(c)\n");
    // The refused products have left a as x + 2z, which is 3 at (1, 0, 1).
    EXPECT_DOUBLE_EQ(poly3d_eval(a.p, 1, 0, 1), 3);
    testing::internal::CaptureStderr();
    poly3d_add(a.p, c.p);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "poly3d_add(): degree of q is greater than degree of p\n");
}

TEST(Poly3d, ComposeAffineAndRestrictToLine)
{
    Poly3d x(init_poly3d_expr("x", 1));
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double shift[3] = {1, 0, 0};
    Poly3d moved(poly3d_compose_affine(x.p, identity, shift));
    // The composed polynomial is x + 1: the argument is moved before p is evaluated, not the graph
    // of p.
    EXPECT_DOUBLE_EQ(poly3d_eval(moved.p, 2, 7, 9), 3);

    // A general frame: q(X) = p(X m + t) everywhere.
    Poly3d p(init_poly3d_expr("x^2*y - 3*y*z + z^3 + 2", 3));
    const double m[9] = {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1};
    const double t[3] = {1, -2, 0.5};
    Poly3d q(poly3d_compose_affine(p.p, m, t));
    for (double u : {-1.0, 0.3})
        for (double v : {0.5, 2.0})
        {
            const double w = 1.5;
            // The point is a row vector times m, so X uses the first column m[0], m[3], m[6].
            const double X = u * m[0] + v * m[3] + w * m[6] + t[0];
            const double Y = u * m[1] + v * m[4] + w * m[7] + t[1];
            const double Z = u * m[2] + v * m[5] + w * m[8] + t[2];
            EXPECT_NEAR(poly3d_eval(q.p, u, v, w), poly3d_eval(p.p, X, Y, Z), 1e-12);
        }

    Poly3d circle(init_poly3d_expr("x^2 + y^2 - 1", 2));
    const double o[3] = {0, 0, 0}, d[3] = {1, 0, 0};
    double* g = poly3d_restrict_to_line(circle.p, o, d);
    // A polynomial of degree 2 on a line has three coefficients, highest power first; x = s, y = 0
    // turns x^2 + y^2 - 1 into s^2 - 1.
    ASSERT_EQ(shvec_size(g), 3u);
    EXPECT_EQ(g[0], 1);
    EXPECT_EQ(g[1], 0);
    EXPECT_EQ(g[2], -1);
    shvec_free(g);
    const double o2[3] = {1, 2, 3}, d2[3] = {-1, 0.5, 2};
    g = poly3d_restrict_to_line(p.p, o2, d2);
    for (double s : {-1.0, 0.5, 2.0})
        EXPECT_NEAR(g[0] * s * s * s + g[1] * s * s + g[2] * s + g[3],
                    poly3d_eval(p.p, 1 - s, 2 + 0.5 * s, 3 + 2 * s), 1e-12);
    shvec_free(g);
}

TEST(PolyExprParse, CoefficientsAndPowers)
{
    const char* end = nullptr;
    // Spaces are allowed between the sign and the number, and those after it are skipped, so end
    // points at the variable.
    EXPECT_EQ(poly_expr_parse_coeff("  - 2.5e1 x", &end), -25);
    EXPECT_STREQ(end, "x");
    EXPECT_EQ(poly_expr_parse_coeff("+ y", &end), 1);
    // INFINITY signals that neither a number nor a variable follows; a sign before a variable
    // alone, as in the check above, means 1.
    EXPECT_EQ(poly_expr_parse_coeff("  -  ", &end), INFINITY);
    EXPECT_EQ(poly_expr_parse_coeff("", &end), INFINITY);
    int var = -1;
    EXPECT_EQ(poly_expr_parse_power(" z ^ 3 * x", &var, &end), 3);
    // Variables are numbered x = 0, y = 1, z = 2.
    EXPECT_EQ(var, 2);
    EXPECT_STREQ(end, "* x");
    EXPECT_EQ(poly_expr_parse_power("y", &var, &end), 1);
    EXPECT_EQ(var, 1);
    // A power of 0 tells the caller that no variable stands here, as the next character is a sign.
    EXPECT_EQ(poly_expr_parse_power(" + x", &var, &end), 0);
    // An explicit exponent 0 reads as no factor: the rest of the text is then
    // no term at all, and the parse ends in the term limit.
    testing::internal::CaptureStderr();
    EXPECT_EQ(init_poly2d_expr("2*x^0*y"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too many coeffs"), std::string::npos);
}
