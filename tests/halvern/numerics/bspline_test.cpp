#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "runtime/alloc.h"
#include "numerics/bspline_basis.h"
#include "numerics/bspline_curve.h"
#include "runtime/hvec.h"
#include "numerics/poly.h"
#include "numerics/ubspline.h"

namespace
{

// Independent oracle: the Cox-de Boor recursion at one parameter.
double cox_de_boor(const std::vector<double>& t, int i, int d, double x)
{
    if (d == 0)
        return t[i] <= x && x < t[i + 1] ? 1.0 : 0.0;
    double v = 0;
    if (t[i + d] > t[i])
        v += (x - t[i]) / (t[i + d] - t[i]) * cox_de_boor(t, i, d - 1, x);
    if (t[i + d + 1] > t[i + 1])
        v += (t[i + d + 1] - x) / (t[i + d + 1] - t[i + 1]) * cox_de_boor(t, i + 1, d - 1, x);
    return v;
}

struct Curve
{
    std::vector<double> knots;
    std::vector<std::array<double, 4>> ctrl;
    iges_bspline_curve rec{};
    bspline_curve_eval eval{};

    Curve(int degree, std::vector<double> t, std::vector<std::array<double, 4>> p, int closed = 0,
          int periodic = 0)
        : knots(std::move(t)), ctrl(std::move(p))
    {
        rec.K = static_cast<int>(ctrl.size()) - 1;
        rec.M = degree;
        rec.PROP2 = closed;
        rec.PROP4 = periodic;
        rec.knots = knots.data();
        rec.ctrl = reinterpret_cast<double(*)[4]>(ctrl.data());
        eval.curve = &rec;
        eval.basis = nubs_basis_all(degree, knots.data(), static_cast<int>(knots.size()), nubs_basis_shifted);
    }
    ~Curve() { free_2d(reinterpret_cast<void**>(eval.basis)); }

    std::array<double, 3> oracle(double x) const
    {
        double a[3] = {}, w = 0;
        for (size_t i = 0; i < ctrl.size(); ++i)
        {
            const double n = cox_de_boor(knots, static_cast<int>(i), rec.M, x) * ctrl[i][3];
            for (int c = 0; c < 3; ++c)
                a[c] += n * ctrl[i][c];
            w += n;
        }
        return {a[0] / w, a[1] / w, a[2] / w};
    }
};

} // namespace

