/*
 * Answers membership and shape questions about quad grids and triangle lists. The two line
 * routines work on the same flag arrays: peel_full_lines takes whole lines off, and
 * flag_touched_lines marks lines that hold some of the set. Both look at a line only where it
 * meets crossing lines not yet taken off, so the result of a call depends on the flags left by the
 * calls before it.
 */
#include "conversion/bigpatch_corners.h"

#include "conversion/quad_region.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>

namespace
{

bool in_set(const int32_t* set, int32_t n, int32_t q)
{
    // The set must be ascending for the binary search; an unsorted one would give wrong answers
    // without any message.
    return std::binary_search(set, set + n, q);
}

// What a line holds of the set, looking only at crossing lines not taken off.
struct line_scan
{
    bool hit = false, miss = false;
};

// A row whose crossing columns are all taken off comes back with neither hit nor miss, and the
// callers then leave its flag alone.
line_scan scan_row(const int32_t* grid, int32_t cols, int32_t r, const uint8_t* col_flags, const int32_t* set,
                   int32_t n)
{
    line_scan s;
    for (int32_t c = 0; c < cols; ++c)
        if (col_flags[c] != 1)
            (in_set(set, n, grid[int64_t(r) * cols + c]) ? s.hit : s.miss) = true;
    return s;
}

line_scan scan_col(const int32_t* grid, int32_t rows, int32_t cols, int32_t c, const uint8_t* row_flags,
                   const int32_t* set, int32_t n)
{
    line_scan s;
    for (int32_t r = 0; r < rows; ++r)
        if (row_flags[r] != 1)
            (in_set(set, n, grid[int64_t(r) * cols + c]) ? s.hit : s.miss) = true;
    return s;
}

} // namespace

int32_t bigpatch_irregular_corners(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                   const int32_t* regularity, int32_t* flag, int32_t* corners)
{
    *flag = 0;
    int32_t vertex[4];
    if (rows < 1 || cols < 1 || !grid || get_corner_vi(mesh, grid, rows, cols, vertex) != 0)
        return 0;
    int32_t positions[4], count = 0;
    // Positions are collected in ascending order, so two opposite corners, 0 and 2 or 1 and 3,
    // differ by exactly 2, while 0 and 3 are neighbours and differ by 3.
    for (int32_t k = 0; k < 4; ++k)
        if (regularity[vertex[k]] != 4)
            positions[count++] = k;
    if (corners)
        std::copy(positions, positions + count, corners);
    *flag = count > 2 || (count == 2 && positions[1] - positions[0] == 2);
    return count;
}

int32_t* face_list_vertices(const tri_mesh* mesh, const int32_t* faces)
{
    lib_array<uint8_t> used;
    if (!used.resize(size_t(mesh->numv), 0))
        return nullptr;
    for (uint64_t i = 0; i < shvec_size(faces); ++i)
    {
        if (faces[i] < 0 || faces[i] >= mesh->numf)
            return nullptr;
        for (int k = 0; k < 3; ++k)
        {
            const int32_t v = mesh->faces[faces[i]][k];
            // A corner index outside the mesh is passed over, whereas a triangle index outside it
            // ends the whole call with null.
            if (v >= 0 && v < mesh->numv)
                used[size_t(v)] = 1;
        }
    }
    auto out = static_cast<int32_t*>(shvec_new(uint64_t(std::count(used.begin(), used.end(), 1)), sizeof(int32_t)));
    if (!out)
        return nullptr;
    int32_t k = 0;
    for (int32_t v = 0; v < mesh->numv; ++v)
        if (used[size_t(v)])
            out[k++] = v;
    return out;
}

