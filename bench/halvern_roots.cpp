// links: halvern_static
// The two real-root solvers on polynomials whose roots cluster and on
// polynomials whose roots are spread out: the companion-matrix solver over
// the whole line and the Sturm solver on [0, 1], beside the plain
// eigenvalues of the companion matrix from LAPACK (dhseqr), which find the
// candidates but neither polish nor verify them.
#include "numerics/lapack.h"
#include "numerics/poly.h"
#include "numerics/poly_realfast.h"
#include "numerics/poly_roots.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

// Half the roots in a cluster of width 0.02 around 0.4, the rest spread over
// [0, 1]; coefficients highest power first.
std::vector<double> clustered(int degree)
{
    std::vector<double> c(degree + 1, 0.0);
    c[0] = 1.0;
    for (int k = 0; k < degree; ++k)
    {
        const double factor[2] = {1.0, -(k % 2 ? 0.39 + 0.02 * k / degree : 0.05 + 0.9 * k / degree)};
        poly_mul(c.data(), k, factor, 1, c.data());
    }
    return c;
}

// Roots spread evenly over [0.05, 0.95]: nothing is lost, so the time over
// the solve itself is the cost of verifying the roots.
std::vector<double> spread(int degree)
{
    std::vector<double> c(degree + 1, 0.0);
    c[0] = 1.0;
    for (int k = 0; k < degree; ++k)
    {
        const double factor[2] = {1.0, -(0.05 + 0.9 * k / std::max(degree - 1, 1))};
        poly_mul(c.data(), k, factor, 1, c.data());
    }
    return c;
}

// Complex pairs 0.05 off the real line over [0.1, 0.9] and, for an odd
// degree, one real root: Descartes' bound sees the pairs as possible roots.
std::vector<double> mostly_complex(int degree)
{
    std::vector<double> c(degree + 1, 0.0);
    c[0] = 1.0;
    int k = 0;
    if (degree % 2 == 1)
    {
        const double factor[2] = {1.0, -0.3};
        poly_mul(c.data(), k++, factor, 1, c.data());
    }
    for (int pair = 0; k < degree; ++pair, k += 2)
    {
        const double a = 0.1 + 0.8 * pair / std::max(degree / 2 - 1, 1), b = 0.05;
        const double factor[3] = {1.0, -2 * a, a * a + b * b};
        poly_mul(c.data(), k, factor, 2, c.data());
    }
    return c;
}

template <std::vector<double> (*Make)(int)> void BM_SolvePoly(benchmark::State& state)
{
    const int degree = static_cast<int>(state.range(0));
    const std::vector<double> c = Make(degree);
    for (auto _ : state)
    {
        int count = 0;
        double* roots = solve_poly(c.data(), degree, &count, 1);
        benchmark::DoNotOptimize(roots);
        lib_free(roots);
    }
}

template <std::vector<double> (*Make)(int)> void BM_SolvePolyRealfast(benchmark::State& state)
{
    const int degree = static_cast<int>(state.range(0));
    const std::vector<double> c = Make(degree);
    for (auto _ : state)
    {
        double* roots = solve_poly_realfast(c.data(), degree, 0.0, 1.0);
        benchmark::DoNotOptimize(roots);
        shvec_free(roots);
    }
}

template <std::vector<double> (*Make)(int)> void BM_LapackEigenvalues(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    const std::vector<double> c = Make(n);
    std::vector<double> h(size_t(n) * n), wr(n), wi(n), work(11 * size_t(n));
    const int lwork = 11 * n;
    for (auto _ : state)
    {
        std::fill(h.begin(), h.end(), 0.0);
        for (int j = 0; j < n; ++j)
            h[size_t(j) * n] = -c[j + 1] / c[0];
        for (int k = 0; k + 1 < n; ++k)
            h[size_t(k + 1) + size_t(k) * n] = 1.0;
        int ilo = 1, ihi = n, info = 0;
        dhseqr_("E", "N", &n, &ilo, &ihi, h.data(), &n, wr.data(), wi.data(), nullptr, &n, work.data(),
                &lwork, &info, 1, 1);
        benchmark::DoNotOptimize(wr.data());
    }
}

} // namespace

BENCHMARK(BM_SolvePoly<clustered>)->Arg(5)->Arg(10)->Arg(20)->Arg(50);
BENCHMARK(BM_SolvePolyRealfast<clustered>)->Arg(5)->Arg(10)->Arg(20)->Arg(50);
BENCHMARK(BM_SolvePoly<spread>)->Arg(5)->Arg(10)->Arg(20);
BENCHMARK(BM_SolvePolyRealfast<spread>)->Arg(5)->Arg(10)->Arg(20);
BENCHMARK(BM_SolvePoly<mostly_complex>)->Arg(5)->Arg(10)->Arg(20);
BENCHMARK(BM_LapackEigenvalues<clustered>)->Arg(5)->Arg(10)->Arg(20)->Arg(50);
BENCHMARK(BM_LapackEigenvalues<spread>)->Arg(5)->Arg(10)->Arg(20);
BENCHMARK(BM_LapackEigenvalues<mostly_complex>)->Arg(5)->Arg(10)->Arg(20);
