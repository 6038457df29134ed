// Appending one mesh to another: the one place that knows how every
// optional block of a mesh grows when two meshes are concatenated.
#include "curves/cedge.h"
#include "curves/typed_data.h"
#include "mesh/mesh_merge.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstring>

namespace
{
// Grows an existing block to n elements; an absent block stays absent.
template <class T> bool grow(T** slot, int64_t n)
{
    if (!*slot)
        return true;
    // At least one element is requested, so a count of zero never asks for an empty block, whose
    // null result would read as failure. The slot changes only on success.
    void* p = lib_realloc(*slot, size_t(std::max<int64_t>(n, 1)) * sizeof(T));
    if (!p)
        return false;
    *slot = static_cast<T*>(p);
    return true;
}

// Writes the source's entries after the destination's n_d ones, or zeros
// when the source has none.
template <class T> void append(T* d, int64_t n_d, const T* s, int64_t n_s)
{
    // An absent destination block stays absent and the source's data for it is dropped. A present
    // one must already have room for n_d + n_s elements: with 8 and 4, elements 8 to 11 are
    // written.
    if (!d)
        return;
    if (s)
        std::memcpy(static_cast<void*>(d + n_d), s, size_t(n_s) * sizeof(T));
    else
        std::memset(static_cast<void*>(d + n_d), 0, size_t(n_s) * sizeof(T));
}

// The header's extra1 field is 2 for a vector kept in two halves, which join_curves splits at half
// its size. A null vector counts as not halved.
bool two_halves(const tri_mesh_edge_curve* curves)
{
    return curves && hvec_header_of(curves)->extra1 == 2;
}

// Deep copies of count curve records from first on, vertex indices moved.
bool copy_curves(const tri_mesh_edge_curve* src, uint64_t first, uint64_t count, int32_t shift,
                 lib_array<tri_mesh_edge_curve>& out)
{
    for (uint64_t i = first; i < first + count; ++i)
    {
        tri_mesh_edge_curve c = src[i];
        c.lo += shift;
        c.hi += shift;
        // Until this line c.curve is still the source's pointer; the deep copy keeps the two
        // meshes from freeing the same curve. A record without a curve stays without one.
        if (src[i].curve && !(c.curve = cedge_copy(src[i].curve)))
            return false;
        if (!out.push_back(c))
        {
            // The record never reached the array, so the caller's free_curves would miss this
            // curve.
            cedge_free(c.curve);
            return false;
        }
    }
    return true;
}

void free_curves(lib_array<tri_mesh_edge_curve>& curves)
{
    for (tri_mesh_edge_curve& c : curves)
        cedge_free(c.curve);
    curves.clear();
}

// The destination's curve vector after the append, built aside: the two
// halves stay together when both meshes keep them; a destination with
// halves loses its second half when the source has none.
struct curve_join
{
    tri_mesh_edge_curve* vector = nullptr; // null when the source has no curves
    lib_array<tri_mesh_edge_curve> copies; // the source's copies in the vector
    uint64_t drop_first = 0;               // the destination's curves from here on are dropped
    uint64_t drop_end = 0;

