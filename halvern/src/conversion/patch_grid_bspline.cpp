/*
 * Converts each patch's power coefficients to control points with one 7 x 7 matrix per direction
 * and writes them into a shared net. A patch's place in its row or column decides three things
 * that must agree: the matrix (patch_kind), how many of its seven points are written
 * (rows_contributed) and the knots (knot_count, fill_knots). The nets are checked before anything
 * is allocated; then the patches are taken row by row, with two running offsets marking where the
 * next one's points begin.
 */
#include "conversion/patch_grid_bspline.h"

#include "conversion/patch_grid_lanes.h"

#include "numerics/binomial.h"
#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace
{
using mat7 = double[7][7];

// Power coefficients (highest power first) to Bernstein coefficients, with
// the end rows of the patches inside a run replaced so that neighbouring
// patches share C2 spline control points.
struct conversion_matrices
{
    mat7 m[4];
    conversion_matrices()
    {
        // Each row is the polar form of the powers at six consecutive knots, for a patch on [0, 1]
        // with fourfold knots at 0, 1 and 2: row 5 takes (0, 1, 1, 1, 1, 2), row 6 takes (1, 1, 1,
        // 1, 2, 2). The entry of the first power in row 6 is their mean, 8 / 6 = 4 / 3.
        static const double end_rows[2][7] = {{0, 1.0 / 3, 3.0 / 5, 4.0 / 5, 14.0 / 15, 1, 1},
                                              {4, 10.0 / 3, 41.0 / 15, 11.0 / 5, 26.0 / 15, 4.0 / 3, 1}};
        static const double start_rows[2][7] = {{0, 0, 0, 0, 1.0 / 15, -1.0 / 3, 1},
                                                {0, 0, 0, 0, -1.0 / 15, 0, 1}};
        // The entry is the same with r and c exchanged; m[0][5][5] = 5 / 6.
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c)
                m[0][r][c] = binomial(c, 6 - r) / binomial(6, 6 - r);
        for (int k = 1; k < 4; ++k)
            std::memcpy(m[k], m[0], sizeof(mat7));
        // Kinds 1 and 2 have a spline neighbour after them, kinds 2 and 3 one before them.
        for (int k : {1, 2})
            for (int i = 0; i < 2; ++i)
                std::memcpy(m[k][5 + i], end_rows[i], sizeof end_rows[i]);
        for (int k : {2, 3})
            for (int i = 0; i < 2; ++i)
                std::memcpy(m[k][i], start_rows[i], sizeof start_rows[i]);
    }
};

using two_lanes = double __attribute__((vector_size(16)));

// The entries of coordinate coord in coef from net N of degrees (du, dv):
// N(a, l), the coefficient of u^(6 - a) v^(6 - l), at (7 a + l) 4, 0 where
// the net has no such power.  Constant degrees (the nets of degree 6 and
// the bicubic ones) unroll the loops.
template <class degree> void gather_net(const double* N, degree du, degree dv, int coord, double* coef)
{
    for (int l = 0; l < 7; ++l)
        for (int a = 0; a < 7; ++a)
            coef[(7 * a + l) * 4 + coord] =
                6 - a <= du && 6 - l <= dv ? N[(6 - l) * (du + 1) + du - (6 - a)] : 0.0;
}

// The index into conversion_matrices::m, 0 for a Bezier piece. Five patches give 0, 1, 2, 3, 0 and
// four give 0, 1, 3, 0; of three, the middle one has no spline neighbour and stays 0.
int patch_kind(int x, int n)
{
    if (x == 0 || x == n - 1 || n == 3)
        return 0;
    if (x == 1)
        return 1;
    return x == n - 2 ? 3 : 2;
}

// A patch further inside the run shares its first three points with the patch before, which has
// written them, so it adds only 4. Four patches give 7 + 7 + 4 + 7 = 25 points, which is
// knot_count(4) - 7.
int rows_contributed(int x, int n)
{
    return x < 2 || x == n - 1 || n < 4 ? 7 : 4;
}

int knot_count(int n)
{
    return n <= 3 ? 7 * n + 7 : 4 * n + 16;
}

