#include "conversion/bigpatch_square.h"

#include "conversion/quad_hash_set.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>

namespace
{
// A growth direction: the sides the new column and the new row come from,
// the turn from the first shared corner c of the column-end and row-end
// quads to the side of the column-end quad that leads to the corner quad,
// and where the old square lies in the new one.
struct square_direction
{
    grid_side column;
    grid_side row;
    int32_t corner_turn;
    int32_t square_row; // offset of the old square in the new grid
    int32_t square_col;
};

constexpr square_direction directions[4] = {
    {SIDE_RIGHT, SIDE_BELOW, 3, 0, 0},
    {SIDE_LEFT, SIDE_BELOW, 0, 0, 1},
    {SIDE_LEFT, SIDE_ABOVE, 3, 1, 1},
    {SIDE_RIGHT, SIDE_ABOVE, 0, 1, 0},
};

struct overlap_result
{
    bool equal;   // the new column or row is the square's far column or row
    bool partial; // some test found a partial overlap
};

// The six comparisons of a new column and row with the square: each with
// its far line, then with the two lines that meet its side.  False on failure.
bool compare_with_square(const int32_t* grid, int32_t n, int32_t pitch, const square_direction& d,
                         const int32_t* column, const int32_t* row, overlap_result& out)
{
    const int32_t far_col = d.column == SIDE_RIGHT ? 0 : n - 1, far_row = d.row == SIDE_BELOW ? 0 : n - 1;
    const int32_t results[6] = {
        grid_line_overlap(grid, column, n, 0, far_col, n, n, pitch),
        grid_line_overlap(grid, row, n, 1, far_row, n, n, pitch),
        grid_line_overlap(grid, column, n, 1, 0, n, n, pitch),
        grid_line_overlap(grid, column, n, 1, n - 1, n, n, pitch),
        grid_line_overlap(grid, row, n, 0, 0, n, n, pitch),
        grid_line_overlap(grid, row, n, 0, n - 1, n, n, pitch),
    };
    if (std::any_of(results, results + 6, [](int32_t r) { return r < 0; }))
        return false;
    out.equal = results[0] == OVERLAP_FULL || results[1] == OVERLAP_FULL;
    // A line whose quads all lie on a line that meets its side overlaps the
    // square as much as a partial overlap does.
    out.partial = results[0] == OVERLAP_PARTIAL || results[1] == OVERLAP_PARTIAL ||
                  std::any_of(results + 2, results + 6, [](int32_t r) { return r != OVERLAP_NONE; });
    return true;
}

// The comparisons, left out when members (or null) shows that no quad of
// the column or the row is in the square.
bool compare_outside_members(const int32_t* grid, int32_t n, int32_t pitch, const square_direction& d,
                             const int32_t* column, const int32_t* row, const quad_hash_set* members,
                             overlap_result& out)
{
    if (members && !members->any_of(column, n) && !members->any_of(row, n))
    {
        out = {false, false};
        return true;
    }
    return compare_with_square(grid, n, pitch, d, column, row, out);
}

// Writes the candidates of the side into line and tests them: the first
// missing one ends the walk, so a side that runs along the mesh's boundary
// costs one cell, not the whole side.  Where the whole side fits, met tells
// whether some candidate is in members (false without them).  The walk,
// the fit test and the look-up run as loops of their own, each with its
// state in registers.
bool line_fit(const side_cursor& candidate, int32_t* line, int32_t exempt, const quad_fit_test& quad_fits,
              int32_t bigpatch_type, const quad_hash_set* members, bool& met)
{
    const int32_t n = candidate.length();
    bool complete = true;
    candidate.walk(
        [&](int32_t i, int32_t q)
        {
            line[i] = q;
            return complete = q >= 0;
        });
    const int32_t exempt_at = bigpatch_type == 1 ? exempt : -1;
    if (!complete || quad_fits.first_unfit(line, n, [&](int32_t i) { return i == exempt_at; }) < n)
        return false;
    met = members && members->any_of(line, n);
    return true;
}

// Whether the first candidate of the side exists and fits, as line_fit
// tests it.
bool first_cell_fits(const side_cursor& candidate, int32_t exempt, const quad_fit_test& quad_fits,
                     int32_t bigpatch_type)
{
    const int32_t q = candidate.sides_exact() ? candidate.beyond<true>(0) : candidate.beyond<false>(0);
    return q >= 0 && quad_fits(q, bigpatch_type == 1 && exempt == 0);
}

// First corner of quad a that is also a corner of quad b, or -1.
int32_t first_shared_corner(const int32_t* a, const int32_t* b)
{
    for (int32_t k = 0; k < 4; ++k)
        if (std::find(b, b + 4, a[k]) != b + 4)
            return k;
    return -1;
}

// Up to four growth directions, in the order they are tried.
struct direction_list
{
    int32_t at[4];
    int32_t count = 0;

