#include "conversion/one_quad_corners.h"

#include "conversion/crease_update.h"
#include "conversion/neighbour_prune.h"
#include "conversion/quad_topology.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{

bool listed(const int32_t* list, int32_t v)
{
    return list && std::binary_search(list, list + shvec_size(list), v);
}

bool is_boundary_vertex(const tri_mesh* m, int32_t v, int32_t* neighbours)
{
    bool boundary = false;
    int32_t n = 0;
    for (uint64_t i = 0; i < shvec_size(m->vert_verts[v]); ++i)
    {
        const int32_t e = tri_mesh_find_edge(m, v, m->vert_verts[v][i]);
        if (e < 0)
            continue;
        ++n;
        boundary = boundary || m->edge_faces[e][1] < 0;
    }
    if (neighbours)
        *neighbours = n;
    return boundary;
}

} // namespace

int32_t split_one_quad_corners(tri_mesh* mesh, const int32_t* skip1, const int32_t* skip2, int32_t* face_map)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                        "split_one_quad_corners"))
        return -1;
    const auto identity = [&]
    {
        if (face_map)
            std::iota(face_map, face_map + mesh->numf, 0);
    };
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    if (nquad == 0 || !mesh->face_quads || !mesh->vert_verts || !mesh->vert_faces || !mesh->quad_tris)
    {
        identity();
        return 0;
    }
    lib_array<uint8_t> removed;
    if (!removed.resize(size_t(nquad), 0))
        return -1;
    int32_t count = 0;
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        int32_t n = 0;
        if (!is_boundary_vertex(mesh, v, &n) || n != 2 || listed(skip1, v) || listed(skip2, v) ||
            shvec_size(mesh->vert_faces[v]) == 0)
            continue;
        const int32_t q = quad_of_face(mesh, nquad, mesh->vert_faces[v][0]);
        if (q < 0 || removed[size_t(q)])
            continue;
        const int32_t* c = mesh->quads[q];
        int32_t g = 0;
        while (g < 4 && c[g] != v)
            ++g;
        if (g == 4)
            continue;
        int32_t on_boundary = 0;
        for (int k = 1; k < 4; ++k)
            on_boundary += is_boundary_vertex(mesh, c[(g + k) % 4], nullptr);
        if (on_boundary != 2)
            continue;
        int32_t first[3] = {v, c[(g + 1) % 4], c[(g + 2) % 4]};
        int32_t second[3] = {v, c[(g + 2) % 4], c[(g + 3) % 4]};
        rotate_canonical(first, 3);
        rotate_canonical(second, 3);
        const int32_t t0 = mesh->quad_tris[q][0], t1 = mesh->quad_tris[q][1];
        if (t0 < 0 || t1 < 0)
            continue;
        if (tri_mesh_find_face(mesh, first[0], first[1], first[2]) < 0)
        {
            std::memcpy(mesh->faces[t0], first, sizeof(first));
            std::memcpy(mesh->faces[t1], second, sizeof(second));
        }
        mesh->face_flags[t0] = mesh->face_flags[t1] = FACE_LIVE;
        removed[size_t(q)] = 1;
        ++count;
    }
    if (count == 0)
    {
        identity();
        return 0;
    }
    // The edge table is rebuilt below: creased edges are found again by their ends.
    const uint64_t ncrease = shvec_size(mesh->creases);
    lib_array<double> ends;
    if (!ends.resize(ncrease * 6))
        return -1;
    for (uint64_t i = 0; i < ncrease; ++i)
        for (int k = 0; k < 2; ++k)
            std::memcpy(&ends[6 * i + 3 * k], mesh->verts[mesh->edges[mesh->creases[i].edge][k]], sizeof(double[3]));
    int32_t kept = 0;
    for (int32_t q = 0; q < nquad; ++q)
        if (!removed[size_t(q)])
        {
            std::memmove(mesh->quads[kept], mesh->quads[q], sizeof(int32_t[4]));
            std::memmove(mesh->quad_tris[kept], mesh->quad_tris[q], sizeof(int32_t[2]));
            ++kept;
        }
    hvec_set_size(mesh->quads, uint64_t(kept));
    lib_free(mesh->face_quads);
    mesh->face_quads = nullptr;
    if (tri_mesh_sort_faces(mesh, face_map) != 0 || tri_mesh_build_vertex_faces(mesh) != 0 ||
        tri_mesh_build_edges(mesh, 1) == TOPO_FAILED || tri_mesh_tri_to_quad(mesh) != 0)
        return -1;
    tri_mesh_prune_neighbours(mesh);
    if (ncrease > 0 &&
        update_creased_edge_array_ei(mesh, reinterpret_cast<const double(*)[2][3]>(ends.data()), int64_t(ncrease)) != 0)
        return -1;
    return count;
}
