#include "conversion/grown_grid_walk.h"

#include "runtime/alloc.h"
#include "runtime/lib_array.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The first side of a quad whose adjacency row is a that leads to quad
// other, -1 when none does.
inline int32_t first_side_to(const int32_t a[4], int32_t other)
{
#if defined(__SSE2__)
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const unsigned hit =
        unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(row, _mm_set1_epi32(other)))));
#else
    unsigned hit = 0;
    for (int s = 0; s < 4; ++s)
        hit |= unsigned(a[s] == other) << s;
#endif
    return hit ? int32_t(__builtin_ctz(hit)) : -1;
}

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
// side K + 1 was found leading right.
template <int K> bool inner_sides_fit(const int32_t a[4], int32_t up, int32_t down, int32_t left)
{
    return a[K] == up && a[(K + 2) & 3] == down && a[(K + 3) & 3] == left;
}

// Directions in the grid: 0 up, 1 right, 2 down, 3 left.  A cell whose
// top-left is corner k of its quad turns side (k + d) mod 4 of the quad
// towards direction d.
struct grid_cells
{
    const int32_t* grid;
    int32_t rows, cols;

    // The cell next to cell i (row r, column c) in direction d, -1 past the grid.
    int64_t next(int64_t i, int32_t r, int32_t c, int d) const
    {
        switch (d)
        {
        case 0:
            return r > 0 ? i - cols : -1;
        case 1:
            return c + 1 < cols ? i + 1 : -1;
        case 2:
            return r + 1 < rows ? i + cols : -1;
        default:
            return c > 0 ? i - 1 : -1;
        }
    }

    // The corner of cell i's quad that is the cell's top-left, read off the
    // side that leads to one neighbour (the rest are checked against it);
    // -1 when no side does.
    int32_t corner(const int32_t (*adjacency)[4], int64_t i, int32_t r, int32_t c) const
    {
        const int d = cols > 1 ? (c + 1 < cols ? 1 : 3) : (r + 1 < rows ? 2 : 0);
        const int32_t s = first_side_to(adjacency[grid[i]], grid[next(i, r, c, d)]);
        return s < 0 ? -1 : (s - d) & 3;
    }
};
} // namespace

int32_t grown_grid_turn(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* grid,
                        int32_t rows, int32_t cols, const quad_hash_set& members, bool* failed)
{
    *failed = false;
    const int64_t n = int64_t(rows) * cols;
    if (!mesh || !adjacency || !grid || rows < 1 || cols < 1 || n < 2)
        return -1;
    const grid_cells g{grid, rows, cols};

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
    const int32_t ks = g.corner(adjacency, start, sr, sc);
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
    // the one towards the cell it comes from.  Along the row above, its
    // cells' lower corners: left, then right.
    lib_array<int32_t> above;
    if (!above.resize_for_overwrite(2 * size_t(cols)))
    {
        *failed = true;
        return -1;
    }
    int32_t left_top = -1, left_bottom = -1; // the cell to the left's right corners
    const auto corners_fit = [&](const int32_t quad[4], const cell_corners& v, int32_t c, bool left, bool up)
    {
        if (!corners_distinct(quad) || (left && (v.tl != left_top || v.bl != left_bottom)) ||
            (up && (v.tl != above[2 * size_t(c)] || v.tr != above[2 * size_t(c) + 1])))
            return false;
        left_top = v.tr;
        left_bottom = v.br;
        above[2 * size_t(c)] = v.bl;
        above[2 * size_t(c) + 1] = v.br;
        return true;
    };
    // Inside the grid every side leads to a neighbour: the side to the
    // right's gives the corner that is the top-left, and the cases of each
    // such corner read the quad at fixed places.
    const auto inner_cell_fits = [&](int64_t i, int32_t c)
    {
        const int32_t* a = adjacency[grid[i]];
        const int32_t* v = mesh->quads[grid[i]];
        const int32_t up = grid[i - cols], down = grid[i + cols], left = grid[i - 1];
        switch (first_side_to(a, grid[i + 1]))
        {
        case 1:
            return inner_sides_fit<0>(a, up, down, left) && corners_fit(v, turned<0>(v), c, true, true);
        case 2:
            return inner_sides_fit<1>(a, up, down, left) && corners_fit(v, turned<1>(v), c, true, true);
        case 3:
            return inner_sides_fit<2>(a, up, down, left) && corners_fit(v, turned<2>(v), c, true, true);
        case 0:
            return inner_sides_fit<3>(a, up, down, left) && corners_fit(v, turned<3>(v), c, true, true);
        }
        return false;
    };
    const auto border_cell_fits = [&](int32_t r, int32_t c)
    {
        const int64_t i = int64_t(r) * cols + c;
        const int32_t q = grid[i];
        const int32_t k = g.corner(adjacency, i, r, c);
        if (k < 0)
            return false;
        // A side out of the grid may lead nowhere, back to the quad or to a
        // quad outside the grid, as the walk's look-up sees it.
        const int32_t* a = adjacency[q];
        for (int d = 0; d < 4; ++d)
        {
            const int32_t o = a[(k + d) & 3];
            const int64_t j = g.next(i, r, c, d);
            if (j >= 0 ? o != grid[j] : o >= 0 && o != q && members.contains(o))
                return false;
        }
        const int32_t* v = mesh->quads[q];
        return corners_fit(v, {v[k], v[(k + 1) & 3], v[(k + 2) & 3], v[(k + 3) & 3]}, c, c > 0, r > 0);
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
        const int64_t row = int64_t(r) * cols;
        for (int32_t c = 1; c + 1 < cols; ++c)
            if (!inner_cell_fits(row + c, c))
                return -1;
        if (!border_cell_fits(r, cols - 1))
            return -1;
    }
    return turn;
}

int32_t* grid_turned(const int32_t* grid, int32_t rows, int32_t cols, int32_t turn, int32_t* out_rows,
                     int32_t* out_cols)
{
    turn &= 3;
    const int32_t nr = turn & 1 ? cols : rows, nc = turn & 1 ? rows : cols;
    auto out = static_cast<int32_t*>(array4_new(rows * cols));
    if (!out)
        return nullptr;
    for (int32_t i = 0; i < nr; ++i)
        for (int32_t j = 0; j < nc; ++j)
        {
            // The grid's cell at row i, column j of the turned grid.
            const int32_t r = turn == 0 ? i : turn == 1 ? j : turn == 2 ? rows - 1 - i : rows - 1 - j;
            const int32_t c = turn == 0 ? j : turn == 1 ? cols - 1 - i : turn == 2 ? cols - 1 - j : i;
            out[int64_t(i) * nc + j] = grid[int64_t(r) * cols + c];
        }
    *out_rows = nr;
    *out_cols = nc;
    return out;
}