    void push_back(int32_t d) { at[count++] = d; }
    const int32_t* begin() const { return at; }
    const int32_t* end() const { return at + count; }
};

// The directions to try, in order; false when the type-1 square has two or
// more irregular corner quads (nothing tried).
bool directions_to_try(const tri_mesh* mesh, const int32_t* grid, int32_t n, int32_t pitch,
                       const int32_t* regularity, int32_t bigpatch_type, direction_list& out)
{
    if (bigpatch_type == 0)
    {
        for (int32_t d = 0; d < 4; ++d)
            out.push_back(d);
        return true;
    }
    if (n == 1)
    {
        if (const int32_t k = first_irregular_corner(mesh, grid[0], regularity); k >= 0)
            out.push_back(k);
        return true;
    }
    const int64_t last_row = int64_t(n - 1) * pitch;
    const int32_t corners[4] = {grid[0], grid[n - 1], grid[last_row + n - 1], grid[last_row]};
    int32_t irregular = 0, first = -1;
    for (int32_t d = 0; d < 4; ++d)
        if (!quad_fully_regular(mesh, corners[d], regularity))
        {
            ++irregular;
            if (first < 0)
                first = d;
        }
    if (irregular >= 2)
        return false;
    if (first >= 0)
        out.push_back(first);
    return true;
}

int32_t* place(const int32_t* grid, int32_t n, int32_t direction, const int32_t* added)
{
    const int32_t m = n + 1;
    auto out = static_cast<int32_t*>(array4_new(m * m));
    if (!out)
        return nullptr;
    const square_step_places at = square_step_places_of(direction, n);
    for (int32_t r = 0; r < n; ++r)
        std::copy_n(grid + r * n, n, out + (r + at.square_row) * m + at.square_col);
    for (int32_t i = 0; i < n; ++i)
    {
        out[(i + at.square_row) * m + at.column] = added[i];
        out[at.row * m + i + at.square_col] = added[n + i];
    }
    out[at.row * m + at.column] = added[2 * n];
    return out;
}

enum class attempt
{
    grown,
    unfit,   // a missing, unusable or irregular quad
    blocked, // the new line is the far line, or a barrier is in the way
    stop,    // the flag is set: the caller steps back
    failed,
};
} // namespace

square_step_places square_step_places_of(int32_t direction, int32_t n)
{
    const square_direction& d = directions[direction];
    return {d.square_row, d.square_col, d.column == SIDE_RIGHT ? n : 0, d.row == SIDE_BELOW ? n : 0};
}

