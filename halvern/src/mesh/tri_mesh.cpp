#include "mesh/tri_mesh.h"

#include "runtime/alloc.h"
#include "curves/cedge.h"
#include "curves/cedge_reverse.h"
#include "runtime/compare.h"
#include "mesh/face_order.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "mesh/mesh_check.h"
#include "mesh/hvec_clone.h"
#include "mesh/mesh_edges.h"
#include "mesh/vertex_lists.h"
#include "curves/typed_data.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
tri_octree_free_fn octree_free_fn = nullptr;

// Copies n elements of src into a new block stored in *dst; false (with
// *dst null) when memory runs out.  A null source or n < 1 stores null.
template <class T> bool dup_into(T** dst, const T* src, int64_t n)
{
    *dst = nullptr;
    if (!src || n < 1)
        return true;
    *dst = static_cast<T*>(lib_malloc(size_t(n) * sizeof(T)));
    if (!*dst)
        return false;
    std::memcpy(*dst, src, size_t(n) * sizeof(T));
    return true;
}

// Copies into an existing destination array, allocating it when absent.
template <class T> bool copy_into(T** dst, const T* src, int64_t n)
{
    if (!src || n < 1)
        return true;
    if (!*dst)
        return dup_into(dst, src, n);
    std::memcpy(*dst, src, size_t(n) * sizeof(T));
    return true;
}

// An shvecv of int lists, every list copied with its count.
int32_t** int_lists_copy(int32_t* const* lists)
{
    const uint64_t n = shvec_size(lists);
    auto copy = static_cast<int32_t**>(shvec_new(n, sizeof(int32_t*)));
    if (!copy)
        return nullptr;
    std::fill(copy, copy + n, nullptr);
    for (uint64_t i = 0; i < n; ++i)
    {
        if (!lists[i])
            continue;
        const uint64_t k = shvec_size(lists[i]);
        copy[i] = static_cast<int32_t*>(shvec_new(k, sizeof(int32_t)));
        if (!copy[i])
        {
            shvecv_free(copy);
            return nullptr;
        }
        std::memcpy(copy[i], lists[i], k * sizeof(int32_t));
    }
    return copy;
}

bool copy_edge_curves(tri_mesh* dst, const tri_mesh* src, int32_t curve_option)
{
    auto curves = static_cast<tri_mesh_edge_curve*>(hvec_copy(src->edge_curves));
    dst->edge_curves = curves;
    if (!curves)
        return false;
    const uint64_t n = hvec_size(curves);
    for (uint64_t i = 0; i < n; ++i)
        curves[i].curve = nullptr;
    for (uint64_t i = 0; i < n; ++i)
    {
        const cedge* c = src->edge_curves[i].curve;
        if (!c)
            continue;
        if (!(curves[i].curve = cedge_copy(c)))
            return false;
        // A curve on the mesh's own surface borrows that surface: the copy
        // borrows the destination's.
        if (curve_option == 0 && c->sfcdata_shared && src->sfcdata && c->sfcdata == src->sfcdata)
            for (int32_t s = 0; s <= c->last; ++s)
                curves[i].curve[s].sfcdata = dst->sfcdata;
    }
    return true;
}

bool copy_ngons(tri_mesh* dst, const tri_mesh* src)
{
    const uint64_t n = shvec_size(src->ngons);
    if (!src->ngon_faces || !src->ngon_tris)
        return false;
    for (uint64_t i = 0; i < n; ++i)
        if (shvec_size(src->ngons[i]) < 3)
            return false;
    if (!(dst->ngons = int_lists_copy(src->ngons)))
        return false;
    const uint64_t nf = shvec_size(src->ngon_faces);
    dst->ngon_faces = static_cast<int32_t(*)[2]>(shvec_new(nf, 2 * sizeof(int32_t)));
    if (!dst->ngon_faces)
        return false;
    std::memcpy(dst->ngon_faces, src->ngon_faces, nf * 2 * sizeof(int32_t));
    dst->ngon_tris = static_cast<int32_t**>(lib_calloc(n, sizeof(int32_t*)));
    if (!dst->ngon_tris)
        return false;
    for (uint64_t i = 0; i < n; ++i)
        if (!dup_into(&dst->ngon_tris[i], src->ngon_tris[i], int64_t(shvec_size(src->ngons[i])) - 2))
            return false;
    return true;
}

