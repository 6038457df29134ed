// Both root finders never return a value that is not a root and never lose
// one silently: the hard cases that used to come back wrong, and a seeded
// set of 1,000 polynomials of degree 2 to 25 whose roots spread over
// 1e-8 to 1e8, with double roots and clusters.  Every returned value must
// pass a residual test computed here in extended precision; every root of
// the polynomial that is missing must be reported through `lost`.  Recall
// and accuracy of both solvers and of a plain companion-matrix eigen-solve
// (LAPACK dhseqr) are printed for comparison.
#include "numerics/lapack.h"
#include "numerics/poly.h"
#include "numerics/poly_realfast.h"
#include "numerics/poly_roots.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
struct root_set
{
    std::vector<double> simple;   // roots that must be found or reported
    std::vector<double> repeated; // double roots: rounding the coefficients may turn them complex
};

// Coefficients of prod (x - r) formed in extended precision, then rounded.
std::vector<double> coefficients(const root_set& roots)
{
    std::vector<long double> c = {1.0L};
    auto times = [&](double r)
    {
        c.push_back(0.0L);
        for (size_t i = c.size() - 1; i > 0; --i)
            c[i] -= static_cast<long double>(r) * c[i - 1];
    };
    for (const double r : roots.simple)
        times(r);
    for (const double r : roots.repeated)
    {
        times(r);
        times(r);
    }
    return std::vector<double>(c.begin(), c.end());
}

// The test's own residual check: |p(x)| within 64 (n + 1) ulps of the terms
// that cancel at x, in extended precision.
bool is_root(const std::vector<double>& c, double x)
{
    long double value = 0, size = 0;
    for (const double ci : c)
    {
        value = value * x + ci;
        size = size * std::fabs(static_cast<long double>(x)) + std::fabs(static_cast<long double>(ci));
    }
    return std::isfinite(x) && std::fabs(value) <= 64.0L * c.size() * 2.220446049250313e-16L * size;
}

struct outcome
{
    std::vector<double> roots;
    int lost = 0;
    bool failed = false;
};

outcome companion(const std::vector<double>& c)
{
    outcome o;
    int count = 0;
    double* r = solve_poly(c.data(), int(c.size()) - 1, &count, 1, &o.lost);
    o.failed = count < 0;
    if (r)
        o.roots.assign(r, r + std::max(count, 0));
    lib_free(r);
    return o;
}

outcome interval(const std::vector<double>& c, double lo, double hi)
{
    outcome o;
    double* r = solve_poly_realfast(c.data(), int(c.size()) - 1, lo, hi, &o.lost);
    o.failed = r == nullptr;
    if (r)
        o.roots.assign(r, r + shvec_size(r));
    shvec_free(r);
    return o;
}

// Real parts of the eigenvalues of the companion matrix whose imaginary
// part is negligible: the plain eigen-solve, for comparison, with or
// without balancing.
std::vector<double> lapack_roots(const std::vector<double>& c, bool balance = false)
{
    int n = int(c.size()) - 1;
    std::vector<double> h(size_t(n) * n, 0.0), wr(n), wi(n), work(11 * size_t(n));
    for (int j = 0; j < n; ++j)
        h[size_t(j) * n] = -c[j + 1] / c[0];
    for (int k = 0; k + 1 < n; ++k)
        h[size_t(k + 1) + size_t(k) * n] = 1.0;
    int ilo = 1, ihi = n, info = 0;
    const int lwork = 11 * n;
    if (balance)
        dgebal_("S", &n, h.data(), &n, &ilo, &ihi, work.data(), &info, 1);
    ilo = 1;
    dhseqr_("E", "N", &n, &ilo, &ihi, h.data(), &n, wr.data(), wi.data(), nullptr, &n, work.data(), &lwork,
            &info, 1, 1);
    std::vector<double> out;
    for (int i = std::max(info, 0); i < n; ++i)
        if (std::fabs(wi[i]) <= 1e-8 * std::fabs(wr[i]))
            out.push_back(wr[i]);
    return out;
}

// Relative distance from r to the nearest value found, or infinity.
double miss(const std::vector<double>& found, double r)
{
    double best = INFINITY;
    for (const double f : found)
        best = std::min(best, std::fabs(f - r) / std::fabs(r));
    return best;
}

struct tally
{
    const char* name;
    int expected = 0, found = 0, reported = 0, wrong = 0, silent = 0;
    double worst = 0; // worst relative error of a root found
    void print() const
    {
        printf("%-22s recall %5d/%5d (%.4f)  worst error %.2e  not roots %d  lost and reported %d  lost "
               "silently %d\n",
               name, found, expected, double(found) / expected, worst, wrong, reported, silent);
    }
};

