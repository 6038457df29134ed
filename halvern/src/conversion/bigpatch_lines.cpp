/*
 * Tests whether a rectangular grid of quads can take one more row or column on a given side. The
 * candidate line passes through a chain of tests: fitness of its quads, distinct irregular
 * vertices, barrier edges, and last a comparison with the grid, so that the patch does not run
 * into itself. Results are 1 for a line that fits, 0 for one that does not and -1 for failure.
 * Barrier counts belong to the caller and run parallel to the barrier list; asking for a line
 * leaves them unchanged, so an accepted line has to be added to them in a separate call.
 */
#include "conversion/bigpatch_lines.h"

#include "conversion/quad_hash_set.h"
#include "mesh/mesh_edges.h"
#include "runtime/compare.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>

namespace
{
// The grid line a side's candidates are compared with first, and the two
// lines that meet the side.
struct side_lines
{
    int32_t is_row;   // the opposite line is a row (the adjacent ones are columns)
    int32_t opposite; // its index
};

// Row 0 is the upper end and column 0 the left end, so the line opposite a side is at the other
// end of the grid. For a 4 x 6 grid, SIDE_ABOVE gives row 3 and SIDE_LEFT gives column 5.
// SIDE_RIGHT leaves the switch and shares the final return, column 0.
side_lines lines_of(grid_side side, int32_t rows, int32_t cols)
{
    switch (side)
    {
    case SIDE_BELOW:
        return {1, 0};
    case SIDE_ABOVE:
        return {1, rows - 1};
    case SIDE_LEFT:
        return {0, cols - 1};
    case SIDE_RIGHT:
        break;
    }
    return {0, 0};
}

// Needs a mesh that is not null, which the callers test first. A null list passes when n is 0; the
// tests of n and quads stand before all_of so that it does not walk a bad range.
bool quads_fit(const tri_mesh* mesh, const int32_t* quads, int32_t n)
{
    const int32_t nquad = mesh_quad_total(mesh);
    return n >= 0 && (n == 0 || quads) &&
           std::all_of(quads, quads + n, [&](int32_t q) { return q >= 0 && q < nquad; });
}

// The position found here is also the index into the barrier counts. The binary search relies on
// the barriers being in ascending order. A negative edge, meaning the mesh has none between the
// two corners, gives -1 without a search.
int32_t barrier_position(const int32_t* barriers, int32_t edge)
{
    if (edge < 0)
        return -1;
    return bsearch_index(&edge, barriers, int32_t(shvec_size(barriers)), sizeof(int32_t), int_compare);
}

// The conflict test on a copy of the counts, left in copy: 1 conflict, 0
// none (also without a barrier list), -1 failure.
int32_t barrier_conflict_counts(const tri_mesh* mesh, const int32_t* quads, int32_t n,
                                const int32_t* barriers, const int32_t* barrier_counts,
                                lib_array<int32_t>& copy)
{
    if (!mesh || !quads_fit(mesh, quads, n))
        return -1;
    const uint64_t nb = shvec_size(barriers);
    if (nb == 0)
        return 0;
    // Counting on a copy lets a conflict stop halfway without leaving the caller's counts partly
    // raised. barrier_counts must hold one entry per barrier.
    if (!barrier_counts || !copy.assign(barrier_counts, size_t(nb)))
        return -1;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t* c = mesh->quads[quads[i]];
            const int32_t pos = barrier_position(barriers, tri_mesh_find_edge(mesh, c[k], c[(k + 1) % 4]));
            // A barrier edge may lie on the border of the patch, where one quad uses it, but not
            // between two of its quads. If the grid already counts an edge once, a candidate on
            // its other side makes 2 and conflicts; two neighbouring candidates sharing an
            // uncounted barrier edge go 0, 1, 2 and conflict as well.
            if (pos >= 0 && ++copy[size_t(pos)] >= 2)
                return 1;
        }
    return 0;
}