int32_t bigpatch_corners_share_irregular_vertex(const tri_mesh* mesh, const int32_t* grid, int32_t rows,
                                                int32_t cols, const int32_t* regularity, int32_t pitch)
{
    if (!grid_fits(mesh, grid, rows, cols, pitch) || !regularity)
        return -1;
    const int64_t last_row = int64_t(rows - 1) * (pitch > 0 ? pitch : cols);
    std::array<int32_t, 4> corners = {grid[0], grid[cols - 1], grid[last_row], grid[last_row + cols - 1]};
    std::sort(corners.begin(), corners.end());
    const auto end = std::unique(corners.begin(), corners.end());
    std::array<int32_t, 16> vertices;
    size_t count = 0;
    for (auto it = corners.begin(); it != end; ++it)
        for (const int32_t v : mesh->quads[*it])
            if (v < 0 || v >= mesh->numv || regularity[v] != regular_valence)
                vertices[count++] = v;
    std::sort(vertices.begin(), vertices.begin() + count);
    return std::adjacent_find(vertices.begin(), vertices.begin() + count) != vertices.begin() + count ? 1 : 0;
}

int32_t* bigpatch_grow_square_step(const tri_mesh* mesh, const int32_t* grid, int32_t n,
                                   const int32_t* regularity, const int32_t* excluded, int32_t bigpatch_type,
                                   int32_t* flag, const int32_t* barriers, int32_t* barrier_counts,
                                   int32_t* direction)
{
    if (!grid_fits(mesh, grid, n, n))
    {
        if (flag)
            *flag = -1;
        print_warning("bigpatch_grow_square(): the grid or its arguments do not fit the mesh\n");
        return nullptr;
    }
    int32_t ignored_flag = 0;
    if (!flag)
        flag = &ignored_flag;
    // The quads a step adds, in one block: the new column, the new row and
    // the corner quad between them.
    lib_array<int32_t> added;
    if (!added.resize_for_overwrite(size_t(2 * n + 1)))
    {
        *flag = -1;
        return nullptr;
    }
    const int32_t taken = bigpatch_square_step_of_grown_grid(mesh, grid, n, n, regularity, excluded, bigpatch_type,
                                                             flag, barriers, barrier_counts, nullptr, added.data());
    if (taken < 0)
        return nullptr;
    int32_t* const grown = place(grid, n, taken, added.data());
    if (!grown)
    {
        *flag = -1;
        return nullptr;
    }
    if (direction)
        *direction = taken;
    return grown;
}