bool copy_instances(tri_mesh* dst, const tri_mesh* src)
{
    const uint64_t n = shvec_size(src->instances);
    auto copy = static_cast<tri_mesh_instance*>(shvec_new(n, sizeof(tri_mesh_instance)));
    dst->instances = copy;
    if (!copy)
        return false;
    std::memcpy(copy, src->instances, n * sizeof(tri_mesh_instance));
    for (uint64_t i = 0; i < n; ++i)
        copy[i].material = nullptr;
    for (uint64_t i = 0; i < n; ++i)
    {
        const char* name = src->instances[i].material;
        if (name && *name && !dup_into(&copy[i].material, name, int64_t(std::strlen(name)) + 1))
            return false;
    }
    return true;
}

void instances_free(tri_mesh_instance* instances)
{
    for (uint64_t i = 0; i < shvec_size(instances); ++i)
        lib_free(instances[i].material);
    shvec_free(instances);
}

void ngons_free(tri_mesh* mesh)
{
    const uint64_t n = shvec_size(mesh->ngons);
    if (mesh->ngon_tris)
        for (uint64_t i = 0; i < n; ++i)
            lib_free(mesh->ngon_tris[i]);
    lib_free(mesh->ngon_tris);
    shvecv_free(mesh->ngons);
    shvec_free(mesh->ngon_faces);
    mesh->ngons = nullptr;
    mesh->ngon_tris = nullptr;
    mesh->ngon_faces = nullptr;
}

int compare_edge_curves(const void* a, const void* b)
{
    return int_pair_compare(a, b);
}

// Sorts the records by their vertex pair, keeping the order of equal pairs
// (the first of them is the one that stays).
void sort_edge_curves_stable(tri_mesh_edge_curve* curves, uint64_t n)
{
    lib_array<uint64_t> order;
    lib_array<tri_mesh_edge_curve> copy;
    if (order.resize(n) && copy.assign(curves, n))
    {
        for (uint64_t i = 0; i < n; ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](uint64_t a, uint64_t b)
                  {
                      const int c = compare_edge_curves(&copy[a], &copy[b]);
                      return c != 0 ? c < 0 : a < b;
                  });
        for (uint64_t i = 0; i < n; ++i)
            curves[i] = copy[order[i]];
        return;
    }
    // Without scratch memory: insertion, stable and in place.
    for (uint64_t i = 1; i < n; ++i)
    {
        const tri_mesh_edge_curve x = curves[i];
        uint64_t j = i;
        for (; j > 0 && compare_edge_curves(&x, &curves[j - 1]) < 0; --j)
            curves[j] = curves[j - 1];
        curves[j] = x;
    }
}

// Deep copy of src's surface as a record of its own type.
sfcdata* sfcdata_whole_copy(const sfcdata* src)
{
    sfcdata* copy = typed_data_new(src->code | (uint32_t(src->version) << 16));
    if (!copy)
        return nullptr;
    const uint32_t code = src->code;
    const uint16_t version = src->version;
    std::memcpy(copy->nsub, src->nsub, sizeof copy->nsub);
    copy->chunk_mode = src->chunk_mode;
    copy->implicit = src->implicit;
    copy->version = version;
    if (version >= 5 && src->vertex_uv &&
        !(copy->vertex_uv = static_cast<double(*)[2]>(hvec_copy(src->vertex_uv))))
    {
        sfcdata_free(copy);
        return nullptr;
    }
    if (typed_data_copy(code, &copy->payload, src->payload) != 0)
    {
        sfcdata_free(copy);
        return nullptr;
    }
    return copy;
}

// Searches face_quads for a face; the quad index or -1.
int32_t quad_of_face(const tri_mesh* mesh, int32_t face)
{
    const int32_t r = bsearch_index(&face, mesh->face_quads, int32_t(2 * hvec_size(mesh->quads)),
                                    sizeof(int32_t[2]), int_compare);
    return r >= 0 ? mesh->face_quads[r][1] : -1;
}

