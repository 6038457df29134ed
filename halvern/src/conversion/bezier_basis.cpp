/*
 * Turns the table's rows to Bernstein form by running them through bezier_record with weights in
 * place of coordinates. Three rows go through at once as the three nets of a patch and come back
 * as the three coordinates of its control points.
 */
#include "conversion/bezier_basis.h"

#include "conversion/basis_file.h"
#include "conversion/bigpatch_surfaces.h"
#include "conversion/coefficient_nets.h"
#include "runtime/hvec.h"

#include <algorithm>

double*** bi6_bezier_basis_table(double*** table)
{
    const uint64_t nv = hvec_size(table);
    auto out = static_cast<double***>(hvec_new(nv, sizeof(double**)));
    double** patch = patch_new(6, 6);
    bool ok = out && patch;
    // Entries are null before any row is allocated, so that releasing a half-built table meets no
    // uninitialised pointer; valence 4 simply stays null.
    for (uint64_t v = 0; out && v < nv; ++v)
        out[v] = nullptr;
    for (uint64_t v = 0; ok && v < nv; ++v)
    {
        double* const* rows = table[v] ? bi6_basis_rows(table, int32_t(v) + 3) : nullptr;
        if (!rows)
            continue;
        const uint64_t nrows = hvec_size(rows);
        ok = (out[v] = static_cast<double**>(hvec_new(nrows, sizeof(double*)))) != nullptr;
        for (uint64_t h = 0; ok && h < nrows; ++h)
            out[v][h] = nullptr;
        // Three rows at a time as the three nets of one patch.
        for (uint64_t h0 = 0; ok && h0 < nrows; h0 += 3)
        {
            // With 6v + 1 rows one is left over: valence 3 has 19, so at h0 = 18 count is 1, row
            // 18 fills all three nets and only coordinate 0 is read back.
            const uint64_t count = std::min<uint64_t>(3, nrows - h0);
            for (uint64_t c = 0; c < 3; ++c)
                std::copy(rows[h0 + std::min(c, count - 1)], rows[h0 + std::min(c, count - 1)] + 49,
                          patch[c]);
            iges_bspline_sfc* record = bezier_record(patch);
            ok = record != nullptr;
            for (uint64_t c = 0; ok && c < count; ++c)
            {
                ok = (out[v][h0 + c] = static_cast<double*>(hvec_new(49, sizeof(double)))) != nullptr;
                for (int k = 0; ok && k < 49; ++k)
                    out[v][h0 + c][k] = record->ctrl[k][c];
            }
            iges_bspline_sfc_free(record);
        }
    }
    patch_free(patch);
    if (!ok)
    {
        bi6_basis_table_free(out);
        return nullptr;
    }
    return out;
}
