#include "mesh/face_subset.h"

#include "runtime/alloc.h"
#include "curves/cedge.h"
#include "mesh/face_order.h"
#include "runtime/hvec.h"
#include "runtime/diag.h"
#include "runtime/lib_array.h"
#include "runtime/sorted_positions.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_finder.h"
#include "curves/typed_data.h"

#include <algorithm>
#include <cstring>

namespace
{
// Index of the first record for face in a table of {face, x} sorted by
// face (unsigned), or -1.
int32_t find_face_record(const int32_t (*table)[2], int64_t n, int32_t face)
{
    auto first = std::partition_point(table, table + n,
                                      [face](const int32_t* r) { return uint32_t(r[0]) < uint32_t(face); });
    return first != table + n && (*first)[0] == face ? int32_t(first - table) : -1;
}

// find_face_record over one table for many faces: a list (ascending faces of
// the mesh) that covers much of the mesh reads the first record of each
// face it spans from an index built in one pass, a short one searches.
class face_records
{
public:
    // False when memory runs out.
    bool init(const int32_t (*table)[2], int64_t n, int32_t numf, const int32_t* list, int32_t nlist)
    {
        table_ = table;
        n_ = n;
        if (nlist < 1 || int64_t(nlist) * 16 < int64_t(numf))
            return true;
        low_ = list[0];
        if (!first_.resize(size_t(list[nlist - 1] - low_) + 1, -1))
            return false;
        for (int64_t r = n - 1; r >= 0; --r)
            if (const uint32_t at = uint32_t(table[r][0]) - uint32_t(low_); at < first_.size())
                first_[at] = int32_t(r);
        return true;
    }
    int32_t operator()(int32_t face) const
    {
        const uint32_t at = uint32_t(face) - uint32_t(low_);
        return at < first_.size() ? first_[at] : find_face_record(table_, n_, face);
    }

private:
    const int32_t (*table_)[2] = nullptr;
    int64_t n_ = 0;
    int32_t low_ = 0; // the face of the index's first entry
    lib_array<int32_t> first_;
};

// A quad of the new mesh with its sort key: the four corners as two
// unsigned words, ordered as the corners are (-1 first).
struct quad_candidate
{
    uint64_t key[2];
    int32_t tris[2];

    int32_t corner(int k) const
    {
        return int32_t(uint32_t(key[k / 2] >> (k % 2 == 0 ? 32 : 0)) ^ 0x80000000u);
    }
};

bool copy_quads(tri_mesh* out, tri_mesh* src, const int32_t* list, int32_t nlist, const sorted_positions& vnum,
                const sorted_positions& fnum)
{
    if (!src->face_quads && tri_mesh_tri_to_quad_sound(src) != 0)
        return false;
    const int64_t nrec = 2 * int64_t(hvec_size(src->quads));
    lib_array<quad_candidate> candidates;
    face_records record_of;
    if (!candidates.reserve(size_t(nlist)) || !record_of.init(src->face_quads, nrec, src->numf, list, nlist))
        return false;
    for (int32_t i = 0; i < nlist; ++i)
    {
        const int32_t r = record_of(list[i]);
        if (r < 0)
            continue;
        const int32_t q = src->face_quads[r][1];
        int32_t t[2] = {-1, -1};
        for (int k = 0; k < 2; ++k)
            t[k] = src->quad_tris ? fnum(src->quad_tris[q][k]) : -1;
        // The quad comes again, the same, through its other listed triangle.
        if (t[0] >= 0 && src->quad_tris[q][1] == list[i] && src->quad_tris[q][0] != list[i])
        {
            const int32_t other = record_of(src->quad_tris[q][0]);
            if (other >= 0 && src->face_quads[other][1] == q)
                continue;
        }
        const int32_t* c = src->quads[q];
        candidates.push_back({{int_pair_order_key(vnum(c[0]), vnum(c[1])),
                               int_pair_order_key(vnum(c[2]), vnum(c[3]))},
                              {t[0], t[1]}}); // one per listed face: within the reserved room
    }
    const auto less = [](const quad_candidate& a, const quad_candidate& b)
    { return a.key[0] != b.key[0] ? a.key[0] < b.key[0] : a.key[1] < b.key[1]; };
    if (!std::is_sorted(candidates.begin(), candidates.end(), less))
        std::sort(candidates.begin(), candidates.end(), less);
    candidates.truncate(size_t(std::unique(candidates.begin(), candidates.end(),
                                           [](const quad_candidate& a, const quad_candidate& b)
                                           { return a.key[0] == b.key[0] && a.key[1] == b.key[1]; }) -
                               candidates.begin()));
    const uint64_t nq = candidates.size();
    out->quads = static_cast<int32_t(*)[4]>(hvec_new(nq, sizeof(int32_t[4])));
    out->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(std::max<uint64_t>(nq, 1) * sizeof(int32_t[2])));
    if (!out->quads || !out->quad_tris)
        return false;
    for (uint64_t q = 0; q < nq; ++q)
    {
        for (int k = 0; k < 4; ++k)
            out->quads[q][k] = candidates[q].corner(k);
        std::copy(candidates[q].tris, candidates[q].tris + 2, out->quad_tris[q]);
    }
    return true;
}

