#include "conversion/neighbour_prune.h"

#include "conversion/vertex_edge_index.h"

#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"

void tri_mesh_prune_neighbours(tri_mesh* mesh)
{
    if (!(mesh->flags & TM_STALE_NBRS))
        return;
    // The per-vertex index reads a few entries per lookup; without memory
    // for it the edge table is bisected instead.
    vertex_edge_index index;
    const bool indexed = index.build(mesh);
    for (int32_t v = 0; mesh->vert_verts && v < mesh->numv; ++v)
    {
        int32_t* list = mesh->vert_verts[v];
        const uint64_t n = shvec_size(list);
        uint64_t kept = 0;
        for (uint64_t i = 0; i < n; ++i)
            if ((indexed ? index.find(v, list[i]) : tri_mesh_find_edge(mesh, v, list[i])) >= 0)
                list[kept++] = list[i];
        if (list)
            shvec_set_size(list, kept);
    }
    mesh->flags &= ~uint32_t(TM_STALE_NBRS);
}
