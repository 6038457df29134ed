// One patch of a patch grid from power form into the grid's B-spline control
// points, its coordinates side by side: four values per coefficient (x, y,
// z and 0), one per lane of the vectors of doubles.
//
// Every lane does the operations of the one-coordinate conversion in the
// same order, so each vector width gives the same bits.  The conversion is
// written once over the vector type (two lanes in patch_grid_bspline.cpp,
// four in patch_grid_lanes_avx.cpp); the template has internal linkage, so
// each translation unit, whatever its instruction set, keeps its own copy.
#pragma once

#include <cstdint>
#include <cstring>

// coef holds N(a, l), the coefficient of u^(6 - a) v^(6 - l), at (7 a + l)
// 4, 0 for the powers the net does not have; rows a < a0 are all 0.  T(a, j) is the sum over l of N(a, l)
// G[j][l] and F(i, j) the sum over a of H[i][a] T(a, j), both in ascending order; F(i, j) for i >= i0, j >=
// j0 goes to control point out + (j - j0) stride + i - i0 with the weight 1.
struct grid_patch_args
{
    const double* coef;
    const double (*G)[7];
    const double (*H)[7];
    int a0, i0, j0;
    double (*out)[4];
    int64_t stride;
};

// The conversion four lanes at a time, for processors with four-lane
// doubles (AVX) only, and only where grid_patch_of_four_built.
void grid_patch_of_four(const grid_patch_args& g);
extern const bool grid_patch_of_four_built;

namespace
{
// The rows a < a0 (a constant) make no term.
template <class lanes, int a0> inline void grid_patch_rows(const grid_patch_args& g)
{
    constexpr int width = int(sizeof(lanes) / sizeof(double)), groups = 4 / width;
    static_assert(width >= 2 && 4 % width == 0, "a vector of two or four doubles");
    const auto load = [](const double* at, int k)
    {
        lanes v;
        std::memcpy(&v, at + width * k, sizeof v);
        return v;
    };
    lanes T[7][7][groups];
    for (int a = a0; a < 7; ++a)
        for (int j = g.j0; j < 7; ++j)
            for (int k = 0; k < groups; ++k)
            {
                lanes sum = {};
                for (int l = 0; l < 7; ++l)
                    sum += load(g.coef + (7 * a + l) * 4, k) * g.G[j][l];
                T[a][j][k] = sum;
            }
    for (int j = g.j0; j < 7; ++j)
        for (int i = g.i0; i < 7; ++i)
        {
            double* point = g.out[int64_t(j - g.j0) * g.stride + (i - g.i0)];
            for (int k = 0; k < groups; ++k)
            {
                lanes sum = {};
                for (int a = a0; a < 7; ++a)
                    sum += g.H[i][a] * T[a][j][k];
                std::memcpy(point + width * k, &sum, sizeof sum);
            }
            point[3] = 1.0;
        }
}

// Bicubic patches (a0 = 3) leave out their three rows of 0; other patches
// take every row, the rows of 0 adding nothing.
template <class lanes> inline void grid_patch_lanes(const grid_patch_args& g)
{
    if (g.a0 == 3)
        grid_patch_rows<lanes, 3>(g);
    else
        grid_patch_rows<lanes, 0>(g);
}
} // namespace
