// A mesh's derived tables against those a rebuild from its faces and quads
// gives: the check for steps that patch tables instead of rebuilding them.
#pragma once

#include "mesh_fingerprint.h"
#include "mesh_fixtures.h"

#include "conversion/neighbour_prune.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"

#include <cstring>
#include <string>
#include <vector>

// The first table that differs from the rebuild's (canonical order, vertex
// faces, the edge build of option 1, the prune, the face-to-quad table), or
// an empty string when every one is the same bit for bit.
inline std::string tables_unlike_rebuild(const tri_mesh* m)
{
    mesh_ptr r(tri_mesh_clone(m));
    if (!r)
        return "clone failed";
    lib_free(r->face_quads);
    r->face_quads = nullptr;
    std::vector<int32_t> order(size_t(m->numf) + 1);
    if (tri_mesh_sort_faces(r.get(), order.data()) != 0)
        return "sort failed";
    for (int32_t f = 0; m->numf >= 2 && f < m->numf; ++f)
        if (order[size_t(f)] != f)
            return "faces not in canonical order";
    if (tri_mesh_build_vertex_faces(r.get()) != 0 || tri_mesh_build_edges(r.get(), 1) == TOPO_FAILED ||
        tri_mesh_tri_to_quad(r.get()) != 0)
        return "rebuild failed";
    tri_mesh_prune_neighbours(r.get());
    const uint64_t nq = hvec_size(m->quads);
    if (hvec_size(r->quads) != nq || (nq > 0 && std::memcmp(r->quads, m->quads, nq * sizeof(int32_t[4])) != 0))
        return "quads";
    if (r->numf != m->numf || std::memcmp(r->faces, m->faces, size_t(m->numf) * sizeof(int32_t[3])) != 0)
        return "faces";
    if (edge_tables_of(r.get(), 0) != edge_tables_of(m, 0))
        return "edge tables";
    for (int32_t v = 0; v < m->numv; ++v)
        if (shvec_size(r->vert_faces[v]) != shvec_size(m->vert_faces[v]) ||
            std::memcmp(r->vert_faces[v], m->vert_faces[v], shvec_size(m->vert_faces[v]) * sizeof(int32_t)) != 0)
            return "vertex faces at " + std::to_string(v);
    if (!m->face_quads != !r->face_quads ||
        (nq > 0 && std::memcmp(r->face_quads, m->face_quads, 2 * nq * sizeof(int32_t[2])) != 0))
        return "face-to-quad table";
    return {};
}
