#include "conversion/grown_grid_walk.h"

#include "conversion/quad_shared_side.h"
#include "runtime/alloc.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Whether the four corners of a quad are distinct.
inline bool corners_distinct(const int32_t v[4])
{
#if defined(__SSE2__)
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    const __m128i next = _mm_shuffle_epi32(c, _MM_SHUFFLE(0, 3, 2, 1)),
                  across = _mm_shuffle_epi32(c, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(c, next), _mm_cmpeq_epi32(c, across))) == 0;
#else
    return v[0] != v[1] && v[1] != v[2] && v[2] != v[3] && v[3] != v[0] && v[0] != v[2] && v[1] != v[3];
#endif
}

// A cell's corners from its top-left round as its quad turns.
struct cell_corners
{
    int32_t tl, tr, br, bl;
};

// The corners of a cell whose top-left is corner K of its quad v.
template <int K> cell_corners turned(const int32_t v[4])
{
    return {v[K], v[(K + 1) & 3], v[(K + 2) & 3], v[(K + 3) & 3]};
}

// Whether the sides of a cell inside the grid whose top-left is corner K of
// its quad (adjacency row a) lead up, down and left to those neighbours;
// side K + 1 was found leading right.  A side-exact table needs no look:
// the corner check makes the cell's top (left) side the same two vertices
// as the bottom (right) side of the cell above (to the left), and a
// side-exact row names another quad on exactly the sides the two share, so
// both rows name each other there; the side down is the top side of the
// cell below, checked with that cell (in full where it is a border cell).
// A quad next to itself is refused all the same: the look to the right
// finds no row naming its own quad, and one above itself would repeat a
// corner.
template <int K, bool SidesExact>
bool inner_sides_fit(const int32_t a[4], int32_t up, int32_t down, int32_t left)
{
    return SidesExact || (a[K] == up && a[(K + 2) & 3] == down && a[(K + 3) & 3] == left);
}

// Directions in the grid: 0 up, 1 right, 2 down, 3 left.  A cell whose
// top-left is corner k of its quad turns side (k + d) mod 4 of the quad
// towards direction d.
constexpr int32_t no_quad = INT32_MIN; // past the grid; never in an adjacency row

// The quads next to cell i (row r, column c) of a rows x cols grid in each
// direction.
struct neighbours
{
    int32_t at[4];
};

inline neighbours neighbours_of(const int32_t* grid, int32_t rows, int32_t cols, int64_t i, int32_t r,
                                int32_t c)
{
    return {{r > 0 ? grid[i - cols] : no_quad, c + 1 < cols ? grid[i + 1] : no_quad,
             r + 1 < rows ? grid[i + cols] : no_quad, c > 0 ? grid[i - 1] : no_quad}};
}

// The corner of a cell's quad (adjacency row a) at the cell's top-left,
// read off the side that leads to one neighbour (the rest are checked
// against it); -1 when no side does.
inline int32_t top_left_corner(const int32_t a[4], const neighbours& next, int32_t rows, int32_t cols,
                               int32_t r, int32_t c)
{
    const int d = cols > 1 ? (c + 1 < cols ? 1 : 3) : (r + 1 < rows ? 2 : 0);
    const int32_t s = first_side_leading_to(a, next.at[d]);
    return s < 0 ? -1 : (s - d) & 3;
}

// The corners a row's cells share with their neighbours: the line of
// lattice corners between the row above and this one (cols + 1 of them),
// and the right corners of the cell to the left.  Below the first row the
// line's corners stand for those of the cells above: a cell meeting them
// there, and its left neighbour at its lower left, also meets that
// neighbour at its upper left, which the neighbour met at the line.
struct corner_rows
{
    int32_t* line;
    int32_t left_top = -1, left_bottom = -1;

    // Whether a cell at column c whose quad has the corners quad (v from its
    // top-left) meets the cells to the left and above (where there are
    // such) at their corners; it then takes their place.  last: c is the
    // last column.
    bool fit(const int32_t quad[4], const cell_corners& v, int32_t c, bool left, bool up, bool last)
    {
        if (!corners_distinct(quad) || (left && v.bl != left_bottom) ||
            (up ? v.tl != line[c] || v.tr != line[c + 1] : left && v.tl != left_top))
            return false;
        left_top = v.tr;
        left_bottom = v.br;
        line[c] = v.bl;
        if (last)
            line[c + 1] = v.br;
        return true;
    }
};

