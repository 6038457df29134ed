/*
 * Turns random power-basis coefficients into Bernstein control values with plain nested loops,
 * then demands the same bits from the lane kernels. The ratio tables are filled first because the
 * reference loops and the kernels both read them. The buffers along and ctrl are made anew for
 * each width, so the second run cannot pass on the first one's results.
 */
#include <gtest/gtest.h>

#include "conversion/bernstein_lanes.h"

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using two_lanes = double __attribute__((vector_size(16)));

// The weight of power p in control value i at degree d: for d = 6, p = 1, i = 2 it is 2 / 6.
// Powers above i weigh nothing, which lets the reference sums stop at p = i and q = j.
double ratio(int i, int p, int d)
{
    const auto choose = [](int n, int k)
    {
        // After step t, c is the whole number n - k + t over t, so each division is exact: 6 over
        // 2 goes 1, 5, 15.
        double c = 1;
        for (int t = 1; t <= k; ++t)
            c = c * (n - k + t) / t;
        return c;
    };
    return p <= i ? choose(i, p) / choose(d, p) : 0.0;
}
} // namespace

// Every control value of every lane is the two directions' sums in
// ascending order, to the bit, for the unrolled degree 6 and for other
// degrees, two lanes at a time and (where the processor has them) four.
TEST(BernsteinLanes, EveryWidthGivesTheAscendingSums)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> x(-5, 5);
    for (auto [m, n, row_u, row_v] : {std::array<int, 4>{6, 6, 9, 9}, {3, 5, 9, 9}, {10, 2, 11, 9}})
    {
        const size_t mu = size_t(m) + 1, nv = size_t(n) + 1;
        std::vector<double> coef(mu * nv * 4), ru(size_t(row_u) * mu), rv(size_t(row_v) * nv);
        for (double& c : coef)
            c = x(rng);
        for (int p = 0; p <= m; ++p)
            for (int i = 0; i <= m; ++i)
                ru[size_t(p * row_u + i)] = ratio(i, p, m);
        for (int q = 0; q <= n; ++q)
            for (int j = 0; j <= n; ++j)
                rv[size_t(q * row_v + j)] = ratio(j, q, n);
        std::vector<double> want(mu * nv * 4);
        for (size_t j = 0; j < nv; ++j)
            for (size_t i = 0; i < mu; ++i)
                for (size_t c = 0; c < 4; ++c)
                {
                    // The order of additions decides the rounding, so these loops must keep
                    // ascending q and p for the bitwise comparison to hold.
                    double sum = 0.0;
                    for (size_t q = 0; q <= j; ++q)
                    {
                        double along = 0.0;
                        for (size_t p = 0; p <= i; ++p)
                            along += ru[p * size_t(row_u) + i] * coef[(q * mu + p) * 4 + c];
                        sum += rv[q * size_t(row_v) + j] * along;
                    }
                    want[(i + mu * j) * 4 + c] = sum;
                }
        const int widths = bernstein_of_four_built && __builtin_cpu_supports("avx") ? 2 : 1;
        for (int w = 0; w < widths; ++w)
        {
            std::vector<double> along(mu * nv * 4), ctrl(mu * nv * 4);
            const bernstein_lane_args a{
                coef.data(), ru.data(),     size_t(row_u),
                rv.data(),   size_t(row_v), mu,
                nv,          along.data(),  reinterpret_cast<double(*)[4]>(ctrl.data())};
            if (w == 0)
                bernstein_lanes<two_lanes>(a);
            else
                bernstein_of_four(a);
            EXPECT_EQ(std::memcmp(ctrl.data(), want.data(), sizeof(double) * want.size()), 0)
                << m << " x " << n << ", " << 2 * (w + 1) << " lanes";
        }
    }
}