TEST(KnotFindSpan, RepeatedEndKnots)
{
    const double t[] = {0, 0, 0, 1, 2, 2, 2};
    const struct
    {
        double x;
        int span;
    } cases[] = {{0, 2}, {1, 3}, {2, 3}, {5, 3}, {-1, 2}, {0.5, 2}, {1.5, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(knot_find_span(t, 7, c.x), c.span) << c.x;
}

TEST(NubsBasisAll, ClampedQuadraticGivesBernsteinRows)
{
    const double t[] = {0, 0, 0, 1, 1, 1};
    double** b = nubs_basis_all(2, t, 6, nubs_basis_shifted);
    ASSERT_NE(b, nullptr);
    const double bernstein[3][3] = {{1, -2, 1}, {-2, 2, 0}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(b[2 + 2 * i][c], bernstein[i][c], 1e-15) << i << " " << c;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FALSE(std::isnan(b[r][c]));
    free_2d(reinterpret_cast<void**>(b));

    // In the local mode the polynomials run over [0, 1] of a longer span.
    const double long_span[] = {0, 0, 0, 4, 4, 4};
    b = nubs_basis_all(2, long_span, 6, nubs_basis_local);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(b[2 + 2 * i][c], bernstein[i][c], 1e-15);
    free_2d(reinterpret_cast<void**>(b));
}

TEST(NubsBasisAll, MatchesCoxDeBoorInEveryMode)
{
    const std::vector<double> t = {0, 0.5, 0.5, 1.25, 2, 3, 3, 3.5, 5, 6};
    const int d = 3;
    for (int mode : {nubs_basis_global, nubs_basis_local, nubs_basis_shifted})
    {
        double** b = nubs_basis_all(d, t.data(), static_cast<int>(t.size()), mode);
        for (double x = 0.01; x < 6; x += 0.173)
        {
            const int s = knot_find_span(t.data(), static_cast<int>(t.size()), x);
            for (int i = std::max(0, s - d); i <= std::min(s, static_cast<int>(t.size()) - d - 2); ++i)
            {
                const double arg = mode == nubs_basis_global  ? x
                                   : mode == nubs_basis_local ? (x - t[s]) / (t[s + 1] - t[s])
                                                              : x - t[i];
                EXPECT_NEAR(poly_eval(b[s + i * d], d, arg), cox_de_boor(t, i, d, x), 1e-12)
                    << "mode " << mode << " x " << x << " i " << i;
            }
        }
        free_2d(reinterpret_cast<void**>(b));
    }
}

// A stale out-of-memory error number from an unrelated call must not make
// the construction fail.
TEST(NubsBasisAll, TooFewKnotsAndStaleErrno)
{
    const double t[] = {0, 1, 2};
    testing::internal::CaptureStderr();
    EXPECT_EQ(nubs_basis_all(2, t, 3, nubs_basis_shifted), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "nubs_basis_all(): need at least d+2 knots\n");
    errno = ENOMEM;
    double** b = nubs_basis_all(1, t, 3, nubs_basis_shifted);
    EXPECT_NE(b, nullptr);
    free_2d(reinterpret_cast<void**>(b));
}

TEST(EvalBsplineCurveDerivs, MatchesOracleAndFiniteDifferences)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pick(-2, 2), weight(0.5, 2);
    std::vector<std::array<double, 4>> p(7);
    for (auto& q : p)
        q = {pick(rng), pick(rng), pick(rng), weight(rng)};
    Curve c(4, {0, 0, 0, 0, 0, 0.7, 1.5, 3, 3, 3, 3, 3}, p);
    for (double x = 0.05; x < 3; x += 0.31)
    {
        double pt[3];
        eval_bspline_curve_derivs(&c.eval, 0, pt, x);
        const auto ref = c.oracle(x);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pt[k], ref[k], 1e-12);
        // Each derivative against a central difference of the one below.
        const double h = 1e-5;
        double lo[12], hi[12], d[12];
        eval_bspline_curve_derivs(&c.eval, 4, d, x);
        eval_bspline_curve_derivs(&c.eval, 0, lo, x - h);
        eval_bspline_curve_derivs(&c.eval, 0, hi, x + h);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(d[k], (hi[k] - lo[k]) / (2 * h), 1e-6 * (1 + std::fabs(d[k])));
        eval_bspline_curve_derivs(&c.eval, 3, lo, x - h);
        eval_bspline_curve_derivs(&c.eval, 3, hi, x + h);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(d[k + 3], (hi[k] - lo[k]) / (2 * h), 1e-5 * (1 + std::fabs(d[k + 3])));
    }
}

TEST(EvalBsplineCurveDerivs, OutputAndOrderChecks)
{
    Curve c(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}});
    double out[6] = {9, 9, 9, 9, 9, 9};
    eval_bspline_curve_derivs(&c.eval, 1, out, 0.5);
    EXPECT_NEAR(out[0], 2, 1e-15); // derivative, not the point (1, 1, 0)
    EXPECT_NEAR(out[1], 0, 1e-15);
    EXPECT_EQ(out[3], 9);
    testing::internal::CaptureStderr();
    eval_bspline_curve_derivs(&c.eval, 5, out, 0.5);
    eval_bspline_curve_derivs(&c.eval, -1, out, 0.5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "eval_bspline_curve_derivs(): invalid derivative order\n"
              "eval_bspline_curve_derivs(): invalid derivative order\n");
    EXPECT_EQ(out[3], 9);
}