// The per-face surface of one face (or one quad) as a one-patch record,
// with per-vertex parameters when dst's vertices are those faces' corners.
sfcdata* single_patch_copy(tri_mesh* dst, const tri_mesh* src, const int32_t* faces, bool quad_pair)
{
    const uint16_t code = src->sfcdata->code == SFC_MESH_PATCHES ? SFC_FACE_PATCH : SFC_FACE_PATCH_ALT;
    sfcdata* rec = typed_data_new(code | (5u << 16));
    if (!rec)
        return nullptr;
    rec->nsub[0] = rec->nsub[1] = rec->nsub[2] = 1;
    rec->chunk_mode = 2;
    auto patches = static_cast<void* const*>(src->sfcdata->payload);
    void* entry = faces[0] < int32_t(hvec_size(patches)) ? patches[faces[0]] : nullptr;
    void* clone = entry ? hvec_clone(entry) : nullptr;
    if (entry && !clone)
    {
        sfcdata_free(rec);
        return nullptr;
    }
    std::memcpy(rec->payload, &clone, sizeof clone);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::memcpy(static_cast<char*>(rec->payload) + 8, identity, sizeof identity);
    const double(*corner_uv)[2] = src->sfcdata->vertex_uv;
    if ((dst->numf == 1 || (dst->numf == 2 && quad_pair)) && corner_uv)
    {
        rec->vertex_uv = static_cast<double(*)[2]>(hvec_new(uint64_t(dst->numv), 2 * sizeof(double)));
        if (!rec->vertex_uv)
        {
            sfcdata_free(rec);
            return nullptr;
        }
        std::memset(rec->vertex_uv, 0, size_t(dst->numv) * 2 * sizeof(double));
        const uint64_t ncorners = hvec_size(corner_uv);
        for (int32_t f = 0; f < dst->numf; ++f)
            for (int k = 0; k < 3; ++k)
            {
                const int32_t v = dst->faces[f][k];
                const uint64_t c = uint64_t(faces[f]) * 3 + uint64_t(k);
                if (v >= 0 && v < dst->numv && c < ncorners)
                    std::memcpy(rec->vertex_uv[v], corner_uv[c], 2 * sizeof(double));
            }
    }
    return rec;
}

// The per-face surface restricted to n listed faces.
sfcdata* face_list_copy(const tri_mesh* src, const int32_t* faces, uint64_t n)
{
    const sfcdata* s = src->sfcdata;
    sfcdata* rec = typed_data_new(s->code | (5u << 16));
    if (!rec)
        return nullptr;
    std::memcpy(rec->nsub, s->nsub, sizeof rec->nsub);
    rec->chunk_mode = s->chunk_mode;
    rec->implicit = s->implicit;
    rec->version = 5;
    auto patches = static_cast<void* const*>(s->payload);
    const uint64_t npatches = hvec_size(patches);
    auto out = static_cast<void**>(hvec_new(n, sizeof(void*)));
    rec->payload = out;
    rec->vertex_uv = static_cast<double(*)[2]>(hvec_new(3 * n, 2 * sizeof(double)));
    if (!out || !rec->vertex_uv)
    {
        if (out)
            hvec_set_size(out, 0);
        sfcdata_free(rec);
        return nullptr;
    }
    std::fill(out, out + n, nullptr);
    std::memset(rec->vertex_uv, 0, 3 * n * 2 * sizeof(double));
    const uint64_t ncorners = hvec_size(s->vertex_uv);
    for (uint64_t i = 0; i < n; ++i)
    {
        const uint64_t f = uint64_t(uint32_t(faces[i]));
        if (f < npatches && patches[f] && !(out[i] = hvec_clone(patches[f])))
        {
            sfcdata_free(rec);
            return nullptr;
        }
        if (3 * f + 2 < ncorners)
            std::memcpy(rec->vertex_uv[3 * i], s->vertex_uv[3 * f], 3 * 2 * sizeof(double));
    }
    return rec;
}
} // namespace

void set_tri_octree_free_fn(tri_octree_free_fn fn)
{
    octree_free_fn = fn;
}