int32_t bigpatch_square_step_of_grown_grid(const tri_mesh* mesh, const int32_t* grid, int32_t n, int32_t pitch,
                                           const int32_t* regularity, const int32_t* excluded,
                                           int32_t bigpatch_type, int32_t* flag, const int32_t* barriers,
                                           int32_t* barrier_counts, quad_hash_set* members, int32_t* added)
{
    int32_t ignored_flag = 0;
    if (!flag)
        flag = &ignored_flag;
    *flag = 0;
    if (!grid_shape_fits(mesh, grid, n, n) || pitch < n || int64_t(n + 1) * (n + 1) > INT32_MAX || !regularity ||
        (bigpatch_type != 0 && bigpatch_type != 1) || (shvec_size(barriers) > 0 && !barrier_counts) || !added)
    {
        print_warning("bigpatch_grow_square(): the grid or its arguments do not fit the mesh\n");
        *flag = -1;
        return -1;
    }
    int32_t* const column = added;
    int32_t* const row = column + n;
    const int32_t nadded = 2 * n + 1;
    direction_list tried;
    if (!directions_to_try(mesh, grid, n, pitch, regularity, bigpatch_type, tried))
    {
        *flag = bigpatch_corners_share_irregular_vertex(mesh, grid, n, n, regularity, pitch);
        return -1;
    }

    const quad_fit_test quad_fits(mesh, excluded, regularity);
    const scoped_table table = scoped_adjacency_table(mesh);
    const auto try_direction = [&](const square_direction& d) -> attempt
    {
        // The cells next to the anchor corner continue the square's sides.
        const int32_t column_end = d.row == SIDE_BELOW ? n - 1 : 0,
                      row_end = d.column == SIDE_RIGHT ? n - 1 : 0;
        // A direction that runs into the boundary or a crease is nearly
        // always refused at a line's first cell: both first cells are
        // tried before either line is walked.
        const side_cursor column_side(mesh, grid, n, n, d.column, pitch, table),
            row_side(mesh, grid, n, n, d.row, pitch, table);
        const int32_t column_exempt = n - 1 - column_end, row_exempt = n - 1 - row_end;
        bool column_met = false, row_met = false;
        if (!first_cell_fits(column_side, column_exempt, quad_fits, bigpatch_type) ||
            !first_cell_fits(row_side, row_exempt, quad_fits, bigpatch_type) ||
            !line_fit(column_side, column, column_exempt, quad_fits, bigpatch_type, members, column_met) ||
            !line_fit(row_side, row, row_exempt, quad_fits, bigpatch_type, members, row_met))
            return attempt::unfit;
        const int32_t* x = mesh->quads[column[column_end]];
        const int32_t c = first_shared_corner(x, mesh->quads[row[row_end]]);
        const int32_t corner = c < 0 ? -1 : quad_across(mesh, column[column_end], (c + d.corner_turn) % 4);
        if (corner < 0 || !quad_fits(corner, bigpatch_type != 0))
            return attempt::unfit;
        added[2 * n] = corner;
        if (bigpatch_type == 1)
        {
            const int32_t distinct =
                first_irregular_vertices_distinct(mesh, added, nadded, regularity, nullptr);
            if (distinct < 0)
                return attempt::failed;
            if (distinct == 0)
                return attempt::unfit;
        }
        // The walks looked the new lines up in members: the comparisons
        // are left out where neither met the square.
        overlap_result overlap{};
        if (members && !column_met && !row_met)
            overlap = {false, false};
        else if (!compare_with_square(grid, n, pitch, d, column, row, overlap))
            return attempt::failed;
        if (overlap.equal && bigpatch_type == 0)
            return attempt::blocked;
        if (overlap.equal || overlap.partial)
        {
            *flag = 1;
            return attempt::stop;
        }
        // The added quads are quads of the mesh, which the test would check
        // first: without barriers it has nothing more to find.
        const int32_t conflict = shvec_size(barriers) > 0
                                     ? barrier_edge_conflict(mesh, added, nadded, barriers, barrier_counts, 1)
                                     : 0;
        if (conflict < 0)
            return attempt::failed;
        if (conflict > 0)
            return attempt::blocked;
        if (members && !members->insert(added, size_t(nadded)))
            return attempt::failed;
        return attempt::grown;
    };

    bool blocked = false;
    for (const int32_t t : tried)
    {
        switch (try_direction(directions[t]))
        {
        case attempt::grown:
            return t;
        case attempt::failed:
            *flag = -1;
            return -1;
        case attempt::stop:
            return -1;
        case attempt::blocked:
            blocked = true;
            break;
        case attempt::unfit:
            break;
        }
    }
    if (bigpatch_type == 1)
        *flag = bigpatch_corners_share_irregular_vertex(mesh, grid, n, n, regularity, pitch);
    // Unfit quads may hide that the square has already reached around onto
    // itself: look right and down once more, without the fitness tests.
    if (!blocked && side_candidates(mesh, grid, n, n, SIDE_RIGHT, column, pitch) == 0 &&
        side_candidates(mesh, grid, n, n, SIDE_BELOW, row, pitch) == 0)
    {
        overlap_result overlap{};
        if (!compare_outside_members(grid, n, pitch, directions[0], column, row, members, overlap))
        {
            *flag = -1;
            return -1;
        }
        if (overlap.partial)
            *flag = 1;
    }
    return -1;
}

int32_t* bigpatch_grow_square(const tri_mesh* mesh, const int32_t* grid, int32_t n, const int32_t* regularity,
                              const int32_t* excluded, int32_t bigpatch_type, int32_t* flag,
                              const int32_t* barriers, int32_t* barrier_counts)
{
    return bigpatch_grow_square_step(mesh, grid, n, regularity, excluded, bigpatch_type, flag, barriers,
                                     barrier_counts, nullptr);
}