TEST(EvalBsplineCurveDerivs, ClosedCurvesWrapOnlyWhenPeriodic)
{
    const std::vector<double> t = {-2, -1, 0, 1, 2, 3, 4, 5, 6};
    const std::vector<std::array<double, 4>> p = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1},
                                                  {0, 1, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}};
    Curve periodic(2, t, p, 1, 1);
    Curve closed(2, t, p, 1, 0);
    double at_end[3], at_start[3];
    eval_bspline_curve_derivs(&periodic.eval, 0, at_end, 4); // t(K+1) = 4 wraps to t(M) = 0
    eval_bspline_curve_derivs(&periodic.eval, 0, at_start, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(at_end[k], at_start[k], 1e-15);
    eval_bspline_curve_derivs(&closed.eval, 0, at_end, 4);
    const auto last = closed.oracle(4 - 1e-12);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(at_end[k], last[k], 1e-9);
}

TEST(KnotNonemptySpans, Table)
{
    const double t[] = {0, 0, 0, 1, 1, 1};
    int32_t* s = knot_nonempty_spans(t, 6, 2);
    ASSERT_EQ(shvec_size(s), 1u);
    EXPECT_EQ(s[0], 2);
    shvec_free(s);
    const double u[] = {0, 0, 1, 2, 2, 3, 3};
    s = knot_nonempty_spans(u, 7, 1);
    ASSERT_EQ(shvec_size(s), 3u);
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 2);
    EXPECT_EQ(s[2], 4);
    shvec_free(s);
    EXPECT_EQ(knot_nonempty_spans(t, 6, 3), nullptr);
    const double flat[] = {1, 1, 1, 1};
    EXPECT_EQ(knot_nonempty_spans(flat, 4, 1), nullptr);
}

TEST(IgesBsplineCurveCopy, DeepCopy)
{
    Curve c(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}});
    c.rec.extra[1] = 7;
    iges_bspline_curve* copy = iges_bspline_curve_copy(&c.rec);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->knots, c.rec.knots);
    EXPECT_NE(copy->ctrl, c.rec.ctrl);
    EXPECT_EQ(copy->knots[3], 1);
    EXPECT_EQ(copy->ctrl[1][1], 2);
    EXPECT_EQ(copy->extra[1], 7);
    iges_bspline_curve_free(copy);
    EXPECT_EQ(iges_bspline_curve_copy(nullptr), nullptr);
}

TEST(UbsplineBasis, ValuesAndDerivatives)
{
    EXPECT_NEAR(ubspline_basis(2, 2), 2.0 / 3, 1e-15);
    EXPECT_NEAR(ubspline_basis(1, 0.5), 0.125, 1e-15);
    EXPECT_NEAR(ubspline_basis(1, 1.5), 0.75, 1e-15);
    EXPECT_NEAR(ubspline_basis(4, 0.5), std::pow(0.5, 5) / 120, 1e-18);
    EXPECT_NEAR(ubspline_basis_d4(3, 0), 1, 1e-12);
    EXPECT_NEAR(ubspline_basis_d4(3, 1.5), -4, 1e-12);
    EXPECT_NEAR(ubspline_basis_d4(3, 2.5), 6, 1e-12);
    EXPECT_NEAR(ubspline_basis_d3(2, 3.5), -1, 1e-12);
    for (double t : {0.0, 0.5, 1.5, 2.9})
        EXPECT_EQ(ubspline_basis_d3(1, t), 0);
    EXPECT_EQ(ubspline_basis(2, -0.1), 0);
    EXPECT_EQ(ubspline_basis(2, 4.1), 0);
    EXPECT_EQ(ubspline_basis(5, 1), 0);
    // Partition of unity, and derivatives against central differences.
    for (int k = 1; k <= 4; ++k)
        for (double t = 0.05; t < 1; t += 0.1)
        {
            double sum = 0;
            for (int j = 0; j <= k + 1; ++j)
                sum += ubspline_basis(k, t + j);
            EXPECT_NEAR(sum, 1, 1e-14);
            const double h = 1e-6, x = t + 1;
            EXPECT_NEAR(ubspline_basis_d1(k, x),
                        (ubspline_basis(k, x + h) - ubspline_basis(k, x - h)) / (2 * h), 1e-8);
            EXPECT_NEAR(ubspline_basis_d2(k, x),
                        (ubspline_basis_d1(k, x + h) - ubspline_basis_d1(k, x - h)) / (2 * h), 1e-8);
        }
}
