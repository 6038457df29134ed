#include "conversion/neighbour_prune.h"

#include "conversion/vertex_edge_index.h"

#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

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

bool in_rows(const tri_mesh* mesh, const lib_array<int32_t>& start, int32_t v, int32_t w)
{
    const int32_t lo = v < w ? v : w, hi = v < w ? w : v;
    if (lo < 0 || hi >= mesh->numv)
        return false;
    for (int32_t e = start[size_t(lo)]; e < start[size_t(lo) + 1]; ++e)
        if (mesh->edges[e][1] == hi)
            return true;
    return false;
}
} // namespace

void tri_mesh_prune_neighbours(tri_mesh* mesh)
{
    if (!(mesh->flags & TM_STALE_NBRS))
        return;
    // Lookups read a few entries of the sorted table's rows, or of a
    // per-vertex index for another table; without memory for either the
    // edge table is searched instead.
    lib_array<int32_t> rows;
    vertex_edge_index index;
    const bool sorted = sorted_rows(mesh, rows);
    const bool indexed = !sorted && index.build(mesh);
    const auto joined = [&](int32_t v, int32_t w)
    {
        return sorted ? in_rows(mesh, rows, v, w)
                      : (indexed ? index.find(v, w) : tri_mesh_find_edge(mesh, v, w)) >= 0;
    };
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
