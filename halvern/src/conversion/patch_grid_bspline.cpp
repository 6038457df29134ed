#include "conversion/patch_grid_bspline.h"

#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "numerics/binomial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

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
        static const double end_rows[2][7] = {{0, 1.0 / 3, 3.0 / 5, 4.0 / 5, 14.0 / 15, 1, 1},
                                              {4, 10.0 / 3, 41.0 / 15, 11.0 / 5, 26.0 / 15, 4.0 / 3, 1}};
        static const double start_rows[2][7] = {{0, 0, 0, 0, 1.0 / 15, -1.0 / 3, 1},
                                                {0, 0, 0, 0, -1.0 / 15, 0, 1}};
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c)
                m[0][r][c] = binomial(c, 6 - r) / binomial(6, 6 - r);
        for (int k = 1; k < 4; ++k)
            std::memcpy(m[k], m[0], sizeof(mat7));
        for (int k : {1, 2})
            for (int i = 0; i < 2; ++i)
                std::memcpy(m[k][5 + i], end_rows[i], sizeof end_rows[i]);
        for (int k : {2, 3})
            for (int i = 0; i < 2; ++i)
                std::memcpy(m[k][i], start_rows[i], sizeof start_rows[i]);
    }
};

// The rows of the four matrices as their terms in ascending column: those
// that are not 0 (which leaves every sum as it is while the patch's
// coefficients are finite and not so large that a sum could overflow), or
// every term.
struct matrix_row
{
    int count;
    int col[7];
    double w[7];
};
struct sparse_matrices
{
    matrix_row rows[4][7];
    sparse_matrices(const conversion_matrices& B, bool every)
    {
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < 7; ++r)
            {
                matrix_row& row = rows[k][r];
                row.count = 0;
                for (int c = 0; c < 7; ++c)
                    if (every || B.m[k][r][c] != 0.0)
                    {
                        row.col[row.count] = c;
                        row.w[row.count++] = B.m[k][r][c];
                    }
            }
    }
};

// Whether a net's terms of 0 may be left out: every coefficient finite and
// at most 1e300, so that no sum of seven products of them by the matrices'
// entries (at most 4) overflows.
bool moderate(const double* net, int du, int dv)
{
    bool ok = true;
    for (int i = 0; i < (du + 1) * (dv + 1); ++i)
        ok = ok && std::fabs(net[i]) <= 1e300;
    return ok;
}

int patch_kind(int x, int n)
{
    if (x == 0 || x == n - 1 || n == 3)
        return 0;
    if (x == 1)
        return 1;
    return x == n - 2 ? 3 : 2;
}

int rows_contributed(int x, int n)
{
    return x < 2 || x == n - 1 || n < 4 ? 7 : 4;
}

int knot_count(int n)
{
    return n <= 3 ? 7 * n + 7 : 4 * n + 16;
}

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
    static const sparse_matrices nonzero(B, false), every(B, true);

    const int ns = knot_count(cols), nt = knot_count(rows);
    auto sfc = static_cast<iges_bspline_sfc*>(lib_calloc(1, sizeof(iges_bspline_sfc)));
    if (!sfc)
        return nullptr;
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
            double F[3][7][7];
            for (int coord = 0; coord < 3; ++coord)
            {
                // The net's coefficient of u^(6 - a) v^(6 - l) is N(a, l);
                // powers above the net's degrees are 0 and so are the
                // terms they make, and powers above 6 are left out.
                const double* N = grid[int64_t(r) * cols + e][coord];
                const int du = bipoly_degree_u(N), dv = bipoly_degree_v(N);
                const int a0 = 6 - std::min(du, 6), l0 = 6 - std::min(dv, 6);
                const sparse_matrices& terms = moderate(N, du, dv) ? nonzero : every;
                const matrix_row* G = terms.rows[kind_r];
                const matrix_row* H = terms.rows[kind_e];
                // T[a][j] = sum over l of N(a, l) G[j][l] (0 for a < a0);
                // F[i][j] = sum over a of H[i][a] T[a][j].
                double T[7][7];
                for (int a = a0; a < 7; ++a)
                {
                    const double* column = N + du - (6 - a);
                    for (int j = 0; j < 7; ++j)
                    {
                        double sum = 0.0;
                        for (int t = 0; t < G[j].count; ++t)
                        {
                            const int l = G[j].col[t];
                            if (l >= l0)
                                sum += column[(6 - l) * (du + 1)] * G[j].w[t];
                        }
                        T[a][j] = sum;
                    }
                }
                for (int i = 0; i < 7; ++i)
                    for (int j = 0; j < 7; ++j)
                    {
                        double sum = 0.0;
                        for (int t = 0; t < H[i].count; ++t)
                        {
                            const int a = H[i].col[t];
                            if (a >= a0)
                                sum += H[i].w[t] * T[a][j];
                        }
                        F[coord][i][j] = sum;
                    }
            }
            for (int i = 0; i < rr; ++i)
                for (int j = 0; j < ce; ++j)
                {
                    double* point = sfc->ctrl[(row_start + i) * stride + col_start + j];
                    for (int coord = 0; coord < 3; ++coord)
                        point[coord] = F[coord][j + s0][i + r0];
                    point[3] = 1.0;
                }
            col_start += ce;
        }
        row_start += rr;
    }
    return sfc;
}