tri_mesh* tri_mesh_new(int32_t nv, int32_t nf)
{
    if (nv < 0 || nf < 0)
    {
        print_warning("tri_mesh_new(): negative count (%d vertices, %d faces)\n", nv, nf);
        return nullptr;
    }
    auto m = static_cast<tri_mesh*>(lib_calloc(1, sizeof(tri_mesh)));
    if (!m)
        return nullptr;
    m->numv = nv;
    m->numf = nf;
    m->flags = TM_PLAIN;
    const size_t v = size_t(nv);
    const size_t f = size_t(nf);
    const size_t c = size_t(std::max(nv, nf));
    // Zero-length arrays are real (empty) blocks, so that a mesh without
    // vertices still has its arrays.
    m->verts = static_cast<double(*)[3]>(lib_malloc(v * sizeof(double[3]) + 1));
    m->normals = static_cast<double(*)[3]>(lib_malloc(v * sizeof(double[3]) + 1));
    m->faces = static_cast<int32_t(*)[3]>(lib_malloc(f * sizeof(int32_t[3]) + 1));
    m->colors = c > 0 ? static_cast<int32_t*>(lib_malloc(c * sizeof(int32_t))) : nullptr;
    m->vert_flags = static_cast<uint8_t*>(lib_calloc(v + 1, 1));
    m->face_flags = static_cast<uint8_t*>(lib_calloc(f + 1, 1));
    if (!m->verts || !m->normals || !m->faces || (c > 0 && !m->colors) || !m->vert_flags || !m->face_flags)
    {
        tri_mesh_destroy(m, TM_FREE_ALL);
        return nullptr;
    }
    return m;
}

namespace
{
// Copies src, which has passed tri_mesh_check with CHECK_TRIANGLES.
// Without side_tables, edges, edge_faces, face_edges, face_quads and
// quad_tris stay null (nume is copied).
int copy_checked_mesh(tri_mesh* dst, const tri_mesh* src, int32_t curve_option, bool vertex_lists,
                      bool side_tables = true)
{
    // The destination's arrays are sized by its counts.
    if (!dst || dst->numv != src->numv || dst->numf != src->numf)
    {
        print_warning("tri_mesh_copy(): the destination was not made with the source's counts\n");
        return 1;
    }
    if (src->numv == 0)
        return 0;
    const int64_t nv = src->numv;
    const int64_t nf = src->numf;
    dst->kind = src->kind;
    dst->format = src->format;
    dst->flags = src->flags;
    std::memcpy(dst->bbox_min, src->bbox_min, sizeof dst->bbox_min);
    std::memcpy(dst->bbox_max, src->bbox_max, sizeof dst->bbox_max);
    if (!copy_into(&dst->verts, src->verts, nv) || !copy_into(&dst->faces, src->faces, nf) ||
        !copy_into(&dst->vert_flags, src->vert_flags, nv) ||
        !copy_into(&dst->face_flags, src->face_flags, nf))
        return 1;
    if (dst->normals && src->normals)
        std::memcpy(dst->normals, src->normals, size_t(nv) * sizeof(double[3]));
    if (dst->colors && src->colors)
        std::memcpy(dst->colors, src->colors, size_t(nv) * sizeof(int32_t));
    if (!copy_into(&dst->values, src->values, nv) || !copy_into(&dst->vectors, src->vectors, nv))
        return 1;
    if (src->edges)
    {
        dst->nume = src->nume;
        if (side_tables && (!dup_into(&dst->edges, src->edges, src->nume) ||
                            !dup_into(&dst->edge_faces, src->edge_faces, src->nume) ||
                            !dup_into(&dst->face_edges, src->face_edges, nf)))
            return 1;
        if (vertex_lists && src->vert_verts && !(dst->vert_verts = vertex_lists_copy(src->vert_verts)))
            return 1;
    }
    if (vertex_lists && src->vert_faces && !(dst->vert_faces = vertex_lists_copy(src->vert_faces)))
        return 1;
    if (src->sfcdata && tri_mesh_copy_sfcdata_subset(dst, const_cast<tri_mesh*>(src), nullptr) != 0)
        return 1;
    if (src->edge_curves && !copy_edge_curves(dst, src, curve_option))
        return 1;
    const uint64_t nq = hvec_size(src->quads);
    if (src->quads && nq > 0)
    {
        if (!(dst->quads = static_cast<int32_t(*)[4]>(hvec_copy(src->quads))) ||
            (side_tables && (!dup_into(&dst->quad_tris, src->quad_tris, int64_t(nq)) ||
                             !dup_into(&dst->face_quads, src->face_quads, int64_t(2 * nq)))))
            return 1;
    }
    if (src->ngons && shvec_size(src->ngons) > 0 && !copy_ngons(dst, src))
        return 1;
    if (!dup_into(&dst->trim, src->trim, nv) || !dup_into(&dst->texuv, src->texuv, nv))
        return 1;
    if (src->instances && !copy_instances(dst, src))
        return 1;
    if (src->creases)
    {
        const uint64_t n = shvec_size(src->creases);
        if (!(dst->creases = static_cast<tri_mesh_crease*>(shvec_new(n, sizeof(tri_mesh_crease)))))
            return 1;
        std::memcpy(dst->creases, src->creases, n * sizeof(tri_mesh_crease));
    }
    if (src->ref_mesh && !(dst->ref_mesh = tri_mesh_clone(src->ref_mesh)))
        return 1;
    return 0;
}

tri_mesh* clone_checked_mesh(const tri_mesh* src, bool vertex_lists, bool side_tables = true, bool normals = true)
{
    tri_mesh* copy = tri_mesh_new(src->numv, src->numf);
    if (!copy)
        return nullptr;
    // The copy leaves out what it is not to have before the copying, and the
    // normals its source lacks: a block nothing would write is not handed out.
    if (!normals || !src->normals)
    {
        lib_free(copy->normals);
        copy->normals = nullptr;
    }
    if (copy_checked_mesh(copy, src, 0, vertex_lists, side_tables) != 0)
    {
        tri_mesh_destroy(copy, TM_FREE_ALL);
        return nullptr;
    }
    if (!vertex_lists)
        copy->flags &= ~uint32_t(TM_VERT_FACES);
    if (!src->colors)
    {
        lib_free(copy->colors);
        copy->colors = nullptr;
    }
    return copy;
}
} // namespace