// The comparisons of a side's n candidates with the grid, after the
// candidates' own tests gave valid; overlap (or null) is 0 on entry.
// Inline in the one-line test, which the growths of a scanned mesh ask by
// the hundred thousand for lines of a few cells.
[[gnu::always_inline]] inline int32_t compare_with_grid(grid_side side, const int32_t* grid, int32_t rows,
                                                        int32_t cols, const int32_t* line, int32_t n,
                                                        bool valid, int32_t* overlap,
                                                        const quad_hash_set* members, int32_t pitch,
                                                        bool* meets)
{
    const bool met = members && members->any_of(line, n);
    // Without a member set this reports false, even if the comparisons below do find an overlap.
    if (meets)
        *meets = met;
    // When no candidate is in the set, the line comparisons are skipped and the candidates' own
    // tests decide.
    if (members && !met)
        return valid ? 1 : 0;
    const side_lines lines = lines_of(side, rows, cols);
    const int32_t far = grid_line_overlap(grid, line, n, lines.is_row, lines.opposite, rows, cols, pitch);
    if (far < 0)
        return -1;
    // The opposite line is compared even for an invalid line, so the caller learns the kind of
    // overlap there although the answer is 0 either way.
    if (far != OVERLAP_NONE)
    {
        if (overlap)
            *overlap = far;
        return 0;
    }
    if (!valid)
        return 0;
    const int32_t last_adjacent = lines.is_row ? cols - 1 : rows - 1;
    // In a grid one cell wide both indices are 0 and the same line is compared twice, which does
    // not change the result.
    for (const int32_t index : {0, last_adjacent})
    {
        const int32_t adjacent = grid_line_overlap(grid, line, n, !lines.is_row, index, rows, cols, pitch);
        if (adjacent < 0)
            return -1;
        if (adjacent != OVERLAP_NONE)
        {
            // Overlap with an adjacent line is reported as partial, whatever kind
            // grid_line_overlap found.
            if (overlap)
                *overlap = OVERLAP_PARTIAL;
            return 0;
        }
    }
    return 1;
}
} // namespace

// Takes at most one irregular vertex from each quad, the first that first_irregular_corner finds,
// and sorts them so that equal ones become neighbours. Vertices 7, 12, 7 sort to 7, 7, 12, which
// sets repeat to 1 and returns 0. On failure repeat is left as it was.
int32_t first_irregular_vertices_distinct(const tri_mesh* mesh, const int32_t* quads, int32_t n,
                                          const int32_t* regularity, int32_t* repeat)
{
    if (!mesh || !regularity || !quads_fit(mesh, quads, n))
        return -1;
    lib_array<int32_t> corners;
    if (!corners.reserve(size_t(n)))
        return -1;
    for (int32_t i = 0; i < n; ++i)
        if (const int32_t k = first_irregular_corner(mesh, quads[i], regularity); k >= 0)
            corners.push_back(mesh->quads[quads[i]][k]);
    std::sort(corners.begin(), corners.end());
    const bool repeated = std::adjacent_find(corners.begin(), corners.end()) != corners.end();
    if (repeat)
        *repeat = repeated;
    return repeated ? 0 : 1;
}

int32_t barrier_edge_conflict(const tri_mesh* mesh, const int32_t* quads, int32_t n, const int32_t* barriers,
                              int32_t* barrier_counts, int32_t store)
{
    lib_array<int32_t> counts;
    const int32_t conflict = barrier_conflict_counts(mesh, quads, n, barriers, barrier_counts, counts);
    // The copy already holds the old counts plus those of the new quads, so storing replaces the
    // caller's values. It is empty when there is no barrier list, and then nothing is written.
    if (conflict == 0 && store && !counts.empty())
        std::copy(counts.begin(), counts.end(), barrier_counts);
    return conflict;
}

