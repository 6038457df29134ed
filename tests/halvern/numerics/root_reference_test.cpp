// Both root finders against reference roots of the very polynomials they
// are given (the coefficients as doubles), computed outside this test with
// mpmath at 80 digits.  A root counts as found when it lies within what
// polishing in double can reach (see tolerance()).  Nothing may be found
// that is not a root.
#include "numerics/poly_realfast.h"
#include "numerics/poly_roots.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct root_case
{
    const char* name;
    std::vector<double> coeffs; // highest power first
    std::vector<double> roots;  // every real root, ascending
    bool fast;                  // the interval solver on [lo, hi], else the companion solver
    double lo, hi;
    bool all_required;          // false: a known hard case, where roots may be missing
};

// Condition number of root r of the polynomial with all real roots `all`:
// sum |c_k| |r|^(n-k) over |r p'(r)|, p'(r) from the roots.
double condition(const root_case& c, size_t i)
{
    const double r = c.roots[i];
    const size_t n = c.coeffs.size() - 1;
    double terms = 0;
    for (size_t k = 0; k <= n; ++k)
        terms += std::fabs(c.coeffs[k]) * std::pow(std::fabs(r), double(n - k));
    double derivative = std::fabs(c.coeffs[0]);
    for (size_t j = 0; j < c.roots.size(); ++j)
        if (j != i)
            derivative *= std::fabs(r - c.roots[j]);
    return terms / (derivative * std::max(std::fabs(r), 1e-300));
}

// What polishing can reach: four times the condition number times the
// rounding unit, or the Newton tolerance of the polishing, 2^-52 relative
// to the half-gaps to the neighbouring roots (0.001 at the ends).
double tolerance(const root_case& c, size_t i)
{
    const double eps = std::numeric_limits<double>::epsilon() / 2;
    const double below = i > 0 ? (c.roots[i] - c.roots[i - 1]) / 2 : 0.001;
    const double above = i + 1 < c.roots.size() ? (c.roots[i + 1] - c.roots[i]) / 2 : 0.001;
    const double newton = std::max((below + above) / 2, 1.0) * 2 * eps;
    return std::max(4 * condition(c, i) * eps * std::max(std::fabs(c.roots[i]), 1.0), newton) +
           4 * eps * std::fabs(c.roots[i]);
}

std::vector<double> solve(const root_case& c, int* status)
{
    const int deg = int(c.coeffs.size()) - 1;
    std::vector<double> out;
    if (c.fast)
    {
        double* r = solve_poly_realfast(c.coeffs.data(), deg, c.lo, c.hi);
        *status = r ? 0 : -1;
        out.assign(r, r + shvec_size(r));
        shvec_free(r);
        return out;
    }
    int count = 0;
    double* r = solve_poly(c.coeffs.data(), deg, &count, 1);
    *status = count < 0 ? -1 : 0;
    if (r)
        out.assign(r, r + count);
    lib_free(r);
    return out;
}

const std::vector<double> wilkinson = {1.0,
                                       -210.0,
                                       20615.0,
                                       -1256850.0,
                                       53327946.0,
                                       -1672280820.0,
                                       40171771630.0,
                                       -756111184500.0,
                                       11310276995381.0,
                                       -135585182899530.0,
                                       1307535010540395.0,
                                       -1.014229986551145e+16,
                                       6.30308120992949e+16,
                                       -3.1133364316139066e+17,
                                       1.2066478037803732e+18,
                                       -3.599979517947607e+18,
                                       8.037811822645051e+18,
                                       -1.2870931245150988e+19,
                                       1.3803759753640704e+19,
                                       -8.7529480367616e+18,
                                       2.43290200817664e+18};

const std::vector<double> wilkinson_roots = {
    1.0000000000000013153, 2.0000000000009596441, 2.9999999998663995513, 4.0000000049594406637,
    4.999999914734142887,  6.0000008457166073494, 6.9999945554484521352, 8.0000244325689385879,
    8.9999200118683480098, 10.000196964905368815, 10.999628430240643604, 12.000543743635911642,
    12.999380734557897358, 14.000547988673800471, 14.999626582170548325, 16.000192083038473181,
    16.99992773461773181,  18.000018751706041493, 18.999996997743891376, 20.000000223546401779};

const std::vector<double> large_1e5 = {1.0, -600000.0, 110000000000.0, -6000000000000000.0};

