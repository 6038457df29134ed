/*
 * Answers the questions the growth of a quad grid asks: whether a grid fits the mesh, which quads
 * lie beyond a side, whether a quad may be taken, and whether a line repeats quads the grid holds.
 * Neighbour and usability lookups try the growth scope first and go to the mesh itself when the
 * scope has no answer. A side's candidates come from a cursor that walks its cells, and a finished
 * block is copied out into a grid of its own.
 */
#include "conversion/bigpatch_grid.h"

#include "conversion/growth_lookups.h"
#include "conversion/quad_topology.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>

int32_t mesh_quad_total(const tri_mesh* mesh)
{
    const uint64_t n = hvec_size(mesh->quads);
    // With a count of 0, every quad index fails the range tests made against it.
    return n > uint64_t(INT32_MAX) / 2 ? 0 : int32_t(n);
}

bool grid_shape_fits(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols)
{
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass.
    return mesh && grid && rows >= 1 && cols >= 1 && int64_t(rows) * cols <= INT32_MAX;
}

bool grid_fits(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols, int32_t pitch)
{
    // A positive pitch below cols would make neighbouring rows share cells.
    if (!grid_shape_fits(mesh, grid, rows, cols) || pitch < 0 || (pitch > 0 && pitch < cols))
        return false;
    const int32_t nquad = mesh_quad_total(mesh);
    const int64_t step = pitch > 0 ? pitch : cols;
    for (int64_t r = 0; r < rows; ++r)
        if (!std::all_of(grid + r * step, grid + r * step + cols, [&](int32_t q) { return q >= 0 && q < nquad; }))
            return false;
    return true;
}

int32_t side_length(grid_side side, int32_t rows, int32_t cols)
{
    return side_views[side].along_row ? cols : rows;
}

int32_t quad_across(const tri_mesh* mesh, int32_t q, int32_t s)
{
    // Only -2 means the scope cannot tell; -1 is an answer, no quad across, and is returned as it
    // is.
    const int32_t known = scoped_quad_across(mesh, q, s);
    if (known != -2)
        return known;
    const int32_t* c = mesh->quads[q];
    const int64_t pair = edge_index_quads(mesh, quad_side_edge(mesh, q, c[s], c[(s + 1) % 4]), mesh_quad_total(mesh));
    if (pair == -1)
        return -1;
    // The pair packs two quad indices, one in each 32-bit half. For q = 5 and halves 5 and 9 the
    // result is 9; if both halves name q there is no other quad.
    const auto low = int32_t(uint32_t(uint64_t(pair))), high = int32_t(uint32_t(uint64_t(pair) >> 32));
    const int32_t other = low == q ? high : low;
    return other == q ? -1 : other;
}

side_cursor::side_cursor(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols, grid_side side,
                         int32_t pitch)
    // The cells are quads of the mesh, so the scope's table answers for each.
    : side_cursor(mesh, grid, rows, cols, side, pitch, scoped_adjacency_table(mesh))
{
}

int32_t side_candidates(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols, grid_side side,
                        int32_t* out, int32_t pitch)
{
    int32_t missing = 0;
    // The visitor never stops the walk, so out needs room for side_length cells and receives the
    // -1 entries too.
    side_cursor(mesh, grid, rows, cols, side, pitch)
        .walk(
            [&](int32_t i, int32_t q)
            {
                out[i] = q;
                missing += q < 0;
                return true;
            });
    return missing;
}

bool quad_usable(const tri_mesh* mesh, int32_t q, const int32_t* excluded)
{
    const int32_t known = scoped_quad_usable(mesh, q, excluded);
    if (known >= 0)
        return known == 1;
    // Any result but 1 counts as not usable.
    return quad_avoids_vertices(mesh, q, excluded) == 1;
}