// Adds to the counts in place without testing for conflicts. The counts are not cleared first, so
// the caller must start them at 0, and quads already stored through barrier_edge_conflict would be
// counted twice. Quads outside the mesh are skipped.
void bigpatch_count_barrier_edges(const tri_mesh* mesh, const int32_t* quads, int32_t n,
                                  const int32_t* barriers, int32_t* barrier_counts)
{
    if (!mesh || !quads || !barrier_counts || shvec_size(barriers) == 0)
        return;
    const int32_t nquad = mesh_quad_total(mesh);
    for (int32_t i = 0; i < n; ++i)
    {
        if (quads[i] < 0 || quads[i] >= nquad)
            continue;
        const int32_t* c = mesh->quads[quads[i]];
        for (int32_t k = 0; k < 4; ++k)
            if (const int32_t pos =
                    barrier_position(barriers, tri_mesh_find_edge(mesh, c[k], c[(k + 1) % 4]));
                pos >= 0)
                ++barrier_counts[pos];
    }
}

int32_t bigpatch_next_line(grid_side side, const tri_mesh* mesh, const int32_t* grid, int32_t rows,
                           int32_t cols, const int32_t* regularity, const int32_t* excluded,
                           int32_t line_type, int32_t* line_out, int32_t* overlap, int32_t* repeat,
                           const int32_t* barriers, const int32_t* barrier_counts)
{
    // The full check of the grid is made here; the function called below checks just its shape,
    // for callers that grew the grid themselves.
    if (!grid_fits(mesh, grid, rows, cols))
    {
        if (overlap)
            *overlap = OVERLAP_NONE;
        print_warning("bigpatch_next_line(): the grid or its arguments do not fit the mesh\n");
        return -1;
    }
    return bigpatch_next_line_of_grown_grid(side, mesh, grid, rows, cols, regularity, excluded, line_type, line_out,
                                            overlap, repeat, barriers, barrier_counts, nullptr);
}

int32_t bigpatch_next_line_of_grown_grid(grid_side side, const tri_mesh* mesh, const int32_t* grid,
                                         int32_t rows, int32_t cols, const int32_t* regularity,
                                         const int32_t* excluded, int32_t line_type, int32_t* line_out,
                                         int32_t* overlap, int32_t* repeat, const int32_t* barriers,
                                         const int32_t* barrier_counts, const quad_hash_set* members,
                                         int32_t pitch, bool* meets, bool* candidates_valid)
{
    if (overlap)
        *overlap = OVERLAP_NONE;
    if (side < SIDE_BELOW || side > SIDE_RIGHT || !grid_shape_fits(mesh, grid, rows, cols) || !regularity ||
        line_type < LINE_REGULAR || line_type > LINE_ANY || (shvec_size(barriers) > 0 && !barrier_counts))
    {
        print_warning("bigpatch_next_line(): the grid or its arguments do not fit the mesh\n");
        return -1;
    }
    const int32_t n = side_length(side, rows, cols);
    // The candidates are written where the caller wants them, and only
    // read after that.  A caller that only asks whether the line fits
    // mostly asks of a short one: such a line stays on the stack.
    constexpr int32_t on_stack = 256;
    int32_t short_line[on_stack];
    lib_array<int32_t> own;
    // The heap is used only for a line of more than 256 quads that the caller does not want back.
    // A line_out must have room for n quads.
    if (!line_out && n > on_stack && !own.resize_for_overwrite(size_t(n)))
        return -1;
    int32_t* const line = line_out ? line_out : n > on_stack ? own.data() : short_line;
    bool valid = side_candidates(mesh, grid, rows, cols, side, line, pitch) == 0;
    // Every candidate is there, so the first unfit one settles the line.
    const bool any_type = line_type == LINE_ANY, inner_type = line_type == LINE_REGULAR_INNER;
    // The lambda marks the positions with a looser test: all for LINE_ANY, the two ends for
    // LINE_REGULAR_INNER, none for LINE_REGULAR. With n = 5 the ends are 0 and 4. A result of n
    // means no quad was unfit.
    valid = valid && quad_fit_test(mesh, excluded, regularity)
                             .first_unfit(line, n, [&](int32_t i)
                                          { return any_type || (inner_type && (i == 0 || i == n - 1)); }) == n;
    if (valid && line_type == LINE_REGULAR_INNER)
    {
        // repeat is written on this path alone, so a caller that reads it must set it beforehand.
        const int32_t distinct = first_irregular_vertices_distinct(mesh, line, n, regularity, repeat);
        if (distinct < 0)
            return -1;
        valid = distinct == 1;
    }
    if (valid && barriers)
    {
        // The raised counts are dropped, because the caller may still turn the line down.
        lib_array<int32_t> unused;
        const int32_t conflict =
            barrier_conflict_counts(mesh, line, n, barriers, barrier_counts, unused);
        if (conflict < 0)
            return -1;
        valid = conflict == 0;
    }
    // Stored before the grid comparison, so it can be true although the function returns 0 for an
    // overlap.
    if (candidates_valid)
        *candidates_valid = valid;
    return compare_with_grid(side, grid, rows, cols, line, n, valid, overlap, members, pitch, meets);
}

