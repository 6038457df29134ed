#include "conversion/quad_set_grid.h"

#include "conversion/bigpatch_grid.h"
#include "conversion/quad_shared_side.h"
#include "conversion/vertex_edge_index.h"
#include "runtime/alloc.h"
#include "runtime/lib_array.h"
#include "runtime/sorted_positions.h"

#include <algorithm>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// A cell of the walk: the position of its quad in the set and the corner
// that is its top-left.
struct cell
{
    int32_t pos;
    int32_t k;
};

// The side of quad b that holds the same two corners as side s of quad a.
// Bit e of each mask says corner e of b is x (or y); side e matches when
// corners e and e + 1 are x and y in either order, and the first one counts.
inline int32_t matching_side(const tri_mesh* m, int32_t a, int32_t s, int32_t b)
{
    const int32_t x = m->quads[a][s & 3], y = m->quads[a][(s + 1) & 3];
#if defined(__SSE2__)
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m->quads[b]));
    const auto at = [&](int32_t v)
    { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c, _mm_set1_epi32(v))))); };
    const unsigned at_x = at(x), at_y = at(y);
#else
    const int32_t* c = m->quads[b];
    unsigned at_x = 0, at_y = 0;
    for (int e = 0; e < 4; ++e)
    {
        at_x |= unsigned(c[e] == x) << e;
        at_y |= unsigned(c[e] == y) << e;
    }
#endif
    const auto next = [](unsigned bits) { return ((bits >> 1) | (bits << 3)) & 15u; };
    const unsigned match = (at_x & next(at_y)) | (at_y & next(at_x));
    return match ? int32_t(__builtin_ctz(match)) : -1;
}

// Positions in a short list (at most `most` entries), hashed on the stack;
// as a bisection of the list finds them: a repeated value gives its first
// position, any other value -1.
class short_positions
{
public:
    static constexpr int32_t most = 64;
    void init(const int32_t* list, int32_t n)
    {
        std::fill(std::begin(at_), std::end(at_), -1);
        for (int32_t i = 0; i < n; ++i)
        {
            uint32_t h = slot(list[i]);
            while (at_[h] >= 0 && key_[h] != list[i])
                h = (h + 1) & (size - 1);
            if (at_[h] < 0)
            {
                key_[h] = list[i];
                at_[h] = i;
            }
        }
    }
    int32_t operator()(int32_t value) const
    {
        for (uint32_t h = slot(value);; h = (h + 1) & (size - 1))
            if (at_[h] < 0 || key_[h] == value)
                return at_[h];
    }

private:
    static constexpr uint32_t size = 2 * most; // never more than half full
    static_assert(size == 1u << 7, "slots are the hash's top seven bits");
    static uint32_t slot(int32_t value) { return (uint32_t(value) * 2654435761u) >> 25; }
    int32_t key_[size];
    int32_t at_[size]; // -1 where empty
};

template <class positions> struct walker
{
    const tri_mesh* m;
    const int32_t* set;
    const int32_t (*adjacency)[4];
    const positions& position;

    // The position of the quad across side s of the quad at pos, or -1
    // where it is not in the set (or is the quad itself).  Asked only for
    // the sides the walk crosses: about two per quad, not all four.
    int32_t neighbour(int32_t pos, int32_t s) const
    {
        const int32_t other = adjacency[set[pos]][s];
        return other != set[pos] ? position(other) : -1;
    }

    // The cell across side (c.k + turn) of c, with its top-left corner
    // placed so that it continues the grid; pos -1 when there is none.
    cell step(cell c, int turn) const
    {
        const int32_t s = (c.k + turn) & 3;
        const int32_t next = neighbour(c.pos, s);
        if (next < 0)
            return {-1, 0};
        const int32_t e = matching_side(m, set[c.pos], s, set[next]);
        if (e < 0)
            return {-1, 0};
        // Entering from the left (turn 1) the shared side is the new left
        // side; from above (turn 2) the new top side.
        return {next, turn == 1 ? (e + 1) & 3 : e};
    }
};