TEST(RootReference, FoundWithinTheirConditionOrNotAtAll)
{
    const std::vector<root_case> table = {
        {"roots 1e5, 2e5, 3e5", large_1e5, {100000.0, 200000.0, 300000.0}, false, 0, 0, true},
        {"roots 1e8, 2e8, 3e8",
         {1.0, -600000000.0, 1.1e+17, -6e+24},
         {99999999.999999994967, 200000000.00000001007, 299999999.99999999497},
         false,
         0,
         0,
         true},
        {"Wilkinson's degree 20", wilkinson, wilkinson_roots, false, 0, 0, true},
        {"roots 1e-3, 1, 1e3, 1e6",
         {1.0, -1001001.001, 1001002001.001, -1001001001.0, 1000000.0},
         {0.001, 0.99999999999999995322, 999.99999999999999923, 1000000.0000000000475},
         false,
         0,
         0,
         true},
        {"roots 0.3, 0.3001, 0.7",
         {1.0, -1.3001, 0.5101, -0.063021},
         {0.29999999999993338662, 0.30010000000006657459, 0.70000000000000007218},
         false,
         0,
         0,
         true},
        {"fast: roots 0.3, 0.3001, 0.7 on [0, 1]",
         {1.0, -1.3001, 0.5101, -0.063021},
         {0.29999999999993338662, 0.30010000000006657459, 0.70000000000000007218},
         true,
         0,
         1,
         true},
        {"fast: roots 0.3, 0.30001, 0.7 on [0, 1]",
         {1.0, -1.30001, 0.51001, -0.0630021},
         {0.30000000000655032014, 0.30000999999344925964, 0.70000000000000053014},
         true,
         0,
         1,
         true},
        // The Sturm chain's remainders are compared with an absolute cut on
        // coefficients of this size: roots this large are not isolated.
        {"fast: roots 1e5, 2e5, 3e5 on [0, 4e5]", large_1e5, {100000.0, 200000.0, 300000.0}, true, 0, 4e5, false},
        {"fast: Wilkinson's degree 20 on [0.5, 20.5]", wilkinson, wilkinson_roots, true, 0.5, 20.5, false},
    };
    testing::internal::CaptureStderr();
    for (const root_case& c : table)
    {
        int status = 0;
        const std::vector<double> found = solve(c, &status);
        ASSERT_EQ(status, 0) << c.name;
        // Every root found is one of the polynomial's.
        for (const double f : found)
        {
            bool real_root = false;
            for (size_t i = 0; i < c.roots.size(); ++i)
                real_root = real_root || std::fabs(f - c.roots[i]) <= tolerance(c, i);
            EXPECT_TRUE(real_root) << c.name << ": " << f << " is not a root";
        }
        if (!c.all_required)
            continue;
        EXPECT_EQ(found.size(), c.roots.size()) << c.name;
        for (size_t i = 0; i < c.roots.size(); ++i)
        {
            double nearest = INFINITY;
            for (const double f : found)
                nearest = std::fmin(nearest, std::fabs(f - c.roots[i]));
            EXPECT_LE(nearest, tolerance(c, i)) << c.name << ": root " << c.roots[i];
        }
    }
    testing::internal::GetCapturedStderr();
}

TEST(RootReference, CoefficientsThatAreNotFiniteAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> table = {
        {nan, 1, -3, 2}, {1, -3, 2, nan}, {inf, 1, -3, 2}, {1, -inf, 2}, {1, 2, -3, 1, nan}};
    testing::internal::CaptureStderr();
    for (const auto& c : table)
    {
        int count = 0;
        double* r = solve_poly(c.data(), int(c.size()) - 1, &count, 1);
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(count, -1);
        EXPECT_EQ(solve_poly_realfast(c.data(), int(c.size()) - 1, -10, 10), nullptr);
    }
    testing::internal::GetCapturedStderr();
}

TEST(RootReference, NegligibleLeadingTermsStillGo)
{
    // 1e-20 x^5 + 0 x^4 + (x - 1)(x - 2)(x - 3): the far roots the tiny term
    // brings are not asked for.
    const double c[6] = {1e-20, 0, 1, -6, 11, -6};
    int count = 0;
    double* r = solve_poly(c, 5, &count, 1);
    ASSERT_EQ(count, 3);
    EXPECT_NEAR(r[0], 1, 1e-14);
    EXPECT_NEAR(r[2], 3, 1e-14);
    lib_free(r);
}
} // namespace

namespace
{
// The companion solver with an allocator that fails at each allocation in
// turn: the roots come out exact as without failures, or count -1; nothing
// leaks.  The interval solver only has to stay safe and leak-free.
TEST(RootReference, FailingAllocationsGiveExactRootsOrFailure)
{
    const std::vector<double> c = {1.0, -1.3001, 0.5101, -0.063021};
    const std::vector<double> repeated = {1, -5, 9, -7, 2}; // (x - 1)^3 (x - 2)
    for (const auto* poly : {&c, &repeated, &wilkinson})
    {
        const int deg = int(poly->size()) - 1;
        int reference_count = 0;
        double* reference = solve_poly(poly->data(), deg, &reference_count, 1);
        ASSERT_GT(reference_count, 0);
        CountingAllocator counting;
        bool finished = false;
        for (int allowed = 0; !finished && allowed < 5000; ++allowed)
        {
            counting.fail_after(allowed);
            int count = 0;
            double* r = solve_poly(poly->data(), deg, &count, 1);
            double* fast = solve_poly_realfast(poly->data(), deg, 0, 21);
            finished = CountingAllocator::counts().fail_after > 0;
            counting.fail_after(-1);
            if (count >= 0)
            {
                ASSERT_EQ(count, reference_count) << allowed;
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(r[i], reference[i]) << allowed;
            }
            else
                EXPECT_EQ(r, nullptr);
            lib_free(r);
            shvec_free(fast);
            ASSERT_EQ(CountingAllocator::counts().live, 0) << allowed;
        }
        EXPECT_TRUE(finished);
        lib_free(reference);
    }
}
} // namespace
