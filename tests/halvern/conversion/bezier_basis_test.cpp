#include <gtest/gtest.h>

#include "conversion/basis_file.h"
#include "conversion/bezier_basis.h"
#include "conversion/bigpatch_surfaces.h"
#include "conversion/coefficient_nets.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cstring>

// Every row of every valence of the built basis file (6v + 1 rows: the
// last group of three holds one row) becomes the control values of its own
// net's Bezier record, to the bit and in the record's order; the valence
// without rows stays without.
TEST(BezierBasis, EveryRowIsItsNetsBezierForm)
{
    double*** table = read_quad_bi6_extraordinary_patches_basis_funcs(HALVERN_BASIS_FILE);
    ASSERT_NE(table, nullptr);
    double*** bezier = bi6_bezier_basis_table(table);
    ASSERT_NE(bezier, nullptr);
    ASSERT_EQ(hvec_size(bezier), hvec_size(table));
    EXPECT_EQ(bi6_basis_rows(bezier, 4), nullptr);
    double** patch = patch_new(6, 6);
    int checked = 0;
    for (int32_t v = 3; v < int32_t(hvec_size(table)) + 3; ++v)
    {
        double* const* rows = bi6_basis_rows(table, v);
        double* const* rows_b = bi6_basis_rows(bezier, v);
        ASSERT_EQ(rows == nullptr, rows_b == nullptr) << v;
        for (uint64_t h = 0; rows && h < hvec_size(rows); ++h)
        {
            for (int c = 0; c < 3; ++c)
                std::copy(rows[h], rows[h] + 49, patch[c]);
            iges_bspline_sfc* record = bezier_record(patch);
            for (int k = 0; k < 49; ++k)
                EXPECT_EQ(std::memcmp(&rows_b[h][k], &record->ctrl[k][0], sizeof(double)), 0)
                    << v << " " << h;
            iges_bspline_sfc_free(record);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    patch_free(patch);
    bi6_basis_table_free(bezier);
    bi6_basis_table_free(table);
}