    void discard()
    {
        // Only the copies are freed with their curves. The vector's other entries are shallow and
        // share their curves with the destination, which still owns them.
        free_curves(copies);
        hvec_free(vector);
        vector = nullptr;
    }
};

// Builds the joined vector without touching the destination; commit_curves installs it later, once
// nothing else can fail. Source vertex indices move up by shift. On failure the copies are freed
// and out.vector stays null.
bool join_curves(const tri_mesh* d, const tri_mesh* s, int32_t shift, curve_join& out)
{
    const tri_mesh_edge_curve* dc = d->edge_curves;
    const tri_mesh_edge_curve* sc = s->edge_curves;
    // With no source curves the vector stays null, and commit_curves then leaves the destination's
    // curves as they are, both halves included.
    if (!sc)
        return true;
    const uint64_t nd = hvec_size(dc), ns = hvec_size(sc);
    const bool d_halves = two_halves(dc), s_halves = two_halves(sc);
    const bool both = d_halves && s_halves;
    const uint64_t s_first = s_halves ? ns / 2 : ns;
    const uint64_t d_first = d_halves ? nd / 2 : nd;
    // With 6 destination curves in halves and 4 source curves not in halves, 3 are kept, the 4
    // follow, and curves 3 to 5 are marked to be dropped. In the opposite case all destination
    // curves are kept and only the source's first half is copied.
    const uint64_t d_keep = d_halves && !s_halves ? nd / 2 : nd;
    if (!copy_curves(sc, 0, s_first, shift, out.copies) ||
        (both && !copy_curves(sc, ns / 2, ns - ns / 2, shift, out.copies)))
    {
        free_curves(out.copies);
        return false;
    }
    out.vector =
        static_cast<tri_mesh_edge_curve*>(hvec_new(d_keep + out.copies.size(), sizeof(tri_mesh_edge_curve)));
    if (!out.vector)
    {
        free_curves(out.copies);
        return false;
    }
    uint64_t k = 0;
    const auto take = [&](const tri_mesh_edge_curve* from, uint64_t a, uint64_t b)
    {
        for (uint64_t i = a; i < b; ++i)
            out.vector[k++] = from[i];
    };
    // First halves go together, then second halves, so that the middle of the result is again the
    // split. Halves of 3 and 3 joined with 2 and 2 give 3 + 2 + 3 + 2, ten in all, split at 5.
    take(dc, 0, both ? d_first : d_keep);
    take(out.copies.data(), 0, s_first);
    if (both)
    {
        take(dc, d_first, nd);
        take(out.copies.data(), s_first, out.copies.size());
    }
    hvec_header_of(out.vector)->extra1 = both ? 2 : 0;
    out.drop_first = d_keep;
    out.drop_end = nd;
    return true;
}

// Replaces the destination's curve vector by the joined one.
void commit_curves(tri_mesh* d, curve_join& join)
{
    if (!join.vector)
        return;
    // The dropped curves are in no other vector, so they must be freed before the old vector goes.
    // The kept ones live on through the new vector.
    for (uint64_t i = join.drop_first; i < join.drop_end; ++i)
        cedge_free(d->edge_curves[i].curve);
    hvec_free(d->edge_curves);
    d->edge_curves = join.vector;
    join.vector = nullptr;
    // The mesh now owns the copied curves through its vector; clearing the array without freeing
    // them keeps a later discard from reaching them.
    join.copies.clear();
}

// The source's n-gon corner lists and triangle lists, paired by index, held here until
// tri_mesh_add0 hands the pointers to the destination. After a failure release frees whatever was
// built.
struct ngon_copies
{
    lib_array<int32_t*> lists;
    lib_array<int32_t*> tris;
    void release()
    {
        for (int32_t* l : lists)
            shvec_free(l);
        for (int32_t* t : tris)
            lib_free(t);
        lists.clear();
        tris.clear();
    }
};

// Corners move by v_shift and triangles by f_shift. A failure returns with the lists finished so
// far still in out, so the caller has to call release.
bool copy_ngons(const tri_mesh* s, int32_t v_shift, int32_t f_shift, ngon_copies& out)
{
    const uint64_t n = shvec_size(s->ngons);
    if (!out.lists.resize(n, nullptr) || !out.tris.resize(n, nullptr))
        return false;
    for (uint64_t g = 0; g < n; ++g)
    {
        const uint64_t k = shvec_size(s->ngons[g]);
        auto list = static_cast<int32_t*>(shvec_new(k, sizeof(int32_t)));
        if (!list)
            return false;
        out.lists[g] = list;
        for (uint64_t i = 0; i < k; ++i)
            list[i] = s->ngons[g][i] + v_shift;
        // A polygon of k corners has k - 2 triangles, so a hexagon's list has 4 entries. With
        // fewer than 3 corners k - 2 would be zero or wrap around, so such an entry keeps a null
        // list.
        if (k >= 3 && s->ngon_tris && s->ngon_tris[g])
        {
            auto tris = static_cast<int32_t*>(lib_malloc((k - 2) * sizeof(int32_t)));
            if (!tris)
                return false;
            out.tris[g] = tris;
            // A negative entry stands for no triangle and must not be shifted into a valid index.
            // With f_shift 12, triangle 5 becomes 17 while any negative value becomes -1.
            for (uint64_t i = 0; i + 2 < k; ++i)
                tris[i] = s->ngon_tris[g][i] < 0 ? -1 : s->ngon_tris[g][i] + f_shift;
        }
    }
    return true;
}

// A destination without vertices takes a copy of the source in place.
int32_t become_copy(tri_mesh* d, const tri_mesh* s)
{
    // The clone is made before the destination is emptied, so running out of memory leaves the
    // destination untouched.
    tri_mesh* copy = tri_mesh_clone(s);
    if (!copy)
        return -1;
    // A clone leaves the colouring behind.
    copy->face_colors = s->face_colors;
    if (s->face_colors && s->colors && copy->colors)
        std::memcpy(copy->colors, s->colors, size_t(s->numf) * sizeof(int32_t));
    tri_mesh_destroy(d, TM_KEEP_RECORD);
    // The clone's record is copied over the destination's, so the caller's pointer stays valid.
    // The blocks now belong to d, and only the clone's bare record is freed.
    std::memcpy(static_cast<void*>(d), copy, sizeof(tri_mesh));
    lib_free(copy);
    return 0;
}
} // namespace