quad_fit_test::quad_fit_test(const tri_mesh* mesh, const int32_t* excluded, const int32_t* regularity)
    : mesh_(mesh), excluded_(excluded), regularity_(regularity)
{
    const scoped_marks marks = scoped_excluded_marks(mesh, excluded);
    marks_ = marks.marks;
    // The regularity is matched by pointer: marks made from another array still answer for
    // exclusion, but not for irregular corners.
    marks_irregular_ = marks.regularity && marks.regularity == regularity;
    corners_checked_ = marks.corners_checked;
    nquad_ = marks.nquad;
    if (marks_)
    {
        quads_ = mesh->quads;
        nv_ = uint32_t(mesh->numv);
    }
}

bool quad_fit_test::fits_out_of_line(int32_t q, bool exempt) const
{
    return (*this)(q, exempt);
}

int32_t grid_line_overlap(const int32_t* grid, const int32_t* line, int32_t n, int32_t is_row, int32_t index,
                          int32_t rows, int32_t row_length, int32_t pitch)
{
    if (pitch == 0)
        pitch = row_length;
    if (!grid || n < 0 || (n > 0 && !line) || rows < 1 || row_length < 1 || pitch < row_length || index < 0 ||
        index >= (is_row ? rows : row_length))
        return -1;
    const int32_t m = is_row ? row_length : rows;
    const auto cell_of = [&](int32_t i)
    { return is_row ? grid[int64_t(index) * pitch + i] : grid[int64_t(i) * pitch + index]; };
    // The growth compares lines of a few hundred quads thousands of times:
    // the grid line's quads counted in a small table on the stack, each of
    // the line's quads taking one of its count, finds the common quads (with
    // their repeats) without sorting either.
    constexpr int32_t table_size = 1024;
    if (m <= table_size / 2)
    {
        int32_t size = 16;
        // The size is a power of two for the mask in slot and at least 2m, so the table stays at
        // most half full and every probe ends. For m = 20 it is 64.
        while (size < 2 * m)
            size *= 2;
        int32_t keys[table_size], counts[table_size];
        // A count of -1 marks a free slot; keys needs no filling because it is read only where the
        // count is not negative.
        std::fill_n(counts, size, -1);
        const auto slot = [&](int32_t q)
        {
            int32_t i = int32_t((uint32_t(q) * 2654435761u) >> 16) & (size - 1);
            while (counts[i] >= 0 && keys[i] != q)
                i = (i + 1) & (size - 1);
            return i;
        };
        for (int32_t i = 0; i < m; ++i)
        {
            const int32_t q = cell_of(i), at = slot(q);
            keys[at] = q;
            counts[at] = counts[at] < 0 ? 1 : counts[at] + 1;
        }
        int32_t common = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            const int32_t at = slot(line[i]);
            if (counts[at] > 0)
            {
                --counts[at];
                ++common;
            }
        }
        // Testing for 0 first makes an empty line count as having nothing in common.
        return common == 0 ? 0 : common == n ? 1 : 2;
    }
    lib_array<int32_t> a, b;
    if (!a.assign(line, size_t(n)) || !b.reserve(size_t(m)))
        return -1;
    for (int32_t i = 0; i < m; ++i)
        b.push_back(cell_of(i));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    int32_t common = 0;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();)
    {
        // Each match uses up one entry on both sides, so repeats count as they do in the table.
        if (a[i] < b[j])
            ++i;
        else if (b[j] < a[i])
            ++j;
        else
            ++common, ++i, ++j;
    }
    return common == 0 ? 0 : common == n ? 1 : 2;
}

int32_t* grid_crop(const int32_t* grid, int32_t cols, int32_t r0, int32_t c0, int32_t nr, int32_t nc)
{
    // The caller owns the new grid and must keep the block inside the source and nr * nc within an
    // int.
    auto out = static_cast<int32_t*>(array4_new(nr * nc));
    if (!out)
        return nullptr;
    for (int32_t r = 0; r < nr; ++r)
        std::copy_n(grid + int64_t(r0 + r) * cols + c0, nc, out + int64_t(r) * nc);
    return out;
}