// How far rounding the coefficients to doubles may move root r of c: 64
// ulps times its condition number sum |c_i| |r|^(n-i) / |r p'(r)|, p'(r)
// from the other roots; at least 1e-6 relative.
double reach(const std::vector<double>& c, const root_set& roots, double r)
{
    long double terms = 0, slope = 1;
    for (const double ci : c)
        terms = terms * std::fabs(r) + std::fabs(ci);
    for (const double o : roots.simple)
        if (o != r)
            slope *= std::fabs(static_cast<long double>(r) - o);
    for (const double o : roots.repeated)
        slope *= (static_cast<long double>(r) - o) * (static_cast<long double>(r) - o);
    const long double condition = terms / (slope * std::fabs(r));
    return std::max(1e-6, double(64 * 2.220446049250313e-16L * condition));
}

// Counts the simple roots in [lo, hi] found within their reach, and
// fails on a value that is not a root or on a loss that was not reported.
void score(tally& t, const std::vector<double>& c, const root_set& roots, const outcome& o, double lo,
           double hi, bool checked, const char* what)
{
    int missing = 0;
    for (const double r : roots.simple)
    {
        if (r < lo || r > hi)
            continue;
        ++t.expected;
        const double m = miss(o.roots, r);
        if (m <= reach(c, roots, r))
        {
            ++t.found;
            t.worst = std::max(t.worst, m);
        }
        else
            ++missing;
    }
    for (const double x : o.roots)
        t.wrong += !is_root(c, x);
    if (missing > 0)
    {
        if (o.lost > 0)
            t.reported += missing;
        else
            t.silent += missing;
    }
    if (!checked)
        return;
    EXPECT_FALSE(o.failed) << what;
    for (const double x : o.roots)
        EXPECT_TRUE(is_root(c, x)) << t.name << ", " << what << ": " << x << " is not a root";
    if (missing > 0)
    {
        EXPECT_GT(o.lost, 0) << t.name << ", " << what << ": " << missing << " roots lost without a word";
    }
}

TEST(RootVerification, HardCasesGiveRootsOrSayWhatIsMissing)
{
    std::mt19937 rng(104);
    std::uniform_real_distribution<double> unit(-1, 1), positive(0.5, 20.5);
    root_set random20, random20_interval, random51;
    for (int i = 0; i < 20; ++i)
        random20.simple.push_back(unit(rng));
    for (int i = 0; i < 20; ++i)
        random20_interval.simple.push_back(positive(rng));
    for (int i = 0; i < 51; ++i)
        random51.simple.push_back(unit(rng));
    root_set wilkinson;
    for (int i = 1; i <= 20; ++i)
        wilkinson.simple.push_back(i);
    struct hard_case
    {
        const char* name;
        root_set roots;
        double lo, hi;
        bool all_found = true; // by the interval solver
    };
    const std::vector<hard_case> table = {
        {"1e-8, 2e-8, 1", {{1e-8, 2e-8, 1}, {}}, -2, 2},
        {"1e-6, 1, 1e6", {{1e-6, 1, 1e6}, {}}, -2e6, 2e6},
        {"1e8, 2e8, 3e8", {{1e8, 2e8, 3e8}, {}}, 0, 4e8},
        {"Wilkinson's 20", wilkinson, 0.5, 20.5},
        {"1.001, 2 and the double root 1", {{1.001, 2}, {1}}, 0, 3},
        {"random degree 20 on [-1, 1]", random20, -1.5, 1.5},
        {"random degree 20 on [0.5, 20.5]", random20_interval, 0.5, 20.5},
        {"random degree 51", random51, -1.5, 1.5, false},
        // A tiny root left after the leading term once shrank its scale
        // until the large root it makes was cut away.
        {"6.7e7 and -1.1e-8", {{67320000.0, -1.135e-8}, {}}, -1e8, 1e8},
        // Close pairs and a double root spread over ten orders of
        // magnitude: the Sturm chain's remainders fall below its cut.
        {"a pair at -1.456e5, a double root, 20.8 and 8463",
         {{20.841913274328753, -145630.41155329772, -145644.97459445303, 8463.4928478570928},
          {-105179.35302474393}},
         -3e5,
         3e5},
        {"pairs at 1.6e6 and 0.12 among roots from 1e-7 to 3e6",
         {{-3032496.047, 1613745.414, 1613906.779, 0.1239755129, 0.1239879105, -2.994791156e3, 4.956e-6,
           -3.77e-8, 2.48e-3},
          {}},
         -4e6,
         4e6},
    };
    tally fast{"solve_poly_realfast"}, eigen{"solve_poly"};
    testing::internal::CaptureStderr();
    for (const hard_case& h : table)
    {
        const std::vector<double> c = coefficients(h.roots);
        // Each of these used to lose roots in the interval solver; now
        // every simple root in the interval is found.
        const outcome found = interval(c, h.lo, h.hi);
        for (const double r : h.roots.simple)
            if (h.all_found && h.lo <= r && r <= h.hi)
            {
                EXPECT_LE(miss(found.roots, r), reach(c, h.roots, r)) << h.name << ": " << r;
            }
        score(fast, c, h.roots, found, h.lo, h.hi, true, h.name);
        // Degree 51 is beyond the companion solver, which refuses it.
        if (c.size() <= 51)
            score(eigen, c, h.roots, companion(c), -INFINITY, INFINITY, true, h.name);
    }
    testing::internal::GetCapturedStderr();
    // The double root 1 of the fifth case apart from its 1.001 neighbour,
    // and the random degree 20 as accurately as a plain eigen-solve.
    const outcome near = companion(coefficients(table[4].roots));
    EXPECT_EQ(near.roots.size(), 3u); // the double root once
    EXPECT_LE(miss(near.roots, 1.001), 1e-9);
    // Candidates on either side of two tiny roots are two roots, not one.
    const outcome tiny = companion(coefficients(table[0].roots));
    ASSERT_EQ(tiny.roots.size(), 3u);
    for (const double r : table[0].roots.simple)
        EXPECT_LE(miss(tiny.roots, r), 1e-12) << r;
    const std::vector<double> c20 = coefficients(random20);
    const std::vector<double> plain = lapack_roots(c20);
    const outcome ours = companion(c20);
    for (const double r : random20.simple)
        EXPECT_LE(miss(ours.roots, r), std::max(10 * miss(plain, r), 1e-12)) << r;
}

