#include <gtest/gtest.h>

#include "conversion/patch_grid_lanes.h"

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using two_lanes = double __attribute__((vector_size(16)));
}

// Every control point written is the two sums in ascending order, to the
// bit, for full and bicubic rows and part of the points kept, two lanes at
// a time and (where the processor has them) four; the points outside the
// kept corner are left alone.
TEST(PatchGridLanes, EveryWidthGivesTheAscendingSums)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> x(-4, 4);
    double G[7][7], H[7][7];
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            G[r][c] = x(rng), H[r][c] = x(rng);
    for (auto [a0, i0, j0] : {std::array<int, 3>{0, 0, 0}, {3, 3, 0}, {3, 0, 3}, {0, 3, 3}})
    {
        std::vector<double> coef(49 * 4, 0.0);
        for (int a = a0; a < 7; ++a)
            for (int l = 0; l < 7; ++l)
                for (int c = 0; c < 3; ++c)
                    coef[size_t((7 * a + l) * 4 + c)] = x(rng);
        const int64_t stride = 9;
        std::vector<double> want(9 * 8 * 4, -7.0);
        for (int j = j0; j < 7; ++j)
            for (int i = i0; i < 7; ++i)
                for (int c = 0; c < 4; ++c)
                {
                    double sum = 0.0;
                    for (int a = a0; a < 7; ++a)
                    {
                        double t = 0.0;
                        for (int l = 0; l < 7; ++l)
                            t += coef[size_t((7 * a + l) * 4 + c)] * G[j][l];
                        sum += H[i][a] * t;
                    }
                    want[size_t(((j - j0) * stride + i - i0) * 4 + c)] = c == 3 ? 1.0 : sum;
                }
        const int widths = grid_patch_of_four_built && __builtin_cpu_supports("avx") ? 2 : 1;
        for (int w = 0; w < widths; ++w)
        {
            std::vector<double> out(want.size(), -7.0);
            const grid_patch_args g{coef.data(), G, H, a0, i0, j0, reinterpret_cast<double(*)[4]>(out.data()),
                                    stride};
            if (w == 0)
                grid_patch_lanes<two_lanes>(g);
            else
                grid_patch_of_four(g);
            EXPECT_EQ(std::memcmp(out.data(), want.data(), sizeof(double) * want.size()), 0)
                << a0 << " " << i0 << " " << j0 << ", " << 2 * (w + 1) << " lanes";
        }
    }
}
