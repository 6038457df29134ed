/*
 * Builds one new mesh out of a vector of them. The inputs are checked first; then the first
 * non-null mesh is cloned and stripped to what the requested kind and format keep, and the others
 * are appended to that copy. The result is either only sorted or has its derived data rebuilt, and
 * a mesh coloured per face is finally split so that no two faces share a vertex. The copy is owned
 * here until it is returned: a failure after its creation destroys it and gives null.
 */
#include "mesh/mesh_merge.h"

#include "curves/typed_data.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/tri_mesh.h"
#include "mesh/tri_octree.h"
#include "mesh/vertex_lists.h"
#include "mesh/wire_mesh.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
// Clears the slot as well, since later steps tell whether an array exists by its pointer.
template <class T> void free_block(T** slot)
{
    lib_free(*slot);
    *slot = nullptr;
}

// Turns the copy's surface description into one that only keeps its
// parameter array; false when memory runs out.
bool keep_only_parameters(tri_mesh* mesh)
{
    sfcdata* old = mesh->sfcdata;
    auto params = static_cast<double(*)[2]>(old->vertex_uv ? hvec_copy(old->vertex_uv) : nullptr);
    sfcdata* fresh = typed_data_new(SFC_VERTEX_PARAMS | (5u << 16));
    // Both new pieces are obtained before the old record is released, so a failure leaves the mesh
    // with its description intact.
    if (!fresh || (old->vertex_uv && !params))
    {
        hvec_free(params);
        sfcdata_free(fresh);
        return false;
    }
    fresh->vertex_uv = params;
    sfcdata_free(old);
    mesh->sfcdata = fresh;
    return true;
}

// Gives every face its own three vertices (the layout of a mesh coloured
// per face): vertex 3k + c is corner c of face k; normals become face
// normals.  False when memory runs out.
bool split_vertices_per_face(tri_mesh* mesh)
{
    const int32_t nf = mesh->numf;
    const size_t n = size_t(3) * size_t(nf);
    // At least one element is requested even for a mesh without faces, so that an empty request is
    // not mistaken for a failed one.
    auto verts = static_cast<double(*)[3]>(lib_malloc(std::max<size_t>(n, 1) * sizeof(double[3])));
    auto normals = mesh->normals
                       ? static_cast<double(*)[3]>(lib_malloc(std::max<size_t>(n, 1) * sizeof(double[3])))
                       : nullptr;
    auto flags = static_cast<uint8_t*>(lib_calloc(n + 1, 1));
    if (!verts || !flags || (mesh->normals && !normals))
    {
        lib_free(verts);
        lib_free(normals);
        lib_free(flags);
        return false;
    }
    for (int32_t f = 0; f < nf; ++f)
    {
        const int32_t* t = mesh->faces[f];
        for (int c = 0; c < 3; ++c)
            std::memcpy(verts[3 * f + c], mesh->verts[t[c]], sizeof(double[3]));
        if (!normals)
            continue;
        // The face normal is the normalised cross product of the two sides leaving corner 0:
        // (0,0,0), (1,0,0), (0,1,0) give (0,0,1). A face without area keeps the zero vector, as
        // there is no length to divide by.
        const double* p = verts[3 * f];
        const double u[3] = {verts[3 * f + 1][0] - p[0], verts[3 * f + 1][1] - p[1],
                             verts[3 * f + 1][2] - p[2]};
        const double v[3] = {verts[3 * f + 2][0] - p[0], verts[3 * f + 2][1] - p[1],
                             verts[3 * f + 2][2] - p[2]};
        double nrm[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
        if (len > 0)
            for (double& x : nrm)
                x /= len;
        for (int c = 0; c < 3; ++c)
            std::memcpy(normals[3 * f + c], nrm, sizeof nrm);
    }
    // The other per-vertex arrays follow the corners.
    struct per_vertex
    {
        void** slot;
        size_t size;
    };
    // Colours are not in this list: they stay one per face, so the colour of new vertex v is at v
    // / 3.
    const per_vertex arrays[] = {{reinterpret_cast<void**>(&mesh->values), sizeof(double)},
                                 {reinterpret_cast<void**>(&mesh->vectors), sizeof(double[3])},
                                 {reinterpret_cast<void**>(&mesh->texuv), sizeof(float[2])},
                                 {reinterpret_cast<void**>(&mesh->vert_tags), sizeof(uint8_t)},
                                 {reinterpret_cast<void**>(&mesh->trim), sizeof(uint8_t[24])}};
    void* gathered[std::size(arrays)] = {};
    bool ok = true;
    // Every block is obtained before any slot changes. The first failure ends the loop, and
    // entries not reached are still null, so the cleanup can run over the whole array.
    for (size_t i = 0; ok && i < std::size(arrays); ++i)
        if (*arrays[i].slot)
            ok = (gathered[i] = lib_malloc(std::max<size_t>(n, 1) * arrays[i].size)) != nullptr;
    if (!ok)
    {
        for (void* g : gathered)
            lib_free(g);
        lib_free(verts);
        lib_free(normals);
        lib_free(flags);
        return false;
    }
    for (size_t i = 0; i < std::size(arrays); ++i)
    {
        if (!gathered[i])
            continue;
        const auto from = static_cast<const char*>(*arrays[i].slot);
        const auto to = static_cast<char*>(gathered[i]);
        // New vertex 7 is corner 1 of face 2 (7 % 3 and 7 / 3) and takes the data of the old
        // vertex named there. The faces must still hold their old indices here, which is why they
        // are renumbered only at the end.
        for (size_t corner = 0; corner < n; ++corner)
            std::memcpy(to + corner * arrays[i].size,
                        from + size_t(mesh->faces[corner / 3][corner % 3]) * arrays[i].size, arrays[i].size);
        lib_free(*arrays[i].slot);
        *arrays[i].slot = gathered[i];
    }
    // The neighbour and face lists name old vertices, so they are dropped; they are not rebuilt
    // here.
    tri_mesh_free_adjacency(mesh);
    vertex_lists_free(mesh->vert_faces);
    mesh->vert_faces = nullptr;
    lib_free(mesh->verts);
    lib_free(mesh->normals);
    lib_free(mesh->vert_flags);
    mesh->verts = verts;
    mesh->normals = normals;
    mesh->vert_flags = flags;
    for (int32_t f = 0; f < nf; ++f)
        for (int c = 0; c < 3; ++c)
            mesh->faces[f][c] = 3 * f + c;
    mesh->numv = 3 * nf;
    return true;
}

// A copy of the first mesh, stripped of what the merged mesh cannot keep.
tri_mesh* start_copy(const tri_mesh* first, uint32_t kind, int32_t format)
{
    tri_mesh* copy = tri_mesh_clone(first);
    if (!copy)
        return nullptr;
    // A copy leaves the colouring, the value range and the name behind;
    // the merged mesh keeps the first mesh's.
    copy->face_colors = first->face_colors;
    if (first->face_colors && first->colors && copy->colors)
        std::memcpy(copy->colors, first->colors, size_t(first->numf) * sizeof(int32_t));
    copy->value_min = first->value_min;
    copy->value_max = first->value_max;
    copy->has_name = first->has_name;
    std::memcpy(copy->name, first->name, sizeof copy->name);
    if (!first->colors)
        free_block(&copy->colors);
    tri_mesh_free_adjacency(copy);
    tri_mesh_destroy(copy->ref_mesh, TM_FREE_ALL);
    copy->ref_mesh = nullptr;
    vertex_lists_free(copy->vert_faces);
    copy->vert_faces = nullptr;
    copy->kind = kind;
    copy->format = format;
    // For kinds 1 and 3 the format alone decides: up to 1 keeps neither values nor vectors, 2
    // keeps the values, 3 and above keep both. Kinds 0 and 2 lose both, and the colours too,
    // whatever the format.
    if (kind == 0 || kind == 2)
    {
        free_block(&copy->colors);
        free_block(&copy->values);
        free_block(&copy->vectors);
    }
    if (format <= 2)
        free_block(&copy->vectors);
    if (format <= 1)
        free_block(&copy->values);
    if (copy->sfcdata && !keep_only_parameters(copy))
    {
        tri_mesh_destroy(copy, TM_FREE_ALL);
        return nullptr;
    }
    return copy;
}
} // namespace

