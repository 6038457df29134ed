/*
 * Turns a B-spline surface into one record of four power-form nets per knot span, then picks out
 * the spans that have length. The first function tabulates the basis polynomials of both
 * directions and sums weighted control points times basis products into each span's nets. The
 * second reads the knots again to choose spans and clones their records out of that grid, so it
 * needs the surface with the knots and degrees the grid was built from.
 */
#include "conversion/coefficient_form.h"

#include "mesh/hvec_clone.h"
#include "numerics/bipoly.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

namespace
{
// The coefficients (highest power first) of function f on span s of a
// basis table of degree d, or null when f does not act there.
const double* basis_on_span(double* const* table, int d, int nfunctions, int f, int s)
{
    // Function f acts on spans f to f + d, and k picks its piece: with d = 3, f = 3 and s = 5, k
    // is 2 and the piece starts at entry 3 * 4 + 2 = 14.
    const int k = s - f;
    return f < 0 || f >= nfunctions || k < 0 || k > d ? nullptr : table[f * (d + 1) + k];
}
} // namespace

double*** bspline_sfc_to_coefficient_patches(const iges_bspline_sfc* s)
{
    const int m = s->M1, n = s->M2, nu = s->K1 + 1, nv = s->K2 + 1;
    double** bu = nubs_basis_all(m, s->S, s->K1 + m + 2, nubs_basis_local);
    double** bv = nubs_basis_all(n, s->T, s->K2 + n + 2, nubs_basis_local);
    auto grid =
        bu && bv ? static_cast<double***>(hvec_new(uint64_t(nu) * uint64_t(nv), sizeof(double**))) : nullptr;
    // One flag stops all the loops, so success and failure both reach the release of the basis
    // tables below.
    bool ok = grid != nullptr;
    if (grid)
    {
        hvec_header_of(grid)->extra1 = nu;
        hvec_header_of(grid)->extra2 = nv;
        // The cleanup after a failure walks the whole grid, so no slot may be left unset.
        for (uint64_t i = 0; i < uint64_t(nu) * uint64_t(nv); ++i)
            grid[i] = nullptr;
    }
    for (int j = 0; ok && j < nv; ++j)
        for (int i = 0; ok && i < nu; ++i)
        {
            auto patch = static_cast<double**>(hvec_new(4, sizeof(double*)));
            grid[i + nu * j] = patch;
            if (!(ok = patch != nullptr))
                break;
            for (int c = 0; c < 4; ++c)
                patch[c] = nullptr;
            for (int c = 0; ok && c < 4; ++c)
                ok = (patch[c] = bipoly_new(m, n)) != nullptr;
            // Span (m + i, n + j) gets the functions i .. i + m and j .. j + n.
            for (int b = 0; ok && b <= n; ++b)
                for (int a = 0; a <= m; ++a)
                {
                    const double* pu = basis_on_span(bu, m, nu, i + a, m + i);
                    const double* pv = basis_on_span(bv, n, nv, j + b, n + j);
                    if (!pu || !pv || i + a >= nu || j + b >= nv)
                        continue;
                    const double* c = s->ctrl[size_t(i + a) + size_t(nu) * size_t(j + b)];
                    // With PROP3 set the stored weight is ignored and counts as 1.
                    const double w = s->PROP3 ? 1 : c[3];
                    const double value[4] = {w * c[0], w * c[1], w * c[2], w};
                    // Net entry r (m + 1) + e holds u^(m - e) v^r.
                    for (int p = 0; p <= n; ++p)
                        for (int e = 0; e <= m; ++e)
                            for (int k = 0; k < 4; ++k)
                                patch[k][(n - p) * (m + 1) + e] += value[k] * pu[e] * pv[p];
                }
        }
    free_2d(reinterpret_cast<void**>(bu));
    free_2d(reinterpret_cast<void**>(bv));
    if (!ok && grid)
    {
        for (uint64_t i = 0; i < hvec_size(grid); ++i)
            hvecv_free(grid[i]);
        hvec_free(grid);
        grid = nullptr;
    }
    return grid;
}

double*** select_nondegenerate_span_patches(const iges_bspline_sfc* s, double*** grid)
{
    const int nu = s->K1 + 1;
    const double su = s->S[s->K1 + 1] - s->S[s->M1], sv = s->T[s->K2 + 1] - s->T[s->M2];
    // For M1 = 3 and knots 0 0 0 0 1 1 2 2 2 2, spans 0 and 2 are kept and the empty span 1 is
    // dropped.
    lib_array<int> keep_u, keep_v;
    for (int i = 0; i <= s->K1 - s->M1; ++i)
        if ((s->S[s->M1 + i + 1] - s->S[s->M1 + i]) / su != 0 && !keep_u.push_back(i))
            return nullptr;
    for (int j = 0; j <= s->K2 - s->M2; ++j)
        if ((s->T[s->M2 + j + 1] - s->T[s->M2 + j]) / sv != 0 && !keep_v.push_back(j))
            return nullptr;
    auto out = static_cast<double***>(hvec_new(keep_u.size() * keep_v.size(), sizeof(double**)));
    if (!out)
        return nullptr;
    // Rows come first here, while the grid's own header holds its u count first.
    hvec_header_of(out)->extra1 = int64_t(keep_v.size());
    hvec_header_of(out)->extra2 = int64_t(keep_u.size());
    size_t k = 0;
    for (int j : keep_v)
        for (int i : keep_u)
        {
            if (!(out[k] = static_cast<double**>(hvec_clone(grid[i + nu * j]))))
            {
                // Only the k records cloned so far exist; later slots were never written.
                for (size_t r = 0; r < k; ++r)
                    hvecv_free(out[r]);
                hvec_free(out);
                return nullptr;
            }
            ++k;
        }
    return out;
}
