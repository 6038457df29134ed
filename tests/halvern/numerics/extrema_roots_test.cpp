// Roots isolated between the extrema of the polynomial, and Descartes' bound
// on the roots in an interval, which tells the root finders when to look
// there.
#include "numerics/poly_extrema_roots.h"
#include "numerics/poly_verify.h"
#include "support/poly_from_roots.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
struct isolated
{
    std::vector<double> roots;
    std::vector<std::array<double, 2>> spans;
};

isolated between_extrema(const std::vector<double>& c, double lo, double hi)
{
    const int n = int(c.size()) - 1;
    isolated out{std::vector<double>(n), std::vector<std::array<double, 2>>(n)};
    const int count = poly_roots_between_extrema(c.data(), n, lo, hi, out.roots.data(),
                                                 reinterpret_cast<double(*)[2]>(out.spans.data()));
    EXPECT_GE(count, 0);
    out.roots.resize(std::max(count, 0));
    out.spans.resize(std::max(count, 0));
    return out;
}

TEST(ExtremaRoots, FindsEveryDistinctRootOnce)
{
    struct extrema_case
    {
        const char* name;
        std::vector<double> roots; // of the polynomial, each factor once
        double lo, hi;
        std::vector<double> expected; // distinct roots in [lo, hi], ascending
        double tolerance;             // relative
    };
    const std::vector<extrema_case> table = {
        {"three simple roots", {0.3, 1.7, 3.1}, 0, 4, {0.3, 1.7, 3.1}, 1e-15},
        {"roots outside are left out", {-2, 0.25, 5}, 0, 1, {0.25}, 1e-15},
        {"a pair 1e-4 apart", {1, 1.0001, 3}, 0, 4, {1, 1.0001, 3}, 1e-11},
        {"a double root once", {1, 1, 3}, 0, 4, {1, 3}, 1e-7},
        {"a triple root once", {-1, 2, 2, 2}, -4, 4, {-1, 2}, 1e-4},
        {"roots spread from 1e-8 to 1e8",
         {1e-8, -3e-4, 2, 7e3, -1e8},
         -INFINITY,
         INFINITY,
         {-1e8, -3e-4, 1e-8, 2, 7e3},
         1e-12},
        {"roots on the ends", {0, 1, 2}, 0, 1, {0, 1}, 1e-15},
    };
    for (const extrema_case& t : table)
    {
        const isolated got = between_extrema(from_roots(t.roots), t.lo, t.hi);
        ASSERT_EQ(got.roots.size(), t.expected.size()) << t.name << ": " << testing::PrintToString(got.roots);
        for (size_t i = 0; i < t.expected.size(); ++i)
        {
            EXPECT_NEAR(got.roots[i], t.expected[i],
                        t.tolerance * std::fmax(std::fabs(t.expected[i]), 1e-300))
                << t.name;
            // Each root's span holds it and no other.
            EXPECT_LE(got.spans[i][0], got.roots[i]) << t.name;
            EXPECT_GE(got.spans[i][1], got.roots[i]) << t.name;
            if (i > 0)
            {
                EXPECT_LE(got.spans[i - 1][1], got.roots[i]) << t.name;
            }
        }
    }
    // No real root, and no room for one.
    EXPECT_TRUE(between_extrema({1, 0, 1}, -INFINITY, INFINITY).roots.empty());
    EXPECT_TRUE(between_extrema(from_roots({5, 6}), 0, 1).roots.empty());
}

TEST(ExtremaRoots, DescartesBoundCountsRootsInTheOpenInterval)
{
    struct bound_case
    {
        const char* name;
        std::vector<double> coeffs;
        double lo, hi;
        int bound;
    };
    const std::vector<bound_case> table = {
        // With every root real the bound is the count.
        {"three of four roots inside", from_roots({0.1, 0.5, 0.9, 4}), 0, 1, 3},
        {"none inside", from_roots({-1, 2, 3}), 0, 1, 0},
        {"a double root twice", from_roots({0.5, 0.5, 2}), 0, 1, 2},
        {"the whole line", from_roots({-1e6, -1, 1e-6, 1e3}), -INFINITY, INFINITY, 4},
        // A complex pair near the interval counts, one far from it does not.
        {"x^2 + 1 on (-2, 2)", {1, 0, 1}, -2, 2, 2},
        {"x^2 + 1 on (3, 4)", {1, 0, 1}, 3, 4, 0},
    };
    for (const bound_case& t : table)
        EXPECT_EQ(poly_descartes_bound(t.coeffs.data(), int(t.coeffs.size()) - 1, t.lo, t.hi), t.bound)
            << t.name;
}

TEST(ExtremaRoots, ComplexPairsProvenByTheirCandidates)
{
    // (x^2 + 1)(x^2 - 2x + 1.01)(x - 3), and (x - 1)^2 (x - 1 - 1e-9) (x - 3),
    // whose eigen-solve may give 1 +- small i for the close real pair.
    const std::vector<double> pairs = {1, -5, 8.01, -8.03, 7.01, -3.03};
    const std::vector<double> real = from_roots({1, 1, 1 + 1e-9, 3});
    struct pair_case
    {
        const char* name;
        const std::vector<double>& coeffs;
        std::vector<double> re, im;
        int pairs;
    };
    const std::vector<pair_case> table = {
        {"both pairs", pairs, {0, 0, 1, 1, 3}, {1, -1, 0.1, -0.1, 0}, 2},
        {"a candidate given twice proves one pair", pairs, {0, 0}, {1, 1}, 1},
        {"candidates far from any root prove nothing", pairs, {5, -4}, {1, 0.5}, 0},
        // Every root is real: no disc around a complex candidate may stay
        // off the real line, however near the candidate is.
        {"a close real pair seen as complex", real, {1, 1, 1}, {1e-10, 1e-6, 1e-3}, 0},
    };
    for (const pair_case& t : table)
        EXPECT_EQ(poly_certain_complex_pairs(t.coeffs.data(), int(t.coeffs.size()) - 1, t.re.data(),
                                             t.im.data(), int(t.re.size())),
                  t.pairs)
            << t.name;
}
} // namespace
