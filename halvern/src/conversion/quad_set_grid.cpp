#include "conversion/quad_set_grid.h"

#include "conversion/bigpatch_grid.h"
#include "conversion/vertex_edge_index.h"
#include "runtime/alloc.h"
#include "runtime/lib_array.h"
#include "runtime/sorted_positions.h"

#include <algorithm>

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
int32_t matching_side(const tri_mesh* m, int32_t a, int32_t s, int32_t b)
{
    const int32_t x = m->quads[a][s & 3], y = m->quads[a][(s + 1) & 3];
    for (int e = 0; e < 4; ++e)
    {
        const int32_t p = m->quads[b][e], q = m->quads[b][(e + 1) & 3];
        if ((p == x && q == y) || (p == y && q == x))
            return e;
    }
    return -1;
}

struct walker
{
    const tri_mesh* m;
    const int32_t* set;
    lib_array<int32_t> nb; // per set position and side: the neighbour's position, or -1

    // The cell across side (c.k + turn) of c, with its top-left corner
    // placed so that it continues the grid; pos -1 when there is none.
    cell step(cell c, int turn) const
    {
        const int32_t s = (c.k + turn) & 3;
        const int32_t next = nb[4 * size_t(c.pos) + size_t(s)];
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
} // namespace

int32_t (*quad_adjacency(const tri_mesh* mesh))[4]
{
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
        const int32_t* c = mesh->quads[q];
        for (int k = 0; k < 4; ++k)
            if (c[k] == lo)
            {
                if (c[(k + 1) & 3] == hi)
                    return k;
                if (c[(k + 3) & 3] == hi)
                    return (k + 3) & 3;
            }
        return -1;
    };
    constexpr int32_t unset = -2;
    std::fill(&table[0][0], &table[0][0] + 4 * size_t(nquad), unset);
    size_t filled = 0;
    const auto put = [&](int32_t q, int32_t s, int32_t other)
    {
        filled += table[q][s] == unset;
        table[q][s] = other;
    };
    const int32_t nume = mesh->edges && mesh->edge_faces ? mesh->nume : 0;
    for (int32_t e = 0; e < nume; ++e)
    {
        const int32_t a = quad_of_face(mesh->edge_faces[e][0]), b = quad_of_face(mesh->edge_faces[e][1]);
        const int32_t lo = mesh->edges[e][0], hi = mesh->edges[e][1];
        if (a >= 0)
            if (const int32_t s = side_of(a, lo, hi); s >= 0)
                put(a, s, b != a ? b : -1);
        if (b >= 0 && b != a)
            if (const int32_t s = side_of(b, lo, hi); s >= 0)
                put(b, s, a);
    }
    if (filled == 4 * size_t(nquad))
        return table;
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
    walker w{mesh, set, {}};
    if (!w.nb.resize_for_overwrite(4 * size_t(n)))
    {
        *failed = true;
        return nullptr;
    }
    sorted_positions position;
    if (!position.init(set, n, mesh_quad_total(mesh)))
    {
        *failed = true;
        return nullptr;
    }
    for (int32_t i = 0; i < n; ++i)
        for (int s = 0; s < 4; ++s)
        {
            const int32_t other = adjacency[set[i]][s];
            w.nb[4 * size_t(i) + size_t(s)] = other != set[i] ? position(other) : -1;
        }
    // Start at a corner quad (top and left sides free), else at a quad with
    // a free top side, else anywhere.
    cell start{-1, 0};
    for (int pass = 0; pass < 2 && start.pos < 0; ++pass)
        for (int32_t i = 0; i < n && start.pos < 0; ++i)
            for (int k = 0; k < 4 && start.pos < 0; ++k)
                if (w.nb[4 * size_t(i) + size_t(k)] < 0 &&
                    (pass == 1 || w.nb[4 * size_t(i) + size_t((k + 3) & 3)] < 0))
                    start = {i, k};
    if (start.pos < 0)
        start = {0, 0};

    // A grid holds each quad of the set once: room for all of them at once.
    lib_array<cell> grid;
    lib_array<uint8_t> seen;
    if (!grid.reserve(size_t(n)) || !seen.resize(size_t(n), 0))
    {
        *failed = true;
        return nullptr;
    }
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
            if (!grid.push_back(c))
            {
                *failed = true;
                return nullptr;
            }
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
    const int32_t height = int32_t(grid.size()) / width;
    if (int32_t(grid.size()) != n || (wrap_cols && !wrap_rows))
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