// Whether the cells of a row inside the grid (row: its first cell, of cols)
// between its first and last fit their neighbours.  Inside the grid every
// side leads to a neighbour: the side to the right's gives the corner that
// is the top-left, and the cases of each such corner read the quad at fixed
// places.  Kept apart from the border cells' check, whose state would
// otherwise crowd the row's out of registers.
template <bool SidesExact>
[[gnu::noinline]] bool inner_run_fits(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* row,
                                      int32_t cols, corner_rows& lattice)
{
    corner_rows at = lattice; // kept in registers along the row
    for (int32_t c = 1; c + 1 < cols; ++c)
    {
        const int32_t* cell = row + c;
        const int32_t* a = adjacency[*cell];
        const int32_t* v = mesh->quads[*cell];
        const int32_t up = cell[-cols], down = cell[cols], left = cell[-1];
        bool fits = false;
        switch (first_side_leading_to(a, cell[1]))
        {
        case 1:
            fits = inner_sides_fit<0, SidesExact>(a, up, down, left) &&
                   at.fit(v, turned<0>(v), c, true, true, false);
            break;
        case 2:
            fits = inner_sides_fit<1, SidesExact>(a, up, down, left) &&
                   at.fit(v, turned<1>(v), c, true, true, false);
            break;
        case 3:
            fits = inner_sides_fit<2, SidesExact>(a, up, down, left) &&
                   at.fit(v, turned<2>(v), c, true, true, false);
            break;
        case 0:
            fits = inner_sides_fit<3, SidesExact>(a, up, down, left) &&
                   at.fit(v, turned<3>(v), c, true, true, false);
            break;
        }
        if (!fits)
            return false;
    }
    lattice = at;
    return true;
}

// grown_grid_turn with the grid's own quads told by owners or, without
// them, by the ascending list.  Inline in each of its two callers, which
// then test the one way they are given: the covers of scanned meshes check
// grids of a few cells by the hundred thousand.
[[gnu::always_inline]] inline int32_t turn_of_grid(const tri_mesh* mesh, const int32_t (*adjacency)[4],
                                                   const int32_t* grid, int32_t rows, int32_t cols,
                                                   const int32_t* ascending, const grid_owners* owners,
                                                   bool* failed, bool sides_exact)
{
    *failed = false;
    const int64_t n = int64_t(rows) * cols;
    if (!mesh || !adjacency || !grid || rows < 1 || cols < 1 || n < 2)
        return -1;

    // Once every side is known to lead to the cell's neighbour there or out
    // of the grid, only corner cells have two sides next to each other that
    // lead out: the walk starts at the one of least quad index, its first
    // such pair of sides taken as top and left.  Where that puts the top
    // side is the turn.
    const int64_t corners[4] = {0, cols - 1, n - 1, n - cols};
    int64_t start = corners[0];
    for (const int64_t i : corners)
        if (grid[i] < grid[start])
            start = i;
    const int32_t sr = int32_t(start / cols), sc = int32_t(start % cols);
    const int32_t ks = top_left_corner(adjacency[grid[start]], neighbours_of(grid, rows, cols, start, sr, sc),
                                       rows, cols, sr, sc);
    if (ks < 0)
        return -1;
    const unsigned out = unsigned(sr == 0) | unsigned(sc + 1 == cols) << 1 | unsigned(sr + 1 == rows) << 2 |
                         unsigned(sc == 0) << 3;
    int32_t turn = -1;
    for (int k = 0; k < 4 && turn < 0; ++k)
    {
        const int d = (k - ks) & 3;
        if ((out >> d & 1) && (out >> ((d + 3) & 3) & 1))
            turn = d;
    }
    if (turn < 0)
        return -1;

    // The walk crosses each side between neighbours once and reads the
    // corner it arrives at off the first side of the quad beyond holding the
    // two corners of the side crossed.  Where every quad has four distinct
    // corners and neighbours share the corners they meet at, that side is
    // the one towards the cell it comes from.  The line of corners above a
    // row lies on the stack for the narrow grids the covers store by the
    // hundred thousand.
    constexpr int32_t on_stack = 128;
    int32_t stack_line[on_stack + 1];
    lib_array<int32_t> heap_line;
    if (cols > on_stack && !heap_line.resize_for_overwrite(size_t(cols) + 1))
    {
        *failed = true;
        return -1;
    }
    corner_rows lattice{cols > on_stack ? heap_line.data() : stack_line};
    const auto border_cell_fits = [&](int32_t r, int32_t c)
    {
        const int64_t i = int64_t(r) * cols + c;
        const int32_t q = grid[i];
        const neighbours next = neighbours_of(grid, rows, cols, i, r, c);
        const int32_t* a = adjacency[q];
        const int32_t k = top_left_corner(a, next, rows, cols, r, c);
        if (k < 0)
            return false;
        // A side out of the grid may lead nowhere, back to the quad or to a
        // quad outside the grid, as the walk's look-up sees it.
        for (int d = 0; d < 4; ++d)
        {
            const int32_t o = a[(k + d) & 3];
            if (next.at[d] != no_quad
                    ? o != next.at[d]
                    : o >= 0 && o != q &&
                          (owners ? owners->holds(o) : std::binary_search(ascending, ascending + n, o)))
                return false;
        }
        const int32_t* v = mesh->quads[q];
        return lattice.fit(v, {v[k], v[(k + 1) & 3], v[(k + 2) & 3], v[(k + 3) & 3]}, c, c > 0, r > 0,
                           c + 1 == cols);
    };
    for (int32_t r = 0; r < rows; ++r)
    {
        if (r == 0 || r + 1 == rows || cols < 3)
        {
            for (int32_t c = 0; c < cols; ++c)
                if (!border_cell_fits(r, c))
                    return -1;
            continue;
        }
        if (!border_cell_fits(r, 0))
            return -1;
        const int32_t* const row = grid + int64_t(r) * cols;
        if (!(sides_exact ? inner_run_fits<true>(mesh, adjacency, row, cols, lattice)
                          : inner_run_fits<false>(mesh, adjacency, row, cols, lattice)))
            return -1;
        if (!border_cell_fits(r, cols - 1))
            return -1;
    }
    return turn;
}

} // namespace