// The walk of quad_set_grid over a set of two or more quads, whose
// positions position gives.
template <class positions>
int32_t* walk_set(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* set, int32_t n,
                  const positions& position, int32_t* rows, int32_t* cols, int32_t* closure, bool* failed)
{
    const walker<positions> w{mesh, set, adjacency, position};
    // Start at a corner quad (top and left sides free), else at a quad with
    // a free top side, else anywhere.  Two free sides next to each other are
    // an even and an odd one: a quad with neighbours across sides 0 and 2 is
    // no corner, which two look-ups show for each inner quad instead of four.
    cell start{-1, 0};
    for (int pass = 0; pass < 2 && start.pos < 0; ++pass)
        for (int32_t i = 0; i < n && start.pos < 0; ++i)
        {
            if (pass == 0 && w.neighbour(i, 0) >= 0 && w.neighbour(i, 2) >= 0)
                continue;
            for (int k = 0; k < 4 && start.pos < 0; ++k)
                if (w.neighbour(i, k) < 0 && (pass == 1 || w.neighbour(i, (k + 3) & 3) < 0))
                    start = {i, k};
        }
    if (start.pos < 0)
        start = {0, 0};

    // A grid holds each quad of the set once: room for all of them at once,
    // on the stack for the small sets the merges try by the hundred thousand.
    constexpr int32_t on_stack = 64;
    cell stack_grid[on_stack];
    uint8_t stack_seen[on_stack] = {};
    lib_array<cell> heap_grid;
    lib_array<uint8_t> heap_seen;
    if (n > on_stack && (!heap_grid.resize_for_overwrite(size_t(n)) || !heap_seen.resize(size_t(n), 0)))
    {
        *failed = true;
        return nullptr;
    }
    cell* const grid = n > on_stack ? heap_grid.data() : stack_grid;
    uint8_t* const seen = n > on_stack ? heap_seen.data() : stack_seen;
    int32_t placed = 0; // cells in grid; the seen marks keep it within n
    int32_t width = -1;
    bool wrap_rows = false, wrap_cols = false;
    for (cell row = start; row.pos >= 0;)
    {
        int32_t length = 0;
        bool wrapped = false;
        for (cell c = row; c.pos >= 0;)
        {
            if (seen[size_t(c.pos)])
                return nullptr;
            seen[size_t(c.pos)] = 1;
            grid[placed++] = c;
            ++length;
            c = w.step(c, 1);
            if (c.pos == row.pos)
            {
                wrapped = true;
                break;
            }
        }
        if (width < 0)
        {
            width = length;
            wrap_rows = wrapped;
        }
        else if (length != width || wrapped != wrap_rows)
            return nullptr;
        row = w.step(row, 2);
        if (row.pos == start.pos)
        {
            wrap_cols = true;
            break;
        }
    }
    const int32_t height = placed / width;
    if (placed != n || (wrap_cols && !wrap_rows))
        return nullptr;
    // Every cell's lower neighbour must be the cell below it.
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
        {
            const cell below = w.step(grid[size_t(r) * size_t(width) + size_t(c)], 2);
            const int32_t want = r + 1 < height ? grid[size_t(r + 1) * size_t(width) + size_t(c)].pos
                                 : wrap_cols    ? grid[size_t(c)].pos
                                                : -1;
            if (below.pos != want)
                return nullptr;
        }
    auto out = static_cast<int32_t*>(array4_new(n));
    if (!out)
    {
        *failed = true;
        return nullptr;
    }
    for (int32_t i = 0; i < n; ++i)
        out[i] = set[grid[size_t(i)].pos];
    *rows = height;
    *cols = width;
    *closure = wrap_cols ? 2 : wrap_rows ? 1 : 0;
    return out;
}
} // namespace