// Repeats just the grid comparison for a line whose own tests are already done, with valid taken
// from candidates_valid. The line must have the length that the side has in the grid passed now.
int32_t line_against_grid(grid_side side, const int32_t* grid, int32_t rows, int32_t cols,
                          const int32_t* line, bool valid, int32_t* overlap, const quad_hash_set* members,
                          int32_t pitch, bool* meets)
{
    if (overlap)
        *overlap = OVERLAP_NONE;
    return compare_with_grid(side, grid, rows, cols, line, side_length(side, rows, cols), valid, overlap,
                             members, pitch, meets);
}

// In a 3 x 5 grid the new row is compared with row 0 first, then with columns 0 and 4.
int32_t bigpatch_next_row_below(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                const int32_t* regularity, const int32_t* excluded, int32_t line_type,
                                int32_t* line_out, int32_t* overlap, int32_t* repeat, const int32_t* barriers,
                                const int32_t* barrier_counts)
{
    return bigpatch_next_line(SIDE_BELOW, mesh, grid, rows, cols, regularity, excluded, line_type, line_out,
                              overlap, repeat, barriers, barrier_counts);
}

// In a 3 x 5 grid the new column is compared with column 4 first, then with rows 0 and 2.
int32_t bigpatch_next_column_left(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                  const int32_t* regularity, const int32_t* excluded, int32_t line_type,
                                  int32_t* line_out, int32_t* overlap, int32_t* repeat,
                                  const int32_t* barriers, const int32_t* barrier_counts)
{
    return bigpatch_next_line(SIDE_LEFT, mesh, grid, rows, cols, regularity, excluded, line_type, line_out,
                              overlap, repeat, barriers, barrier_counts);
}

int32_t bigpatch_next_row_above(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                const int32_t* regularity, const int32_t* excluded, int32_t line_type,
                                int32_t* line_out, int32_t* overlap, int32_t* repeat, const int32_t* barriers,
                                const int32_t* barrier_counts)
{
    return bigpatch_next_line(SIDE_ABOVE, mesh, grid, rows, cols, regularity, excluded, line_type, line_out,
                              overlap, repeat, barriers, barrier_counts);
}

int32_t bigpatch_next_column_right(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                   const int32_t* regularity, const int32_t* excluded, int32_t line_type,
                                   int32_t* line_out, int32_t* overlap, int32_t* repeat,
                                   const int32_t* barriers, const int32_t* barrier_counts)
{
    return bigpatch_next_line(SIDE_RIGHT, mesh, grid, rows, cols, regularity, excluded, line_type, line_out,
                              overlap, repeat, barriers, barrier_counts);
}
