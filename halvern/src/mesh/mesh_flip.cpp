/*
 * Reverses the orientation of a mesh in place: first the surface record with its edge curves, then
 * the normals, then the corner order of faces, quads and n-gons. Reversed faces may no longer
 * stand in sorted order, so they are sorted again, and the map from old to new face numbers lets
 * per-face colours follow. Tables that were present are rebuilt last, because they depend on the
 * new face order.
 */
#include "mesh/mesh_flip.h"

#include "curves/typed_data.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "surfaces/orientation_flip.h"

#include <algorithm>
#include <utility>

namespace
{
// Entries of edge_curves without a curve are passed over, and a mesh without a surface counts as
// success.
bool flip_surface(tri_mesh* mesh)
{
    sfcdata* s = mesh->sfcdata;
    if (!s)
        return true;
    lib_array<cedge*> curves;
    const uint64_t n = hvec_size(mesh->edge_curves);
    if (!curves.reserve(n))
        return false;
    for (uint64_t i = 0; i < n; ++i)
        if (mesh->edge_curves[i].curve)
            curves.push_back(mesh->edge_curves[i].curve);
    // Per-face records hold three (u, v) per face, which follow the corners
    // instead.
    double(*uv)[2] = sfc_is_per_face(s) ? nullptr : s->vertex_uv;
    return sfcdata_flip_orientation(s->code, s->payload, uv, curves.data(), int32_t(curves.size())) == 0;
}

// Swapping the outer corners turns (a, b, c) into (c, b, a). The middle corner stays, so only the
// first and third corner (u, v) move with it.
void reverse_faces(tri_mesh* mesh)
{
    sfcdata* s = mesh->sfcdata;
    double(*corner_uv)[2] = sfc_is_per_face(s) ? s->vertex_uv : nullptr;
    const uint64_t n_uv = hvec_size(corner_uv);
    for (int32_t f = 0; f < mesh->numf; ++f)
    {
        std::swap(mesh->faces[f][0], mesh->faces[f][2]);
        // Face f owns entries 3f to 3f + 2; the bound skips faces beyond the end of the array.
        if (3 * uint64_t(f) + 2 < n_uv)
            std::swap_ranges(corner_uv[3 * f], corner_uv[3 * f] + 2, corner_uv[3 * f + 2]);
    }
    for (uint64_t q = 0; q < hvec_size(mesh->quads); ++q)
        std::reverse(mesh->quads[q], mesh->quads[q] + 4);
    for (uint64_t g = 0; g < shvec_size(mesh->ngons); ++g)
        if (int32_t* list = mesh->ngons[g])
            std::reverse(list, list + shvec_size(list));
    if (mesh->numf == 1 && s)
        std::swap(s->nsub[0], s->nsub[2]);
}

// Per-face colours moved to the faces' new places.
void move_face_colors(tri_mesh* mesh, const int32_t* map, lib_array<int32_t>& old)
{
    // Colours are read from a copy because writing in place would overwrite entries still to be
    // moved: with map {2, 0, 1}, old[0] goes to place 2.
    for (int32_t f = 0; f < mesh->numf; ++f)
        mesh->colors[map[f]] = old[size_t(f)];
}
} // namespace

int32_t tri_mesh_flip(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES, "tri_mesh_flip"))
        return -1;
    const size_t nf = size_t(mesh->numf);
    const bool face_colors = mesh->face_colors && mesh->colors;
    lib_array<int32_t> map, colors;
    // Obtained before the mesh is touched, so that running out of memory here leaves it unchanged.
    if (!map.resize(nf) || (face_colors && !colors.assign(mesh->colors, nf)))
        return -1;
    for (size_t f = 0; f < nf; ++f)
        map[f] = int32_t(f);
    if (!flip_surface(mesh))
        return -1;
    for (int32_t v = 0; mesh->normals && v < mesh->numv; ++v)
        for (double& c : mesh->normals[v])
            c = -c;
    reverse_faces(mesh);
    if (tri_mesh_sort_faces(mesh, map.data()) != 0)
        return -1;
    if (face_colors)
        move_face_colors(mesh, map.data(), colors);
    // From here on a failure is recorded but does not stop the remaining rebuilds.
    int32_t rc = 0;
    if (mesh->quad_tris)
    {
        tri_mesh_build_quad_tris(mesh);
        rc = mesh->quad_tris ? rc : -1;
    }
    if (mesh->face_quads)
    {
        lib_free(mesh->face_quads);
        mesh->face_quads = nullptr;
        rc = tri_mesh_tri_to_quad(mesh) == 0 ? rc : -1;
    }
    if (mesh->vert_faces && tri_mesh_build_vertex_faces(mesh) != 0)
        rc = -1;
    // Only TOPO_FAILED is negative; a non-manifold or misoriented verdict does not fail the flip.
    if (mesh->edges && tri_mesh_build_edges(mesh, 1) < 0)
        rc = -1;
    return rc;
}

int32_t tri_meshv_flip(tri_mesh** meshes)
{
    int32_t rc = 0;
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
        if (meshes[i] && tri_mesh_flip(meshes[i]) != 0)
            rc = -1;
    return rc;
}
