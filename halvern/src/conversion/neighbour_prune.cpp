#include "conversion/neighbour_prune.h"

#include "conversion/vertex_edge_index.h"

#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <cstdint>

namespace
{
// Where each vertex's run of edges begins in an edge table sorted by (lo,
// hi) with lo < hi, as the edge build leaves it: the edge of v and w is
// then found among the few edges of the lower one.  False for another
// table or when memory runs out.
bool sorted_rows(const tri_mesh* mesh, lib_array<int32_t>& start)
{
    const int32_t nv = mesh->numv;
    if (!mesh->edges || !start.resize(size_t(nv) + 1, 0))
        return false;
    for (int32_t e = 0; e < mesh->nume; ++e)
    {
        const int32_t* k = mesh->edges[e];
        if (k[0] < 0 || k[0] >= k[1] || k[1] >= nv ||
            (e > 0 && (mesh->edges[e - 1][0] > k[0] || (mesh->edges[e - 1][0] == k[0] && mesh->edges[e - 1][1] >= k[1]))))
            return false;
        ++start[size_t(k[0]) + 1];
    }
    for (int32_t v = 0; v < nv; ++v)
        start[size_t(v) + 1] += start[size_t(v)];
    return true;
}

// The smaller neighbours of each vertex in such a table: the lower ends of
// the edges it is the upper end of, ascending, as the table meets them;
// vertex v's run is lower[begin(v), start[v]).  False when memory runs out.
struct lower_ends
{
    lib_array<int32_t> start, lower;
    int32_t begin(int32_t v) const { return v == 0 ? 0 : start[size_t(v) - 1]; }
    bool build(const tri_mesh* mesh)
    {
        if (!start.resize(size_t(mesh->numv) + 1, 0) || !lower.resize(size_t(mesh->nume)))
            return false;
        for (int32_t e = 0; e < mesh->nume; ++e)
            ++start[size_t(mesh->edges[e][1]) + 1];
        for (size_t v = 1; v < start.size(); ++v)
            start[v] += start[v - 1];
        for (int32_t e = 0; e < mesh->nume; ++e)
            lower[size_t(start[size_t(mesh->edges[e][1])]++)] = mesh->edges[e][0];
        return true;
    }
};

// Membership in one ascending run, read by a cursor that moves forward
// while the values asked rise, as they do along a list the edge build
// made, and starts over when one falls.
template <class Value> struct run_cursor
{
    int32_t begin, end, at, last;
    Value value;
    run_cursor(int32_t b, int32_t e, Value v) : begin(b), end(e), at(b), last(INT32_MIN), value(v) {}
    bool holds(int32_t w)
    {
        if (w < last)
            at = begin;
        last = w;
        while (at < end && value(at) < w)
            ++at;
        return at < end && value(at) == w;
    }
};

// Keeps the entries of each list joined to its vertex by an edge of a
// sorted table: larger ones found in the vertex's own row, smaller ones
// among the lower ends of its edges.
void prune_by_rows(tri_mesh* mesh, const lib_array<int32_t>& rows, const lower_ends& smaller)
{
    const int32_t(*edges)[2] = mesh->edges;
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        int32_t* list = mesh->vert_verts[v];
        const uint64_t n = shvec_size(list);
        run_cursor up(rows[size_t(v)], rows[size_t(v) + 1], [edges](int32_t e) { return edges[e][1]; });
        const int32_t* lower = smaller.lower.data();
        run_cursor down(smaller.begin(v), smaller.start[size_t(v)], [lower](int32_t i) { return lower[i]; });
        uint64_t kept = 0;
        for (uint64_t i = 0; i < n; ++i)
        {
            const int32_t w = list[i];
            if (w > v ? up.holds(w) : w < v && down.holds(w))
                list[kept++] = w;
        }
        if (list)
            shvec_set_size(list, kept);
    }
}
} // namespace

void tri_mesh_prune_neighbours(tri_mesh* mesh)
{
    if (!(mesh->flags & TM_STALE_NBRS))
        return;
    // A sorted table is read by its rows; another one (or a sorted one
    // without memory for its lower ends) through a per-vertex index, and
    // without memory for that by searching the table.
    lib_array<int32_t> rows;
    lower_ends smaller;
    if (sorted_rows(mesh, rows) && mesh->vert_verts && smaller.build(mesh))
    {
        prune_by_rows(mesh, rows, smaller);
        mesh->flags &= ~uint32_t(TM_STALE_NBRS);
        return;
    }
    vertex_edge_index index;
    const bool indexed = index.build(mesh);
    const auto joined = [&](int32_t v, int32_t w)
    { return (indexed ? index.find(v, w) : tri_mesh_find_edge(mesh, v, w)) >= 0; };
    for (int32_t v = 0; mesh->vert_verts && v < mesh->numv; ++v)
    {
        int32_t* list = mesh->vert_verts[v];
        const uint64_t n = shvec_size(list);
        uint64_t kept = 0;
        for (uint64_t i = 0; i < n; ++i)
            if (joined(v, list[i]))
                list[kept++] = list[i];
        if (list)
            shvec_set_size(list, kept);
    }
    mesh->flags &= ~uint32_t(TM_STALE_NBRS);
}