// At degree 6 a value repeated 7 times separates the pieces on its two sides, while 4 times leaves
// them C2. Four patches give 7 + 7 + 4 + 7 + 7 = 32 knots; the total must equal knot_count(n), the
// size of the array.
void fill_knots(double* knots, int n)
{
    int k = 0;
    for (int value = 0; value <= n; ++value)
    {
        const bool bezier_end = n <= 3 || value <= 1 || value >= n - 1;
        for (int i = 0; i < (bezier_end ? 7 : 4); ++i)
            knots[k++] = value;
    }
}
} // namespace

iges_bspline_sfc* patch_grid_to_bspline_sfc(double** const* grid, int32_t rows, int32_t cols)
{
    if (rows < 0 || cols < 0 || (rows > 0 && cols > 0 && !grid) ||
        uint64_t(rows) * uint64_t(cols) * 147 >= max_array_elements)
        return nullptr;
    for (int64_t i = 0; i < int64_t(rows) * cols; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const double* net = grid[i] ? grid[i][c] : nullptr;
            if (!net || bipoly_degree_u(net) < 0 || bipoly_degree_v(net) < 0 ||
                hvec_size(net) < uint64_t(bipoly_degree_u(net) + 1) * uint64_t(bipoly_degree_v(net) + 1))
                return nullptr;
        }
    static const conversion_matrices B;
    static const bool four = grid_patch_of_four_built && __builtin_cpu_supports("avx");

    const int ns = knot_count(cols), nt = knot_count(rows);
    auto sfc = static_cast<iges_bspline_sfc*>(lib_calloc(1, sizeof(iges_bspline_sfc)));
    if (!sfc)
        return nullptr;
    // The index of the last control point, one below the count ns - 7.
    sfc->K1 = ns - 8;
    sfc->K2 = nt - 8;
    sfc->M1 = sfc->M2 = 6;
    sfc->PROP3 = 1;
    const uint64_t npoints = uint64_t(ns - 7) * uint64_t(nt - 7);
    sfc->S = static_cast<double*>(lib_malloc(sizeof(double) * size_t(ns)));
    sfc->T = static_cast<double*>(lib_malloc(sizeof(double) * size_t(nt)));
    sfc->ctrl = static_cast<double(*)[4]>(lib_malloc(sizeof(double[4]) * (npoints > 0 ? npoints : 1)));
    if (!sfc->S || !sfc->T || !sfc->ctrl)
    {
        iges_bspline_sfc_free(sfc);
        return nullptr;
    }
    fill_knots(sfc->S, cols);
    fill_knots(sfc->T, rows);

    const int64_t stride = ns - 7;
    // The fourth lane of every coefficient stays 0.
    double coef[49 * 4] = {};
    int64_t row_start = 0;
    for (int r = 0; r < rows; ++r)
    {
        const int kind_r = patch_kind(r, rows);
        const int rr = rows_contributed(r, rows), r0 = 7 - rr;
        int64_t col_start = 0;
        for (int e = 0; e < cols; ++e)
        {
            const int kind_e = patch_kind(e, cols);
            const int ce = rows_contributed(e, cols), s0 = 7 - ce;
            // The net's coefficient of u^(6 - a) v^(6 - l) is N(a, l), the
            // coordinates side by side; powers above 6 are left out.
            double** patch = grid[int64_t(r) * cols + e];
            int top_u = 0;
            for (int coord = 0; coord < 3; ++coord)
            {
                const double* N = patch[coord];
                const int du = bipoly_degree_u(N), dv = bipoly_degree_v(N);
                // The highest u power of the three nets, so that a row is left out only when all
                // three lack it.
                top_u = std::max(top_u, std::min(du, 6));
                if (du == 6 && dv == 6)
                    gather_net(N, std::integral_constant<int, 6>{}, std::integral_constant<int, 6>{}, coord,
                               coef);
                else if (du == 3 && dv == 3)
                    gather_net(N, std::integral_constant<int, 3>{}, std::integral_constant<int, 3>{}, coord,
                               coef);
                else
                    gather_net(N, du, dv, coord, coef);
            }
            // The matrix of the grid row acts on the powers of v, that of the column on the powers
            // of u.
            const grid_patch_args g{coef,
                                    B.m[kind_r],
                                    B.m[kind_e],
                                    6 - top_u,
                                    s0,
                                    r0,
                                    sfc->ctrl + row_start * stride + col_start,
                                    stride};
            if (four)
                grid_patch_of_four(g);
            else
                grid_patch_lanes<two_lanes>(g);
            col_start += ce;
        }
        row_start += rr;
    }
    return sfc;
}