tri_mesh* tri_mesh_clone(const tri_mesh* src)
{
    if (!tri_mesh_check(src, CHECK_TRIANGLES, "tri_mesh_clone"))
        return nullptr;
    return clone_checked_mesh(src, true);
}

tri_mesh* tri_mesh_clone_checked_without_vertex_lists(const tri_mesh* src, bool side_tables, bool normals)
{
    assert(tri_mesh_check(src, CHECK_TRIANGLES, "tri_mesh_clone_checked_without_vertex_lists"));
    return clone_checked_mesh(src, false, side_tables, normals);
}

int tri_mesh_copy(tri_mesh* dst, const tri_mesh* src, int32_t curve_option)
{
    if (!tri_mesh_check(src, CHECK_TRIANGLES, "tri_mesh_copy"))
        return 1;
    return copy_checked_mesh(dst, src, curve_option, true);
}

int tri_mesh_copy_sfcdata_subset(tri_mesh* dst, tri_mesh* src, const int32_t* faces)
{
    if (!dst || !src)
        return -1;
    const sfcdata* s = src->sfcdata;
    if (!s)
        return 0;
    const uint64_t n = shvec_size(faces);
    for (uint64_t i = 0; i < n; ++i)
        if (faces[i] < 0 || faces[i] >= src->numf)
        {
            print_warning("tri_mesh_copy_sfcdata_subset(): face %d outside the mesh\n", faces[i]);
            return -1;
        }
    sfcdata* rec = nullptr;
    if (!sfc_is_per_face(s) || !faces)
        rec = sfcdata_whole_copy(s);
    else
    {
        bool quad_pair = false;
        if (n == 2 && hvec_size(src->quads) > 0)
        {
            if (!src->face_quads && tri_mesh_tri_to_quad(src) != 0)
                return -1;
            const int32_t q0 = quad_of_face(src, faces[0]);
            quad_pair = q0 >= 0 && q0 == quad_of_face(src, faces[1]);
        }
        if (n == 0)
            rec = face_list_copy(src, faces, 0);
        else if (n == 1 || quad_pair)
            rec = single_patch_copy(dst, src, faces, quad_pair);
        else
            rec = face_list_copy(src, faces, n);
    }
    if (!rec)
        return -1;
    sfcdata_free(dst->sfcdata);
    dst->sfcdata = rec;
    return 0;
}

void edge_curves_free(tri_mesh_edge_curve* curves)
{
    const uint64_t n = hvec_size(curves);
    for (uint64_t i = 0; i < n; ++i)
        cedge_free(curves[i].curve);
    hvec_free(curves);
}

void tri_mesh_free_edge_curves(tri_mesh* mesh)
{
    edge_curves_free(mesh->edge_curves);
    mesh->edge_curves = nullptr;
}