// Appends s to d, placing its vertices, faces, quads and n-gons after d's own and shifting every
// index to match. It allocates first and writes the new contents afterwards. Returns 0 on success,
// and also when either mesh is null or s has no vertices; -1 for mixed colouring, too many
// elements or lack of memory.
int32_t tri_mesh_add0(tri_mesh* d, const tri_mesh* s)
{
    if (!d || !s || s->numv == 0)
        return 0;
    // One colour array can't hold both per-face and per-vertex entries, so both meshes must agree,
    // even when the destination is empty.
    if ((d->face_colors != 0) != (s->face_colors != 0))
    {
        print_warning("tri_mesh_add0(): inconsistent coloring\n");
        return -1;
    }
    if (d->numv == 0)
        return become_copy(d, s);
    const int32_t nv_d = d->numv, nf_d = d->numf, nv_s = s->numv, nf_s = s->numf;
    // The sums are taken in 64 bits, since two valid 32-bit counts can add up to more than
    // INT32_MAX.
    const int64_t nv = int64_t(nv_d) + nv_s, nf = int64_t(nf_d) + nf_s;
    if (nv > INT32_MAX || nf > INT32_MAX)
        return -1;
    const uint64_t nq_d = hvec_size(d->quads), nq_s = hvec_size(s->quads);
    const uint64_t ng_d = shvec_size(d->ngons), ng_s = shvec_size(s->ngons);
    const uint64_t np_d = shvec_size(d->ngon_faces), np_s = shvec_size(s->ngon_faces);

    // Everything new is built aside first, so that a failure leaves the
    // destination as it was (its blocks may only have grown).
    ngon_copies ngons;
    curve_join curves;
    const bool with_lists = d->vert_faces && s->vert_faces;
    // The per-vertex parameters are joined only when both arrays hold exactly one entry per
    // vertex; otherwise the destination's array is left as it is.
    const bool sfc_per_vertex = d->sfcdata && s->sfcdata && !sfc_is_per_face(d->sfcdata) &&
                                !sfc_is_per_face(s->sfcdata) && d->sfcdata->vertex_uv && s->sfcdata->vertex_uv &&
                                hvec_size(d->sfcdata->vertex_uv) == uint64_t(nv_d) &&
                                hvec_size(s->sfcdata->vertex_uv) == uint64_t(nv_s);
    const int64_t ncolors = d->face_colors ? nf : nv;
    int32_t** vert_faces = nullptr;
    double(*uv)[2] = sfc_per_vertex ? d->sfcdata->vertex_uv : nullptr;
    // The chain stops at the first failure. A block that has already moved is stored in d at once
    // by grow, so d never keeps a stale pointer.
    bool ok = join_curves(d, s, nv_d, curves) &&
              (!with_lists || (vert_faces = vertex_lists_join(d->vert_faces, s->vert_faces, nf_d))) &&
              (ng_s == 0 || copy_ngons(s, nv_d, nf_d, ngons)) && grow(&d->verts, nv) &&
              grow(&d->vert_flags, nv) && grow(&d->normals, nv) &&
              grow(&d->colors, std::max(ncolors, std::max(nv, nf))) && grow(&d->values, nv) &&
              grow(&d->vectors, nv) && grow(&d->texuv, nv) && grow(&d->vert_tags, nv) && grow(&d->trim, nv) &&
              grow(&d->faces, nf) && grow(&d->face_flags, nf);
    if (ok && uv)
    {
        uv = static_cast<double(*)[2]>(hvec_resize(uv, uint64_t(nv)));
        if ((ok = uv != nullptr))
            d->sfcdata->vertex_uv = uv;
    }
    int32_t(*quads)[4] = d->quads;
    if (ok && nq_s > 0)
        ok = (quads = static_cast<int32_t(*)[4]>(d->quads ? hvec_resize(d->quads, nq_d + nq_s)
                                                          : hvec_new(nq_s, sizeof(int32_t[4])))) != nullptr;
    if (ok && nq_s > 0)
        d->quads = quads;
    // The table is extended if present, or started when the destination had no quads. A
    // destination with quads but no table stays without one, as its older quads would have no
    // entries.
    if (ok && nq_s > 0 && (d->quad_tris || nq_d == 0))
    {
        void* p = lib_realloc(d->quad_tris, (nq_d + nq_s) * sizeof(int32_t[2]));
        ok = p != nullptr;
        if (ok)
            d->quad_tris = static_cast<int32_t(*)[2]>(p);
    }
    int32_t** ngon_lists = d->ngons;
    int32_t(*ngon_faces)[2] = d->ngon_faces;
    if (ok && ng_s > 0)
    {
        ngon_lists = static_cast<int32_t**>(d->ngons ? shvec_resize(d->ngons, ng_d + ng_s, sizeof(int32_t*))
                                                     : shvec_new(ng_s, sizeof(int32_t*)));
        if ((ok = ngon_lists != nullptr))
            d->ngons = ngon_lists;
        void* t = ok ? lib_realloc(d->ngon_tris, (ng_d + ng_s) * sizeof(int32_t*)) : nullptr;
        if ((ok = ok && t))
        {
            // N-gons without triangle lists get empty ones.
            if (!d->ngon_tris)
                std::fill(static_cast<int32_t**>(t), static_cast<int32_t**>(t) + ng_d, nullptr);
            d->ngon_tris = static_cast<int32_t**>(t);
        }
        if (ok && np_s > 0)
        {
            ngon_faces = static_cast<int32_t(*)[2]>(
                d->ngon_faces ? shvec_resize(d->ngon_faces, np_d + np_s, 2 * sizeof(int32_t))
                              : shvec_new(np_s, 2 * sizeof(int32_t)));
            if ((ok = ngon_faces != nullptr))
                d->ngon_faces = ngon_faces;
        }
    }
    if (!ok)
    {
        // Restore the counts of the grown vectors; the added tails are unused.
        if (uv)
            hvec_set_size(uv, uint64_t(nv_d));
        if (d->quads)
            hvec_set_size(d->quads, nq_d);
        if (d->ngons)
            shvec_set_size(d->ngons, ng_d);
        if (d->ngon_faces)
            shvec_set_size(d->ngon_faces, np_d);
        vertex_lists_free(vert_faces);
        ngons.release();
        curves.discard();
        return -1;
    }
    // From here on nothing allocates, so the append can no longer fail halfway.
    if (uv)
        std::memcpy(uv + nv_d, s->sfcdata->vertex_uv, size_t(nv_s) * sizeof(double[2]));

    append(d->verts, nv_d, s->verts, nv_s);
    append(d->vert_flags, nv_d, s->vert_flags, nv_s);
    append(d->normals, nv_d, s->normals, nv_s);
    if (d->colors && !d->face_colors)
    {
        // A source without colours continues the colour of the destination's last vertex. That
        // vertex exists, because an empty destination returned earlier.
        if (s->colors)
            append(d->colors, nv_d, s->colors, nv_s);
        else
            std::fill(d->colors + nv_d, d->colors + nv, d->colors[nv_d - 1]);
    }
    // The value range widens to cover both meshes only when both carry values.
    if (d->values && s->values)
    {
        d->value_min = std::min(d->value_min, s->value_min);
        d->value_max = std::max(d->value_max, s->value_max);
    }
    append(d->values, nv_d, s->values, nv_s);
    append(d->vectors, nv_d, s->vectors, nv_s);
    append(d->texuv, nv_d, s->texuv, nv_s);
    append(d->vert_tags, nv_d, s->vert_tags, nv_s);
    append(d->trim, nv_d, s->trim, nv_s);
    // The destination keeps face lists only when both meshes had them.
    vertex_lists_free(d->vert_faces);
    // When either mesh lacks the lists this stores null, since the old ones don't cover the new
    // vertices.
    d->vert_faces = vert_faces;
    if (d->colors && d->face_colors)
    {
        if (s->colors)
            append(d->colors, nf_d, s->colors, nf_s);
        else if (nf_d > 0)
            std::fill(d->colors + nf_d, d->colors + nf, d->colors[nf_d - 1]);
    }
    // Negative corners are kept unchanged, as adding nv_d could turn them into valid vertices.
    // With nv_d = 8, corner 2 becomes 10 and -1 stays -1.
    for (int32_t f = 0; f < nf_s; ++f)
        for (int k = 0; k < 3; ++k)
            d->faces[nf_d + f][k] = s->faces[f][k] < 0 ? s->faces[f][k] : s->faces[f][k] + nv_d;
    append(d->face_flags, nf_d, s->face_flags, nf_s);
    commit_curves(d, curves);
    d->numv = int32_t(nv);
    d->numf = int32_t(nf);
    for (uint64_t q = 0; q < nq_s; ++q)
    {
        for (int k = 0; k < 4; ++k)
            d->quads[nq_d + q][k] = s->quads[q][k] < 0 ? -1 : s->quads[q][k] + nv_d;
        // New quads get -1 for both triangles when the source has no table, so no entry is left
        // uninitialised. Without a destination table the loop ends at once.
        for (int k = 0; k < 2 && d->quad_tris; ++k)
            d->quad_tris[nq_d + q][k] =
                !s->quad_tris || s->quad_tris[q][k] < 0 ? -1 : s->quad_tris[q][k] + nf_d;
    }
    if (nq_s > 0)
    {
        // The face-to-quad table is rebuilt on demand.
        lib_free(d->face_quads);
        d->face_quads = nullptr;
    }
    for (uint64_t g = 0; g < ng_s; ++g)
    {
        // The pointers move into the mesh, which owns them from now on; ngons isn't released on
        // this path.
        d->ngons[ng_d + g] = ngons.lists[g];
        d->ngon_tris[ng_d + g] = ngons.tris[g];
    }
    for (uint64_t p = 0; p < np_s; ++p)
    {
        d->ngon_faces[np_d + p][0] = s->ngon_faces[p][0] + nf_d;
        // The second index counts n-gons, so it shifts by the destination's old n-gon count, not
        // by its faces: with 3 n-gons before, 0 becomes 3.
        d->ngon_faces[np_d + p][1] = s->ngon_faces[p][1] + int32_t(ng_d);
    }
    return 0;
}