// Ten roots spread over [0.05, 0.86] and a cluster of ten near 0.4,
// multiplied out in double: of these very coefficients ten roots are real
// (mpmath at 300 digits), among them 0.3220 and 0.3317, between which p
// stays within the rounding of extended precision.  Both are found, and
// nothing is taken for them.
TEST(RootVerification, CloseRootsWithinExtendedRounding)
{
    std::vector<double> c(21, 0.0);
    c[0] = 1.0;
    for (int k = 0; k < 20; ++k)
    {
        const double factor[2] = {1.0, -(k % 2 ? 0.39 + 0.02 * k / 20 : 0.05 + 0.9 * k / 20)};
        poly_mul(c.data(), k, factor, 1, c.data());
    }
    const std::vector<double> reference = {0.050000000000001037, 0.13999999999431492, 0.22999999998822052,
                                           0.32202583853245476,  0.33168971370418077, 0.51260452723918026,
                                           0.58977949815113651,  0.68001013939253074, 0.76999928489803471,
                                           0.86000003799619174};
    testing::internal::CaptureStderr();
    const outcome fast = interval(c, 0, 1), eigen = companion(c);
    testing::internal::GetCapturedStderr();
    for (const double r : reference)
    {
        EXPECT_LE(miss(fast.roots, r), 1e-9) << "solve_poly_realfast: " << r;
        EXPECT_LE(miss(eigen.roots, r), 1e-9) << "solve_poly: " << r;
    }
    for (const double x : fast.roots)
        EXPECT_LE(miss(reference, x), 1e-9) << "solve_poly_realfast gave " << x;
}

TEST(RootVerification, ThousandRandomPolynomials)
{
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> degree(2, 25);
    std::uniform_real_distribution<double> exponent(-8, 8), unit(0, 1);
    tally fast{"solve_poly_realfast"}, eigen{"solve_poly"}, plain{"LAPACK dhseqr"},
        balanced{"LAPACK dgebal+dhseqr"};
    testing::internal::CaptureStderr();
    for (int trial = 0; trial < 1000; ++trial)
    {
        const int d = degree(rng);
        root_set roots;
        int used = 0;
        while (used < d)
        {
            const double r = (unit(rng) < 0.5 ? -1 : 1) * std::pow(10.0, exponent(rng));
            const double kind = unit(rng);
            if (kind < 0.15 && used + 2 <= d)
            {
                roots.repeated.push_back(r);
                used += 2;
            }
            else if (kind < 0.3 && used + 2 <= d)
            {
                roots.simple.push_back(r);
                roots.simple.push_back(r * (1 + 1e-4));
                used += 2;
            }
            else
            {
                roots.simple.push_back(r);
                ++used;
            }
        }
        const std::vector<double> c = coefficients(roots);
        double largest = 0;
        for (const double r : roots.simple)
            largest = std::max(largest, std::fabs(r));
        for (const double r : roots.repeated)
            largest = std::max(largest, std::fabs(r));
        const std::string what = "trial " + std::to_string(trial);
        score(fast, c, roots, interval(c, -2 * largest, 2 * largest), -INFINITY, INFINITY, true,
              what.c_str());
        score(eigen, c, roots, companion(c), -INFINITY, INFINITY, true, what.c_str());
        score(plain, c, roots, {lapack_roots(c), 0, false}, -INFINITY, INFINITY, false, what.c_str());
        score(balanced, c, roots, {lapack_roots(c, true), 0, false}, -INFINITY, INFINITY, false,
              what.c_str());
    }
    testing::internal::GetCapturedStderr();
    fast.print();
    eigen.print();
    plain.print();
    balanced.print();
    EXPECT_EQ(fast.wrong + eigen.wrong, 0);
}
} // namespace