bool copy_ngons(tri_mesh* out, const tri_mesh* src, const int32_t* list, int32_t nlist, const sorted_positions& vnum,
                const sorted_positions& fnum)
{
    const int64_t nrec = int64_t(shvec_size(src->ngon_faces));
    lib_array<int32_t> owners;
    if (!owners.reserve(size_t(nlist)))
        return false;
    for (int32_t i = 0; i < nlist; ++i)
    {
        const int32_t r = src->ngon_faces ? find_face_record(src->ngon_faces, nrec, list[i]) : -1;
        if (r >= 0)
            owners.push_back(src->ngon_faces[r][1]); // within the reserved room
    }
    const uint64_t ng = owners.size();
    out->ngons = static_cast<int32_t**>(shvec_new(ng, sizeof(int32_t*)));
    out->ngon_tris = static_cast<int32_t**>(lib_calloc(std::max<uint64_t>(ng, 1), sizeof(int32_t*)));
    // Cleared first: a failure below leaves a record the destroy can walk.
    if (out->ngons)
        std::fill(out->ngons, out->ngons + ng, nullptr);
    if (!out->ngons || !out->ngon_tris)
        return false;
    uint64_t records = 0;
    for (uint64_t g = 0; g < ng; ++g)
    {
        const int32_t* corners = src->ngons[owners[g]];
        const int64_t nv = int64_t(shvec_size(corners));
        int32_t* copy = static_cast<int32_t*>(shvec_new(uint64_t(nv), sizeof(int32_t)));
        out->ngons[g] = copy;
        if (!copy)
            return false;
        for (int64_t k = 0; k < nv; ++k)
            copy[k] = vnum(corners[k]);
        if (nv > 2)
        {
            auto tris = static_cast<int32_t*>(lib_malloc(size_t(nv - 2) * sizeof(int32_t)));
            out->ngon_tris[g] = tris;
            if (!tris)
                return false;
            for (int64_t k = 0; k < nv - 2; ++k)
                tris[k] = src->ngon_tris && src->ngon_tris[owners[g]]
                              ? fnum(src->ngon_tris[owners[g]][k])
                              : -1;
            records += uint64_t(nv - 2);
        }
    }
    auto faces = static_cast<int32_t(*)[2]>(shvec_new(records, 2 * sizeof(int32_t)));
    out->ngon_faces = faces;
    if (!faces)
        return false;
    uint64_t k = 0;
    for (uint64_t g = 0; g < ng; ++g)
        for (int64_t t = 0; t < int64_t(shvec_size(out->ngons[g])) - 2; ++t)
        {
            faces[k][0] = out->ngon_tris[g][t];
            faces[k++][1] = int32_t(g);
        }
    sort_int_pairs(faces, uint32_t(records));
    tri_mesh_sort_ngons(out);
    return true;
}

bool copy_creases(tri_mesh* out, const tri_mesh* src)
{
    const uint64_t n = shvec_size(src->creases);
    auto creases = static_cast<tri_mesh_crease*>(shvec_new(n, sizeof(tri_mesh_crease)));
    out->creases = creases;
    if (!creases)
        return false;
    // A crease survives when both of its ends occur at exactly their
    // positions and the edge between them exists in the new mesh.
    nearest_vertex_finder finder(out);
    const auto find_vertex = [&](const double* p) -> int32_t
    {
        const int32_t v = finder.at(p);
        return v >= 0 && std::memcmp(out->verts[v], p, sizeof(double[3])) == 0 ? v : -1;
    };
    uint64_t kept = 0;
    for (uint64_t i = 0; out->numv > 0 && src->edges && i < n; ++i)
    {
        const int32_t e = src->creases[i].edge;
        if (e < 0 || e >= src->nume || src->edges[e][0] < 0 || src->edges[e][0] >= src->numv ||
            src->edges[e][1] < 0 || src->edges[e][1] >= src->numv)
            continue;
        const int32_t a = find_vertex(src->verts[src->edges[e][0]]);
        const int32_t b = find_vertex(src->verts[src->edges[e][1]]);
        if (finder.out_of_memory())
            return false;
        const int32_t ne = a >= 0 && b >= 0 ? tri_mesh_find_edge(out, a, b) : -1;
        if (ne >= 0)
            creases[kept++] = {ne, src->creases[i].sharpness};
    }
    shvec_set_size(creases, kept);
    std::sort(creases, creases + kept,
              [](const tri_mesh_crease& x, const tri_mesh_crease& y) { return x.edge < y.edge; });
    return true;
}