int32_t grid_mask_has_isolated_cell(const uint8_t* mask, int32_t rows, int32_t cols)
{
    // The three neighbours must be exactly 1, while any nonzero cell is tested. Cells off the grid
    // count as not set, so in a mask of one row any set cell gives the answer 1.
    const auto one = [&](int32_t r, int32_t c) { return mask[int64_t(r) * cols + c] == 1; };
    // The other three cells of the four 2 x 2 blocks round a cell, as offsets.
    static const int block[4][3][2] = {{{-1, -1}, {-1, 0}, {0, -1}},
                                       {{-1, 0}, {-1, 1}, {0, 1}},
                                       {{0, 1}, {1, 1}, {1, 0}},
                                       {{0, -1}, {1, 0}, {1, -1}}};
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
        {
            if (!mask[int64_t(r) * cols + c])
                continue;
            bool held = false;
            for (const auto& b : block)
            {
                bool full = true;
                for (const auto& d : b)
                {
                    const int32_t rr = r + d[0], cc = c + d[1];
                    full = full && rr >= 0 && rr < rows && cc >= 0 && cc < cols && one(rr, cc);
                }
                held = held || full;
            }
            if (!held)
                return 1;
        }
    return 0;
}

int32_t peel_full_lines(const int32_t* grid, int32_t rows, int32_t cols, uint8_t* row_flags, uint8_t* col_flags,
                        const int32_t* set, int32_t n)
{
    if (!set || n < 1)
        return 1;
    // The first pass only decides: a single mixed row, with quads both in and out of the set,
    // rules out all rows. In an unflagged 3 x 3 grid, a set equal to the middle row takes that row
    // off; a set equal to the middle column makes every row mixed, and the columns are tried
    // instead.
    bool rows_usable = true, any_row = false;
    for (int32_t r = 0; r < rows && rows_usable; ++r)
        if (row_flags[r] == 0)
        {
            const line_scan s = scan_row(grid, cols, r, col_flags, set, n);
            rows_usable = !(s.hit && s.miss);
            any_row = any_row || (s.hit && !s.miss);
        }
    if (rows_usable && any_row)
    {
        for (int32_t r = 0; r < rows; ++r)
            if (row_flags[r] == 0)
            {
                const line_scan s = scan_row(grid, cols, r, col_flags, set, n);
                if (s.hit && !s.miss)
                    row_flags[r] = 1;
            }
        return 0;
    }
    bool any_col = false;
    for (int32_t c = 0; c < cols; ++c)
        if (col_flags[c] == 0)
        {
            const line_scan s = scan_col(grid, rows, cols, c, row_flags, set, n);
            // No flag has been written yet, so a result of 1 leaves both arrays as they were.
            if (s.hit && s.miss)
                return 1;
            any_col = any_col || s.hit;
        }
    if (!any_col)
        return 1;
    // No mixed column is left at this point, so a hit alone means that the column lies wholly in
    // the set.
    for (int32_t c = 0; c < cols; ++c)
        if (col_flags[c] == 0 && scan_col(grid, rows, cols, c, row_flags, set, n).hit)
            col_flags[c] = 1;
    return 0;
}

void flag_touched_lines(const int32_t* grid, int32_t rows, int32_t cols, uint8_t* row_flags, uint8_t* col_flags,
                        const int32_t* set, int32_t n)
{
    if (!set || n < 1)
        return;
    const auto in_play = [](const uint8_t* f, int32_t m) { return int32_t(std::count(f, f + m, uint8_t(0))); };
    // Only lines with flag 0 are counted. With 5 rows and 3 columns in play the rows are marked; a
    // tie goes to the columns.
    if (in_play(col_flags, cols) < in_play(row_flags, rows))
    {
        for (int32_t r = 0; r < rows; ++r)
            if (row_flags[r] == 0 && scan_row(grid, cols, r, col_flags, set, n).hit)
                row_flags[r] = 2;
        return;
    }
    for (int32_t c = 0; c < cols; ++c)
        if (col_flags[c] == 0 && scan_col(grid, rows, cols, c, row_flags, set, n).hit)
            col_flags[c] = 2;
}