int32_t (*quad_adjacency(const tri_mesh* mesh, bool* sides_exact, bool keys_checked))[4]
{
    if (sides_exact)
        *sides_exact = false;
    const int32_t nquad = mesh_quad_total(mesh);
    auto table = static_cast<int32_t(*)[4]>(lib_malloc(sizeof(int32_t[4]) * size_t(std::max(nquad, 1))));
    lib_array<int32_t> quad_of; // per triangle, its quad
    if (!table || !quad_of.resize(size_t(mesh->numf), -1))
    {
        lib_free(table);
        return nullptr;
    }
    for (int32_t q = 0; q < nquad; ++q)
        for (int k = 0; k < 2; ++k)
            if (mesh->quad_tris[q][k] >= 0 && mesh->quad_tris[q][k] < mesh->numf)
                quad_of[size_t(mesh->quad_tris[q][k])] = q;
    // Each edge names its two faces: the sides it is of in their quads take
    // each other's quad (or -1) straight off it.  A side no edge reaches so
    // (a quad not among its edge's faces, a side repeated in its quad) is
    // then looked up by its ends.
    const auto quad_of_face = [&](int32_t f) { return f >= 0 && f < mesh->numf ? quad_of[size_t(f)] : -1; };
    // Any side of q with the ends lo, hi: all such sides take the same quad.
    const auto side_of = [&](int32_t q, int32_t lo, int32_t hi)
    {
        return quad_side_with_ends(mesh->quads[q], lo, hi);
    };
    constexpr int32_t unset = -2;
    std::fill(&table[0][0], &table[0][0] + 4 * size_t(nquad), unset);
    size_t filled = 0;
    const auto put = [&](int32_t q, int32_t s, int32_t other)
    {
        filled += table[q][s] == unset;
        table[q][s] = other;
    };
    // The table is side-exact when every entry is filled here, wherever an
    // edge joins two quads it is a side of both, and the edge keys ascend
    // strictly (lo < hi).  Then each side of a quad is the one edge of its
    // key that wrote it, so two quads with that side in common are that
    // edge's two quads, which it names to each other; and a quad it names
    // has it as a side.
    bool joined_sides = true;
    const int32_t nume = mesh->edges && mesh->edge_faces ? mesh->nume : 0;
    for (int32_t e = 0; e < nume; ++e)
    {
        const int32_t a = quad_of_face(mesh->edge_faces[e][0]), b = quad_of_face(mesh->edge_faces[e][1]);
        const int32_t lo = mesh->edges[e][0], hi = mesh->edges[e][1];
        if (a >= 0)
        {
            if (const int32_t s = side_of(a, lo, hi); s >= 0)
                put(a, s, b != a ? b : -1);
            else
                joined_sides &= b < 0 || b == a;
        }
        if (b >= 0 && b != a)
        {
            if (const int32_t s = side_of(b, lo, hi); s >= 0)
                put(b, s, a);
            else
                joined_sides &= a < 0;
        }
    }
    if (filled == 4 * size_t(nquad))
    {
        if (sides_exact && joined_sides)
        {
            // Keys (lo < hi) ascending strictly as words, lo high, are distinct.
            bool ascending = true;
            uint64_t previous = 0;
            for (int32_t e = 0; !keys_checked && e < nume; ++e)
            {
                const int32_t lo = mesh->edges[e][0], hi = mesh->edges[e][1];
                const uint64_t word = uint64_t(uint32_t(lo)) << 32 | uint32_t(hi);
                ascending &= lo < hi && (e == 0 || previous < word);
                previous = word;
            }
            *sides_exact = ascending;
        }
        return table;
    }
    vertex_edge_index edges;
    if (!edges.build(mesh))
    {
        lib_free(table);
        return nullptr;
    }
    for (int32_t q = 0; q < nquad; ++q)
        for (int s = 0; s < 4; ++s)
        {
            if (table[q][s] != unset)
                continue;
            const int32_t e = edges.find(mesh->quads[q][s], mesh->quads[q][(s + 1) & 3]);
            int32_t other = -1;
            for (int k = 0; e >= 0 && k < 2; ++k)
            {
                const int32_t o = quad_of_face(mesh->edge_faces[e][k]);
                if (o >= 0 && o != q)
                    other = o;
            }
            table[q][s] = other;
        }
    return table;
}

int32_t* quad_set_grid(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* set, int32_t n,
                       int32_t* rows, int32_t* cols, int32_t* closure, bool* failed)
{
    *failed = false;
    *rows = *cols = 0;
    *closure = 0;
    if (n < 1)
        return nullptr;
    if (n == 1)
    {
        // A lone quad has no neighbour in the set, so its walk is one open
        // cell, whatever its sides: the cover stores many such pieces.
        auto out = static_cast<int32_t*>(array4_new(1));
        if (!out)
        {
            *failed = true;
            return nullptr;
        }
        out[0] = set[0];
        *rows = *cols = 1;
        return out;
    }
    // A short set is hashed on the stack where its positions would be
    // sought by bisection: the merges try such sets by the hundred thousand.
    const int32_t range = mesh_quad_total(mesh);
    if (n <= short_positions::most && (range <= 0 || int64_t(n) * 16 < int64_t(range)))
    {
        short_positions position;
        position.init(set, n);
        return walk_set(mesh, adjacency, set, n, position, rows, cols, closure, failed);
    }
    sorted_positions position;
    if (!position.init(set, n, range))
    {
        *failed = true;
        return nullptr;
    }
    return walk_set(mesh, adjacency, set, n, position, rows, cols, closure, failed);
}