// Curves of the edges that survive.  New vertex j is source vertex
// verts[j], so an edge's ends name their source vertices directly, in the
// same order.
bool copy_edge_curves(tri_mesh* out, const tri_mesh* src, const lib_array<int32_t>& verts)
{
    lib_array<tri_mesh_edge_curve> found;
    const auto release = [&]
    {
        for (auto& c : found)
            cedge_free(c.curve);
        return false;
    };
    for (int32_t e = 0; e < out->nume; ++e)
    {
        const int32_t a = out->edges[e][0], b = out->edges[e][1];
        if (a < 0 || b < 0)
            continue;
        const int32_t i = tri_mesh_find_edge_curve(src, verts[size_t(a)], verts[size_t(b)]);
        if (i < 0 || !src->edge_curves[i].curve)
            continue;
        cedge* copy = cedge_copy(src->edge_curves[i].curve);
        if (!copy)
            return release();
        if (!found.push_back({a, b, copy}))
        {
            cedge_free(copy);
            return release();
        }
    }
    auto curves = static_cast<tri_mesh_edge_curve*>(hvec_new(found.size(), sizeof(tri_mesh_edge_curve)));
    if (!curves)
        return release();
    std::copy(found.begin(), found.end(), curves);
    out->edge_curves = curves;
    return true;
}

bool copy_vertex_params(tri_mesh* out, const tri_mesh* src, const lib_array<int32_t>& verts)
{
    sfcdata* rec = typed_data_new(SFC_VERTEX_PARAMS | (5u << 16));
    if (!rec)
        return false;
    rec->version = 5;
    out->sfcdata = rec;
    rec->vertex_uv = static_cast<double(*)[2]>(hvec_new(verts.size(), 2 * sizeof(double)));
    if (!rec->vertex_uv)
        return false;
    const uint64_t n = hvec_size(src->sfcdata->vertex_uv);
    for (size_t j = 0; j < verts.size(); ++j)
    {
        const uint64_t s = uint64_t(verts[j]);
        rec->vertex_uv[j][0] = s < n ? src->sfcdata->vertex_uv[s][0] : 0;
        rec->vertex_uv[j][1] = s < n ? src->sfcdata->vertex_uv[s][1] : 0;
    }
    return true;
}

template <class T> bool gather_into(T** dst, const T* src, const lib_array<int32_t>& verts)
{
    if (!src || verts.empty())
        return true;
    *dst = static_cast<T*>(lib_malloc(verts.size() * sizeof(T)));
    if (!*dst)
        return false;
    for (size_t j = 0; j < verts.size(); ++j)
        std::memcpy(&(*dst)[j], &src[verts[j]], sizeof(T));
    return true;
}

// The corners of the live listed faces, ascending and each once, into verts
// (room reserved for three per face).  False when memory runs out.
bool vertices_of_faces(const tri_mesh* source, const int32_t* faces, int32_t nlist, lib_array<int32_t>& verts)
{
    const auto each_corner = [&](auto&& take)
    {
        for (int32_t i = 0; i < nlist; ++i)
            if (source->face_flags[faces[i]] != FACE_DELETED)
                for (int k = 0; k < 3; ++k)
                    take(source->faces[faces[i]][k]);
    };
    // A list covering much of the mesh marks its corners in one pass over
    // the vertices instead of sorting them; a corner outside the vertices
    // sends it to the sort, which keeps such corners.
    lib_array<uint8_t> used;
    const bool dense = int64_t(nlist) * 16 >= int64_t(source->numv);
    if (dense && !used.resize(size_t(source->numv), 0))
        return false;
    bool marked = dense;
    if (dense)
        each_corner(
            [&](int32_t v)
            {
                if (uint32_t(v) < uint32_t(source->numv))
                    used[size_t(v)] = 1;
                else
                    marked = false;
            });
    if (marked)
    {
        for (int32_t v = 0; v < source->numv; ++v)
            if (used[size_t(v)])
                verts.push_back(v); // at most three per face: within the reserved room
        return true;
    }
    each_corner([&](int32_t v) { verts.push_back(v); }); // within the reserved room
    std::sort(verts.begin(), verts.end());
    verts.truncate(size_t(std::unique(verts.begin(), verts.end()) - verts.begin()));
    return true;
}