tri_mesh* tri_meshv_merge(tri_mesh* const* meshes, uint32_t kind, int32_t format, int32_t rebuild,
                          int32_t search)
{
    const uint64_t n = hvec_size(meshes);
    uint64_t first = 0;
    while (first < n && !meshes[first])
        ++first;
    // kind is unsigned, so a negative number passed in fails this test as well.
    if (first == n || kind > 3)
        return nullptr;
    for (uint64_t i = first; i < n; ++i)
        if (meshes[i] && !tri_mesh_check(meshes[i], CHECK_TRIANGLES, "tri_meshv_merge"))
            return nullptr;
    // Meshes coloured per face and per vertex cannot share one colour array.
    for (uint64_t i = first + 1; i < n; ++i)
        if (meshes[i] && meshes[i]->numv > 0 &&
            (meshes[i]->face_colors != 0) != (meshes[first]->face_colors != 0))
        {
            print_warning("tri_mesh_add0(): inconsistent coloring\n");
            return nullptr;
        }
    tri_mesh* mesh = start_copy(meshes[first], kind, format);
    if (!mesh)
        return nullptr;
    const auto fail = [&]
    {
        tri_mesh_destroy(mesh, TM_FREE_ALL);
        return nullptr;
    };
    for (uint64_t i = first + 1; i < n; ++i)
        if (meshes[i] && tri_mesh_add0(mesh, meshes[i]) != 0)
            return fail();
    // Without a rebuild the faces are only sorted and no vertices are merged. A wire mesh asked to
    // rebuild gets neither the sort nor the rebuild.
    if (!rebuild)
    {
        if (tri_mesh_sort_faces(mesh, nullptr) != 0)
            return fail();
    }
    else if (!tri_mesh_is_wire(mesh))
    {
        // Tolerance 0 merges only vertices with equal coordinates. The snapping step widens the
        // value by another 1.1: a zerotol of 1e-6 gives a tolerance of 1.1e-6 here and snaps at
        // 1.21e-6.
        const double tolerance = search ? 1.1 * tri_mesh_zerotol(mesh->verts, mesh->numv) : 0.0;
        // The result is a count of twin faces, so only a negative one is a failure; the twins
        // themselves are kept. Kinds 2 and 3 do not have their normals recomputed.
        if (tri_mesh_rebuild_derived(mesh, kind == 2 || kind == 3 ? 0 : 1, MERGE_SNAP, 0, tolerance) < 0)
            return fail();
        // The rebuild may have moved, merged and renumbered vertices and faces, so an octree that
        // was present is made anew.
        if (mesh->octree && tri_mesh_octree_create(mesh) != 0)
            return fail();
    }
    // This has to come after the rebuild: the split places several vertices at one position, and
    // merging would join them again. It also replaces smooth vertex normals by face normals and
    // drops the vertex-face lists the rebuild may have made.
    if (mesh->colors && mesh->face_colors && !split_vertices_per_face(mesh))
        return fail();
    return mesh;
}