int32_t grown_grid_turn(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* grid,
                        int32_t rows, int32_t cols, const int32_t* ascending, bool* failed, bool sides_exact)
{
    return turn_of_grid(mesh, adjacency, grid, rows, cols, ascending, nullptr, failed, sides_exact);
}

int32_t grown_grid_turn(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* grid,
                        int32_t rows, int32_t cols, const grid_owners& owners, bool* failed, bool sides_exact)
{
    return turn_of_grid(mesh, adjacency, grid, rows, cols, nullptr, &owners, failed, sides_exact);
}

int32_t* grid_turned(const int32_t* grid, int32_t rows, int32_t cols, int32_t turn, int32_t* out_rows,
                     int32_t* out_cols)
{
    turn &= 3;
    const int32_t nr = turn & 1 ? cols : rows, nc = turn & 1 ? rows : cols;
    auto out = static_cast<int32_t*>(array4_new(rows * cols));
    if (!out)
        return nullptr;
    // The grid's cell at row i, column j of the turned grid lies at
    // first + i * down + j * across.
    const int64_t last_row = int64_t(rows - 1) * cols;
    const int64_t first = turn == 0 ? 0 : turn == 1 ? cols - 1 : turn == 2 ? last_row + cols - 1 : last_row;
    const int64_t down = turn == 0 ? cols : turn == 1 ? -1 : turn == 2 ? -cols : 1;
    const int64_t across = turn == 0 ? 1 : turn == 1 ? cols : turn == 2 ? -1 : -cols;
    const auto copy = [&](int32_t i0, int32_t i1, int32_t j0, int32_t j1)
    {
        for (int32_t i = i0; i < i1; ++i)
        {
            const int32_t* from = grid + first + i * down + j0 * across;
            int32_t* to = out + int64_t(i) * nc;
            for (int32_t j = j0; j < j1; ++j, from += across)
                to[j] = *from;
        }
    };
    // A quarter turn reads the grid down its columns: in tiles, the rows a
    // tile reads stay in the cache while it is written.  The small grids
    // the covers store by the hundred thousand are one tile.
    constexpr int32_t tile = 16;
    if (nr <= tile && nc <= tile)
        copy(0, nr, 0, nc);
    else
        for (int32_t i0 = 0; i0 < nr; i0 += tile)
            for (int32_t j0 = 0; j0 < nc; j0 += tile)
                copy(i0, std::min(i0 + tile, nr), j0, std::min(j0 + tile, nc));
    *out_rows = nr;
    *out_cols = nc;
    return out;
}