// Fills the new mesh block by block; false when memory runs out.
bool fill(tri_mesh* out, tri_mesh* source, const int32_t* list, int32_t nlist,
          const lib_array<int32_t>& verts, int32_t* vertex_map, bool pruned_neighbours)
{
    const int32_t nv = int32_t(verts.size());
    out->kind = source->kind;
    out->format = source->format;
    std::memcpy(out->name, source->name, sizeof out->name);
    out->name[sizeof out->name - 1] = 0;
    if (!source->normals)
    {
        lib_free(out->normals);
        out->normals = nullptr;
    }
    if (!source->colors)
    {
        lib_free(out->colors);
        out->colors = nullptr;
    }
    if (!gather_into(&out->values, source->values, verts) ||
        !gather_into(&out->vectors, source->vectors, verts) ||
        !gather_into(&out->texuv, source->texuv, verts))
        return false;
    if (source->sfcdata && source->sfcdata->code == SFC_VERTEX_PARAMS && source->sfcdata->vertex_uv &&
        !copy_vertex_params(out, source, verts))
        return false;
    sorted_positions vnum, fnum;
    if (!vnum.init(verts.data(), nv, source->numv) || !fnum.init(list, nlist, source->numf))
        return false;
    if (hvec_size(source->quads) > 0 && !copy_quads(out, source, list, nlist, vnum, fnum))
        return false;
    for (int32_t j = 0; j < nv; ++j)
    {
        const int32_t s = verts[size_t(j)];
        std::memcpy(out->verts[j], source->verts[s], sizeof(double[3]));
        if (out->normals)
            std::memcpy(out->normals[j], source->normals[s], sizeof(double[3]));
        if (out->colors)
            out->colors[j] = source->colors[s];
        if (vertex_map)
            vertex_map[j] = s;
    }
    for (int32_t i = 0; i < nlist; ++i)
    {
        const bool ok = list[i] >= 0 && list[i] < source->numf;
        for (int k = 0; k < 3; ++k)
            out->faces[i][k] = ok ? vnum(source->faces[list[i]][k]) : -1;
        out->face_flags[i] = ok ? source->face_flags[list[i]] : uint8_t(FACE_LIVE);
    }
    if (shvec_size(source->ngons) > 0 && !copy_ngons(out, source, list, nlist, vnum, fnum))
        return false;
    // The part names its own vertices and faces, made from a checked
    // source: its lists need no check first.
    if (tri_mesh_build_vertex_faces_sound(out) != 0)
        return false;
    // The part's topology verdict is not wanted here.
    if ((source->edges || source->edge_curves || source->creases) && pruned_neighbours)
        tri_mesh_build_part_edges_pruned(out, source, list);
    else if (source->edges || source->edge_curves || source->creases)
        tri_mesh_build_edges(out, 1);
    if (source->creases && !copy_creases(out, source))
        return false;
    if (source->edge_curves && !copy_edge_curves(out, source, verts))
        return false;
    return !(source->sfcdata && source->sfcdata->code != SFC_VERTEX_PARAMS &&
             tri_mesh_copy_sfcdata_subset(out, source, list) != 0);
}
} // namespace

tri_mesh* tri_mesh_extract_faces(tri_mesh* source, const int32_t* faces, int32_t* vertex_map)
{
    if (shvec_size(faces) == 0)
        return tri_mesh_new(0, 0);
    if (!tri_mesh_check(source, CHECK_TRIANGLES | CHECK_QUAD_TABLES, "tri_mesh_extract_faces"))
        return nullptr;
    return tri_mesh_extract_faces_of_checked_mesh(source, faces, vertex_map);
}

tri_mesh* tri_mesh_extract_faces_of_checked_mesh(tri_mesh* source, const int32_t* faces, int32_t* vertex_map,
                                                 bool pruned_neighbours)
{
    const uint64_t count = shvec_size(faces);
    if (count == 0)
        return tri_mesh_new(0, 0);
    // Positions in the list are found by binary search: it must hold faces
    // of the mesh in ascending order.
    for (uint64_t i = 0; i < count; ++i)
        if (faces[i] < 0 || faces[i] >= source->numf || (i > 0 && faces[i] < faces[i - 1]))
        {
            print_warning("tri_mesh_extract_faces(): face list entry %d is not an ascending face of the mesh\n",
                          faces[i]);
            return nullptr;
        }
    const int32_t nlist = int32_t(count);
    // The vertices of the live listed faces, ascending, are the new numbering.
    lib_array<int32_t> verts;
    if (!verts.reserve(3 * count) || !vertices_of_faces(source, faces, nlist, verts))
        return nullptr;
    tri_mesh* out = tri_mesh_new(int32_t(verts.size()), nlist);
    if (out && !fill(out, source, faces, nlist, verts, vertex_map, pruned_neighbours))
    {
        tri_mesh_destroy(out, TM_FREE_ALL);
        return nullptr;
    }
    return out;
}