void tri_mesh_destroy(tri_mesh* mesh, int32_t mode)
{
    if (!mesh)
        return;
    if (mesh->kind >= 4)
    {
        // The grid variant ends after grid_rows; nothing beyond is touched.
        lib_free(mesh->verts);
        lib_free(mesh->normals);
        lib_free(mesh->colors);
        lib_free(mesh->values);
        lib_free(mesh->vectors);
        lib_free(mesh->vert_flags);
        lib_free(mesh->face_flags);
        lib_free(mesh);
        return;
    }
    lib_free(mesh->faces);
    lib_free(mesh->verts);
    lib_free(mesh->normals);
    lib_free(mesh->colors);
    lib_free(mesh->values);
    tri_mesh_free_adjacency(mesh);
    lib_free(mesh->edge_hash);
    lib_free(mesh->edges);
    lib_free(mesh->edge_faces);
    lib_free(mesh->face_edges);
    vertex_lists_free(mesh->vert_verts);
    vertex_lists_free(mesh->vert_faces);
    tri_mesh_free_edge_curves(mesh);
    hvec_free(mesh->quads);
    lib_free(mesh->quad_tris);
    lib_free(mesh->face_flags);
    lib_free(mesh->vert_flags);
    lib_free(mesh->vert_tags);
    lib_free(mesh->vectors);
    if (mode != TM_KEEP_SFCDATA)
        sfcdata_free(mesh->sfcdata);
    mesh->sfcdata = nullptr;
    if (mesh->octree && octree_free_fn)
        octree_free_fn(mesh);
    lib_free(mesh->trim);
    tri_mesh_destroy(mesh->ref_mesh, TM_FREE_ALL);
    lib_free(mesh->texuv);
    instances_free(mesh->instances);
    lib_free(mesh->face_quads);
    shvec_free(mesh->creases);
    ngons_free(mesh);
    if (mode == TM_KEEP_RECORD)
        std::memset(static_cast<void*>(mesh), 0, sizeof(tri_mesh));
    else
        lib_free(mesh);
}

void tri_mesh_free(tri_mesh* mesh)
{
    tri_mesh_destroy(mesh, TM_FREE_ALL);
}

void tri_meshv_free(tri_mesh** meshes)
{
    const uint64_t n = hvec_size(meshes);
    for (uint64_t i = 0; i < n; ++i)
        tri_mesh_destroy(meshes[i], TM_FREE_ALL);
    hvec_free(meshes);
}

void tri_mesh_replace(tri_mesh** slot, tri_mesh* mesh)
{
    tri_mesh_destroy(*slot, TM_FREE_ALL);
    *slot = mesh;
}

int32_t tri_mesh_find_edge_curve(const tri_mesh* mesh, int32_t v, int32_t w)
{
    if (!mesh || !mesh->edge_curves)
        return -1;
    const int64_t parts = hvec_header_of(mesh->edge_curves)->extra1;
    const int64_t n = int64_t(hvec_size(mesh->edge_curves)) / (parts > 1 ? parts : 1);
    const int32_t key[2] = {std::min(v, w), std::max(v, w)};
    return bsearch_index(key, mesh->edge_curves, int32_t(n), sizeof(tri_mesh_edge_curve), int_pair_compare);
}

void tri_mesh_normalize_edge_curves(tri_mesh* mesh)
{
    tri_mesh_edge_curve* curves = mesh->edge_curves;
    const uint64_t n = hvec_size(curves);
    if (!curves)
        return;
    for (uint64_t i = 0; i < n; ++i)
        if (curves[i].lo > curves[i].hi)
        {
            std::swap(curves[i].lo, curves[i].hi);
            cedge_reverse(curves[i].curve);
        }
    sort_edge_curves_stable(curves, n);
    uint64_t kept = 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (kept > 0 && compare_edge_curves(&curves[kept - 1], &curves[i]) == 0)
        {
            cedge_free(curves[i].curve);
            continue;
        }
        curves[kept++] = curves[i];
    }
    hvec_set_size(curves, kept);
}

bool tri_mesh_is_curve_mesh(const tri_mesh* m)
{
    if (m->kind > 3 || int64_t(hvec_size(m->edge_curves)) != m->numf || !m->edge_curves)
        return false;
    for (int32_t f = 0; f < m->numf; ++f)
    {
        const double* a = m->verts[m->faces[f][0]];
        const double* c = m->verts[m->faces[f][2]];
        if (a[0] != c[0] || a[1] != c[1] || a[2] != c[2])
            return false;
    }
    return true;
}
