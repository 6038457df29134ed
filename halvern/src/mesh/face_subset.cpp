#include "mesh/face_subset.h"

#include "runtime/alloc.h"
#include "runtime/branchless_search.h"
#include "curves/cedge.h"
#include "mesh/face_order.h"
#include "runtime/hvec.h"
#include "runtime/diag.h"
#include "runtime/exact_positions.h"
#include "runtime/hashed_positions.h"
#include "runtime/lib_array.h"
#include "runtime/position_filter.h"
#include "runtime/point_box.h"
#include "runtime/sorted_positions.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_finder.h"
#include "mesh/vertex_lists.h"
#include "curves/typed_data.h"

#include <algorithm>
#include <cstring>

namespace
{
// Index of the first record for face in a table of {face, x} sorted by
// face (unsigned), or -1.  The faces asked for follow no pattern the
// processor could guess.
int32_t find_face_record(const int32_t (*table)[2], int64_t n, int32_t face)
{
    const int64_t at =
        branchless_lower_bound(table, n, [face](const int32_t* r) { return uint32_t(r[0]) < uint32_t(face); }) -
        table;
    return at < n && table[at][0] == face ? int32_t(at) : -1;
}

// Positions in a part's ascending list of vertices or faces: a table over
// the list's span where it covers much of its range, an open table sized
// to the list otherwise, so that a small part of a large mesh costs its
// own size without a search at every lookup.
class part_positions
{
public:
    bool init(const int32_t* sorted, int32_t n, int32_t range)
    {
        hashed_ = range > 0 && int64_t(n) * 16 < int64_t(range);
        return hashed_ ? sparse_.init(sorted, n) : dense_.init(sorted, n, range);
    }
    int32_t operator()(int32_t value) const { return hashed_ ? sparse_(value) : dense_(value); }

private:
    bool hashed_ = false;
    sorted_positions dense_;
    hashed_positions sparse_;
};

// The first record from `from` on whose face is not below face (unsigned),
// for a face not below the one asked before, whose answer `from` was:
// galloping from there keeps the search among the records just read.
int64_t first_record_from(const int32_t (*table)[2], int64_t n, int64_t from, int32_t face)
{
    const auto below = [face](const int32_t* r) { return uint32_t(r[0]) < uint32_t(face); };
    if (from >= n || !below(table[from]))
        return from;
    int64_t lo = from, hi = from + 1; // table[lo] is below face
    for (int64_t step = 1; hi < n && below(table[hi]); step *= 2)
        lo = hi, hi = lo + step;
    return std::partition_point(table + lo + 1, table + std::min(hi, n), below) - table;
}

// find_face_record over one table for many faces: a list (ascending faces of
// the mesh) that covers much of the mesh reads the first record of each
// face it spans from an index built in one pass; a short one finds its own
// faces' first records in one galloping walk along the table and reads
// them through the list's positions, and searches for any other face.
class face_records
{
public:
    // positions are the list's, kept for the lookups.  False when memory
    // runs out.
    bool init(const int32_t (*table)[2], int64_t n, int32_t numf, const int32_t* list, int32_t nlist,
              const part_positions& positions)
    {
        table_ = table;
        n_ = n;
        if (nlist < 1)
            return true;
        if (int64_t(nlist) * 16 < int64_t(numf))
        {
            if (!listed_.resize_for_overwrite(size_t(nlist)))
                return false;
            positions_ = &positions;
            for (int64_t j = 0, r = 0; j < nlist; ++j)
            {
                r = first_record_from(table, n, r, list[j]);
                listed_[size_t(j)] = r < n && table[r][0] == list[j] ? int32_t(r) : -1;
            }
            return true;
        }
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
        if (at < first_.size())
            return first_[at];
        if (const int32_t j = positions_ ? (*positions_)(face) : -1; j >= 0)
            return listed_[size_t(j)];
        return find_face_record(table_, n_, face);
    }

private:
    const int32_t (*table_)[2] = nullptr;
    int64_t n_ = 0;
    int32_t low_ = 0; // the face of the index's first entry
    lib_array<int32_t> first_;
    const part_positions* positions_ = nullptr; // a short list's
    lib_array<int32_t> listed_;                 // per place in a short list, its face's first record
};

// Where the source's vertices and faces sit in a part numbered on its own,
// and the quad of each of its faces: the one its first face-to-quad record
// names.
struct own_numbering
{
    part_positions vnum, fnum;
    face_records quad_record;
    const int32_t (*face_quads)[2] = nullptr;

    bool init(const lib_array<int32_t>& verts, const tri_mesh* source, const int32_t* list, int32_t nlist)
    {
        return vnum.init(verts.data(), int32_t(verts.size()), source->numv) && fnum.init(list, nlist, source->numf);
    }
    bool init_quad_records(tri_mesh* source, const int32_t* list, int32_t nlist)
    {
        if (!source->face_quads && tri_mesh_tri_to_quad_sound(source) != 0)
            return false;
        face_quads = source->face_quads;
        return quad_record.init(source->face_quads, 2 * int64_t(hvec_size(source->quads)), source->numf, list, nlist,
                                fnum);
    }
    int32_t quad_of(int32_t face) const
    {
        const int32_t r = quad_record(face);
        return r < 0 ? -1 : face_quads[r][1];
    }
    void place_corners(const int32_t* corners, bool, int32_t* out) const
    {
        for (int k = 0; k < 3; ++k)
            out[k] = vnum(corners[k]);
    }
    int32_t own_vertex(int32_t v) const { return vnum(v); }
    int32_t own_face(int32_t f) const { return fnum(f); }
    bool source_lists_current = false;
    const uint8_t* crease_by_position = nullptr; // every crease may be found by position
    // The part's quads in the source's order, where known (see
    // shared_numbering); none here.
    const int32_t* quad_run = nullptr;
    int32_t quad_run_size = 0;
    // Whether every face of the part is live and names its vertices,
    // whether its quads' corners and triangles are all its own and whether
    // the source's quads ascend strictly (see shared_numbering); not known
    // here.
    bool faces_sound = false, quads_sound = false, quads_ascending = false;
};

// The same for one of the parts of a split numbered all in one pass (see
// part_numbering below): the answers of own_numbering, read off tables over
// the whole source that every part shares.
class shared_numbering
{
public:
    shared_numbering(const tri_mesh* source, const int32_t* part_of_vertex, const int32_t* part_of_face,
                     const int32_t* slot_of_vertex, const int32_t* slot_of_face, const int32_t* quad_of_face,
                     int32_t part)
        : vnum{source->numv, part_of_vertex, slot_of_vertex, part}, fnum{source->numf, part_of_face, slot_of_face, part},
          quads_{source->numf, quad_of_face}
    {
    }
    struct positions
    {
        int32_t range;
        const int32_t* part_of;
        const int32_t* slot_of;
        int32_t part;
        int32_t operator()(int32_t value) const
        {
            return uint32_t(value) < uint32_t(range) && part_of[value] == part ? slot_of[value] : -1;
        }
    };
    positions vnum, fnum;
    int32_t quad_of(int32_t face) const
    {
        return uint32_t(face) < uint32_t(quads_.range) ? quads_.of_face[face] : -1;
    }
    // A live face of the part names only the part's vertices (the split's
    // labels join every face's corners; parts labelled from their lists
    // had every live face's corners checked), so their places are read
    // straight; a deleted face's corners may lie anywhere.
    void place_corners(const int32_t* corners, bool live, int32_t* out) const
    {
        for (int k = 0; k < 3; ++k)
            out[k] = live ? vnum.slot_of[corners[k]] : vnum(corners[k]);
    }
    // The place of a vertex or face known to be the part's, read straight.
    int32_t own_vertex(int32_t v) const { return vnum.slot_of[v]; }
    int32_t own_face(int32_t f) const { return fnum.slot_of[f]; }

    bool init(const lib_array<int32_t>&, const tri_mesh*, const int32_t*, int32_t) { return true; }
    bool init_quad_records(tri_mesh*, const int32_t*, int32_t) { return true; }
    bool source_lists_current = false;
    const uint8_t* crease_by_position = nullptr;
    // The quads its faces name (quad_of), each once, ascending; null where
    // the split did not list them.
    const int32_t* quad_run = nullptr;
    int32_t quad_run_size = 0;
    // The parts are the split's labelled ones, all of whose faces are live
    // (part_labels): every face of the part is live and names the part's
    // vertices, which its tables' entry check would find again.
    bool faces_sound = false;
    // Moreover the source's tables were read off carried ones (its quads'
    // triangles then have the quads' corners, found as the lookups find
    // them) and each face's quad is the one whose triangles name it: a
    // quad of the part has the corners and triangles of two of its faces.
    bool quads_sound = false;
    // The source's quads ascend strictly: the carried build's check takes
    // them in canonical order (which it needs) and refuses a face that is
    // the triangle of two quads, so no two are alike.  The part's vertices
    // keep the source's order, so its run of quads ascends strictly too.
    bool quads_ascending = false;

private:
    struct
    {
        int32_t range;
        const int32_t* of_face;
    } quads_;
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

template <class Numbering>
bool copy_quads(tri_mesh* out, tri_mesh* src, const int32_t* list, int32_t nlist, Numbering& numbering)
{
    if (!numbering.init_quad_records(src, list, nlist))
        return false;
    const int32_t(*tris)[2] = src->quad_tris;
    const int32_t(*quads)[4] = src->quads;
    // A sound part's run of quads in strictly ascending order is what the
    // sort and the removal of repeats below would leave: taken as it is.
    if (numbering.quad_run && numbering.quads_sound && numbering.quads_ascending && tris)
    {
        const uint64_t nq = uint64_t(numbering.quad_run_size);
        int32_t(*to_quads)[4] = static_cast<int32_t(*)[4]>(hvec_new(nq, sizeof(int32_t[4])));
        int32_t(*to_tris)[2] =
            static_cast<int32_t(*)[2]>(lib_malloc(std::max<uint64_t>(nq, 1) * sizeof(int32_t[2])));
        out->quads = to_quads;
        out->quad_tris = to_tris;
        if (!to_quads || !to_tris)
            return false;
        for (uint64_t q = 0; q < nq; ++q)
        {
            const int32_t from = numbering.quad_run[q];
            for (int k = 0; k < 4; ++k)
                to_quads[q][k] = numbering.own_vertex(quads[from][k]);
            to_tris[q][0] = numbering.own_face(tris[from][0]);
            to_tris[q][1] = numbering.own_face(tris[from][1]);
        }
        return true;
    }
    const auto& vnum = numbering.vnum;
    const auto& fnum = numbering.fnum;
    lib_array<quad_candidate> candidates;
    if (!candidates.reserve(size_t(nlist)))
        return false;
    // The tables are in locals (above): the candidates stored could
    // otherwise be taken to move them.
    const auto candidate = [&](int32_t q) -> quad_candidate
    {
        const int32_t* c = quads[q];
        return {{int_pair_order_key(vnum(c[0]), vnum(c[1])), int_pair_order_key(vnum(c[2]), vnum(c[3]))},
                {tris ? fnum(tris[q][0]) : -1, tris ? fnum(tris[q][1]) : -1}};
    };
    // A sound part's quads are its own: their places are read straight.
    const auto own_candidate = [&](int32_t q) -> quad_candidate
    {
        const int32_t* c = quads[q];
        const auto at = [&](int32_t v) { return numbering.own_vertex(v); };
        return {{int_pair_order_key(at(c[0]), at(c[1])), int_pair_order_key(at(c[2]), at(c[3]))},
                {numbering.own_face(tris[q][0]), numbering.own_face(tris[q][1])}};
    };
    const auto less = [](const quad_candidate& a, const quad_candidate& b)
    { return a.key[0] != b.key[0] ? a.key[0] < b.key[0] : a.key[1] < b.key[1]; };
    // The part's quads in the source's order, where the split listed them,
    // are the same quads as those its faces name below; where their keys
    // ascend strictly they are already what the sort and the removal of
    // repeats would leave (no two quads share a key, so none is dropped),
    // and a canonical source gives them in that order.
    bool from_run = false;
    if (numbering.quad_run)
    {
        const bool own = numbering.quads_sound && tris;
        for (int32_t i = 0; i < numbering.quad_run_size; ++i) // fewer quads than faces: within the room
            candidates.push_back(own ? own_candidate(numbering.quad_run[i]) : candidate(numbering.quad_run[i]));
        const auto not_before = [&](const quad_candidate& a, const quad_candidate& b) { return !less(a, b); };
        from_run = std::adjacent_find(candidates.begin(), candidates.end(), not_before) == candidates.end();
        if (!from_run)
            candidates.clear();
    }
    for (int32_t i = 0; !from_run && i < nlist; ++i)
    {
        const int32_t q = numbering.quad_of(list[i]);
        if (q < 0)
            continue;
        // The quad comes again, the same, through its other listed triangle.
        if (tris && tris[q][1] == list[i] && tris[q][0] != list[i] && fnum(tris[q][0]) >= 0 &&
            numbering.quad_of(tris[q][0]) == q)
            continue;
        candidates.push_back(candidate(q)); // one per listed face: within the reserved room
    }
    if (!from_run && !std::is_sorted(candidates.begin(), candidates.end(), less))
        std::sort(candidates.begin(), candidates.end(), less);
    if (!from_run)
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

template <class Positions>
bool copy_ngons(tri_mesh* out, const tri_mesh* src, const int32_t* list, int32_t nlist, const Positions& vnum,
                const Positions& fnum)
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

// by_position, when given, tells per source crease which of its ends have
// a twin (bit 0 the first, bit 1 the second; see creases_with_twinned_ends),
// for a part that shares no vertex with another: an end without one is
// found by position only as the part's own vertex.  Null: every crease is
// looked for by position.
template <class Positions>
bool copy_creases(tri_mesh* out, const tri_mesh* src, const Positions& vnum, const uint8_t* by_position)
{
    const uint64_t n = shvec_size(src->creases);
    auto creases = static_cast<tri_mesh_crease*>(shvec_new(n, sizeof(tri_mesh_crease)));
    out->creases = creases;
    if (!creases)
        return false;
    // A crease keeps its own edge where the part has it.  Otherwise it
    // survives when both of its ends occur at exactly their positions and
    // the edge between them exists in the new mesh.  Its own edge comes
    // first because two vertices of the part may lie at one position (a
    // vertex cut in two along a crease that does not separate the part),
    // and the position names only one of them.
    nearest_vertex_finder finder(out); // indexes the part only when first asked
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
        const int32_t own_a = vnum(src->edges[e][0]), own_b = vnum(src->edges[e][1]);
        int32_t ne = own_a >= 0 && own_b >= 0 ? tri_mesh_find_edge(out, own_a, own_b) : -1;
        const uint8_t twins = by_position ? by_position[i] : 3;
        if (ne < 0 && twins != 0 && ((twins & 1) || own_a >= 0) && ((twins & 2) || own_b >= 0))
        {
            const int32_t a = find_vertex(src->verts[src->edges[e][0]]);
            const int32_t b = find_vertex(src->verts[src->edges[e][1]]);
            if (finder.out_of_memory())
                return false;
            ne = a >= 0 && b >= 0 ? tri_mesh_find_edge(out, a, b) : -1;
        }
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

// The part's vert_faces restricted from the source's current ones: where
// every live face at a part vertex is the part's (the connected parts of a
// mesh), the lists keep their order under the part's numbering.  1 when
// carried, 0 when some face is not the part's (the caller builds them), -1
// when memory runs out.
template <class Positions>
int carry_vertex_faces(tri_mesh* out, const tri_mesh* source, const lib_array<int32_t>& verts, const Positions& fnum)
{
    if (out->numf == 0 || out->numv == 0 || out->kind > 3)
        return 0;
    lib_array<int32_t> count;
    if (!count.resize(verts.size()))
        return -1;
    for (size_t j = 0; j < verts.size(); ++j)
        count[j] = int32_t(shvec_size(source->vert_faces[verts[j]]));
    int32_t** lists = vertex_lists_new(out->numv, count.data());
    if (!lists)
        return -1;
    for (size_t j = 0; j < verts.size(); ++j)
    {
        const int32_t* from = source->vert_faces[verts[j]];
        for (int32_t k = 0; k < count[j]; ++k)
            if ((lists[j][k] = fnum(from[k])) < 0)
            {
                vertex_lists_free(lists);
                return 0;
            }
    }
    vertex_lists_free(out->vert_faces);
    out->vert_faces = lists;
    out->flags |= TM_VERT_FACES;
    return 1;
}

// Fills the new mesh block by block; false when memory runs out.
template <class Numbering>
bool fill(tri_mesh* out, tri_mesh* source, const int32_t* list, int32_t nlist, const lib_array<int32_t>& verts,
          int32_t* vertex_map, bool pruned_neighbours, Numbering& numbering, const part_edge_slots* edge_slots,
          bool* tables_known)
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
    if (!numbering.init(verts, source, list, nlist))
        return false;
    const auto& vnum = numbering.vnum;
    const auto& fnum = numbering.fnum;
    if (hvec_size(source->quads) > 0 && !copy_quads(out, source, list, nlist, numbering))
        return false;
    // The tables in locals: the stores below could otherwise be taken to
    // move them.
    const int32_t* from_vertex = verts.data();
    double(*to_verts)[3] = out->verts;
    double(*to_normals)[3] = out->normals;
    int32_t* to_colors = out->colors;
    const double(*from_verts)[3] = source->verts;
    const double(*from_normals)[3] = source->normals;
    const int32_t* from_colors = source->colors;
    for (int32_t j = 0; j < nv; ++j)
    {
        const int32_t s = from_vertex[j];
        std::memcpy(to_verts[j], from_verts[s], sizeof(double[3]));
        if (to_normals)
            std::memcpy(to_normals[j], from_normals[s], sizeof(double[3]));
        if (to_colors)
            to_colors[j] = from_colors[s];
        if (vertex_map)
            vertex_map[j] = s;
    }
    int32_t(*to_faces)[3] = out->faces;
    uint8_t* to_flags = out->face_flags;
    const int32_t(*from_faces)[3] = source->faces;
    const uint8_t* from_flags = source->face_flags;
    const int32_t numf = source->numf;
    // A sound part's faces are live faces of the source naming the part's
    // own vertices (see shared_numbering).
    for (int32_t i = 0; numbering.faces_sound && i < nlist; ++i)
    {
        const int32_t f = list[i];
        for (int k = 0; k < 3; ++k)
            to_faces[i][k] = numbering.own_vertex(from_faces[f][k]);
        to_flags[i] = from_flags[f];
    }
    for (int32_t i = 0; !numbering.faces_sound && i < nlist; ++i)
    {
        const int32_t f = list[i];
        if (f < 0 || f >= numf)
        {
            to_faces[i][0] = to_faces[i][1] = to_faces[i][2] = -1;
            to_flags[i] = FACE_LIVE;
            continue;
        }
        numbering.place_corners(from_faces[f], from_flags[f] != FACE_DELETED, to_faces[i]);
        to_flags[i] = from_flags[f];
    }
    if (shvec_size(source->ngons) > 0 && !copy_ngons(out, source, list, nlist, vnum, fnum))
        return false;
    // The part names its own vertices and faces, made from a checked
    // source: its lists need no check first.
    const int carried = numbering.source_lists_current ? carry_vertex_faces(out, source, verts, fnum) : 0;
    // A sound part's faces are all live (see shared_numbering).
    const auto build_lists = [&]
    {
        return numbering.faces_sound ? tri_mesh_build_vertex_faces_of_live_faces(out)
                                     : tri_mesh_build_vertex_faces_sound(out);
    };
    if (carried < 0 || (carried == 0 && build_lists() != 0))
        return false;
    // The part's topology verdict is not wanted here.
    if ((source->edges || source->edge_curves || source->creases) && pruned_neighbours && numbering.faces_sound)
        tri_mesh_build_part_edges_pruned_sound(out, source, list, edge_slots, tables_known);
    else if ((source->edges || source->edge_curves || source->creases) && pruned_neighbours)
        tri_mesh_build_part_edges_pruned(out, source, list, edge_slots, tables_known);
    else if (source->edges || source->edge_curves || source->creases)
        tri_mesh_build_edges(out, 1);
    if (source->creases && !copy_creases(out, source, vnum, numbering.crease_by_position))
        return false;
    if (source->edge_curves && !copy_edge_curves(out, source, verts))
        return false;
    return !(source->sfcdata && source->sfcdata->code != SFC_VERTEX_PARAMS &&
             tri_mesh_copy_sfcdata_subset(out, source, list) != 0);
}
// Positions in a face list are found by binary search: it must hold faces
// of the mesh in ascending order.
bool ascending_faces_of(const tri_mesh* source, const int32_t* faces, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i)
        if (faces[i] < 0 || faces[i] >= source->numf || (i > 0 && faces[i] < faces[i - 1]))
        {
            print_warning("tri_mesh_extract_faces(): face list entry %d is not an ascending face of the mesh\n",
                          faces[i]);
            return false;
        }
    return true;
}

template <class Numbering>
tri_mesh* new_part(tri_mesh* source, const int32_t* faces, int32_t nlist, const lib_array<int32_t>& verts,
                   int32_t* vertex_map, bool pruned_neighbours, Numbering& numbering, const part_edge_slots* slots,
                   bool* tables_known = nullptr)
{
    tri_mesh* out = tri_mesh_new(int32_t(verts.size()), nlist);
    if (out && !fill(out, source, faces, nlist, verts, vertex_map, pruned_neighbours, numbering, slots, tables_known))
    {
        tri_mesh_destroy(out, TM_FREE_ALL);
        return nullptr;
    }
    return out;
}

// Per source crease, which of its ends have a twin: another source vertex
// lying exactly at its position (bit 0 for the first end, bit 1 for the
// second).  A part of a split numbered in one pass shares no vertex with
// another, so where it lacks a crease's own edge, its vertex at an end's
// position can only be that end itself or a twin: a crease without a
// twinned end, or with an untwinned end outside the part, is not found by
// position either.  The ends are looked for among all the source's
// vertices in one pass.  False when memory runs out.
bool creases_with_twinned_ends(const tri_mesh* source, lib_array<uint8_t>& by_position)
{
    const uint64_t n = shvec_size(source->creases);
    if (!by_position.resize(size_t(n), 3))
        return false;
    const auto valid = [&](int32_t e)
    {
        return e >= 0 && e < source->nume && uint32_t(source->edges[e][0]) < uint32_t(source->numv) &&
               uint32_t(source->edges[e][1]) < uint32_t(source->numv);
    };
    lib_array<int32_t> ends;
    if (n == 0 || !source->edges || !ends.reserve(2 * size_t(n)))
        return n == 0 || !source->edges;
    for (uint64_t i = 0; i < n; ++i)
        if (const int32_t e = source->creases[i].edge; valid(e))
        {
            ends.push_back(source->edges[e][0]); // within the reserved room
            ends.push_back(source->edges[e][1]);
        }
    std::sort(ends.begin(), ends.end());
    ends.resize(size_t(std::unique(ends.begin(), ends.end()) - ends.begin()));
    lib_array<double> points;
    lib_array<uint8_t> twinned;
    if (!points.resize(3 * ends.size()) || !twinned.resize(ends.size(), 0))
        return false;
    for (size_t j = 0; j < ends.size(); ++j)
        std::memcpy(&points[3 * j], source->verts[ends[j]], sizeof(double[3]));
    // Ends sharing a position are each other's twins (all are, where the
    // index could not be built); any other twin is met in the pass, where
    // a bit per filter slot of the ends' positions spares most vertices the
    // full lookup (about one in sixteen passes a slot it does not share).
    exact_positions at;
    at.build(reinterpret_cast<const double(*)[3]>(points.data()), int32_t(ends.size()));
    int bits = 10;
    while (bits < 24 && (uint64_t(1) << bits) < 16 * uint64_t(ends.size()))
        ++bits;
    position_filter filter;
    if (!filter.build(points.data(), ends.size(), bits))
        return false;
    for (size_t j = 0; j < ends.size(); ++j)
        twinned[j] = at.find(&points[3 * j]) == exact_positions::several;
    // Only a vertex inside the ends' box can lie at an end's position.
    const point_box box(reinterpret_cast<const double(*)[3]>(points.data()), int64_t(ends.size()));
    for (int32_t v = 0; v < source->numv; ++v)
    {
        if (box.outside(source->verts[v]))
            continue;
        if (!filter.may_hold(source->verts[v]))
            continue;
        if (const int32_t j = at.find(source->verts[v]); j >= 0 && ends[size_t(j)] != v)
            twinned[size_t(j)] = 1;
    }
    const auto twin = [&](int32_t v)
    { return twinned[size_t(std::lower_bound(ends.begin(), ends.end(), v) - ends.begin())] != 0; };
    for (uint64_t i = 0; i < n; ++i)
        if (const int32_t e = source->creases[i].edge; valid(e))
            by_position[i] = uint8_t(twin(source->edges[e][0]) | (twin(source->edges[e][1]) << 1));
    return true;
}

// Every part of a split numbered in one pass over the source, so that
// cutting a mesh into many parts costs one walk of the source, not one per
// part: per source vertex, face and edge, its part and its position there.
// Parts numbered on their own would get the same numbers: each one's
// vertices, faces and edges in the source's order.  Declines (the parts
// are then cut out one by one, with their warnings) where a list is not
// ascending faces of the mesh, two parts share a face or a vertex, or a
// live face names a vertex outside the mesh.
class part_numbering
{
public:
    bool init(tri_mesh* source, int32_t* const* parts, uint64_t n, bool source_read, const part_labels* labels)
    {
        source_read_ = source_read;
        const int32_t numv = source->numv;
        if (n > uint64_t(INT32_MAX) || !slot_of_vertex_.resize_for_overwrite(size_t(numv)) ||
            !first_vertex_.resize(n + 1, 0))
            return false;
        labelled_ = labels != nullptr;
        if (labels)
        {
            vertex_part_ = labels->part_of_vertex;
            face_part_ = labels->part_of_face;
            face_slot_ = labels->slot_of_face;
        }
        else if (!label_parts(source, parts, n))
            return false;
        // Each part's vertices ascending, one run per part.
        for (int32_t v = 0; v < numv; ++v)
            if (const int32_t p = vertex_part_[size_t(v)]; p >= 0)
                slot_of_vertex_[size_t(v)] = first_vertex_[size_t(p) + 1]++;
        for (uint64_t i = 0; i < n; ++i)
            first_vertex_[i + 1] += first_vertex_[i];
        // Each part's run is filled with its vertices: nothing to clear first.
        if (!vertices_.resize_for_overwrite(size_t(first_vertex_[n])))
            return false;
        for (int32_t v = 0; v < numv; ++v)
            if (const int32_t p = vertex_part_[size_t(v)]; p >= 0)
                vertices_[size_t(first_vertex_[size_t(p)] + slot_of_vertex_[size_t(v)])] = v;
        if (!number_quads(source))
            return false;
        list_part_quads(source, n);
        // Only a part without its run of quads looks up its faces' quads.
        if (first_quad_.empty() && quad_of_face_unfilled_ && !fill_quad_of_face(source))
            return false;
        return number_edges(source, parts, n, source_read && labels) &&
               (!source->creases || creases_with_twinned_ends(source, crease_by_position_));
    }

    shared_numbering of(const tri_mesh* source, int32_t part) const
    {
        shared_numbering own(source, vertex_part_, face_part_, slot_of_vertex_.data(), face_slot_,
                             quad_of_face_.data(), part);
        own.crease_by_position = crease_by_position_.data();
        own.faces_sound = labelled_;
        own.quads_sound = labelled_ && source_read_ && quads_by_tris_;
        own.quads_ascending = source_read_;
        if (!first_quad_.empty())
        {
            own.quad_run = part_quads_.data() + first_quad_[size_t(part)];
            own.quad_run_size = first_quad_[size_t(part) + 1] - first_quad_[size_t(part)];
        }
        return own;
    }
    // The part's vertices, ascending, into verts; false when memory runs out.
    bool vertices(int32_t part, lib_array<int32_t>& verts) const
    {
        const int32_t* first = vertices_.data() + first_vertex_[size_t(part)];
        const size_t count = size_t(first_vertex_[size_t(part) + 1] - first_vertex_[size_t(part)]);
        return verts.assign(first, count);
    }
    // The part's edge numbers; no slots where the source has no edge table
    // or two parts name one edge (the part then numbers its own).
    part_edge_slots edge_slots(int32_t part) const
    {
        if (!edges_numbered_)
            return {nullptr, nullptr, part, 0, false, false};
        // Labelled parts have every face live, named by the part's own
        // vertices in the source's order.
        return {part_of_edge_.data(), slot_of_edge_.data(), part, edge_count_[size_t(part)], source_read_,
                source_read_ && labelled_};
    }

private:
    // Each face's part and place in its list and each used vertex's part,
    // read off the lists; false where they are not parts of the mesh
    // (a face listed twice, a vertex two parts use) or memory runs out.
    bool label_parts(const tri_mesh* source, int32_t* const* parts, uint64_t n)
    {
        const int32_t numv = source->numv, numf = source->numf;
        if (!part_of_vertex_.resize(size_t(numv), -1) || !part_of_face_.resize(size_t(numf), -1) ||
            !slot_of_face_.resize_for_overwrite(size_t(numf)))
            return false;
        for (uint64_t i = 0; i < n; ++i)
        {
            const int32_t part = int32_t(i);
            const int32_t* list = parts[i];
            const uint64_t count = shvec_size(list);
            for (uint64_t j = 0; j < count; ++j)
            {
                const int32_t f = list[j];
                if (f < 0 || f >= numf || (j > 0 && f < list[j - 1]) || part_of_face_[size_t(f)] >= 0)
                    return false;
                part_of_face_[size_t(f)] = part;
                slot_of_face_[size_t(f)] = int32_t(j);
                if (source->face_flags[f] == FACE_DELETED)
                    continue;
                for (const int32_t v : source->faces[f])
                {
                    if (v < 0 || v >= numv)
                        return false;
                    int32_t& owner = part_of_vertex_[size_t(v)];
                    if (owner >= 0 && owner != part)
                        return false;
                    owner = part;
                }
            }
        }
        vertex_part_ = part_of_vertex_.data();
        face_part_ = part_of_face_.data();
        face_slot_ = slot_of_face_.data();
        return true;
    }

    // Per source face, the quad its first face-to-quad record names (-1 for
    // none): the least quad whose triangles name it, read straight off the
    // quads' triangles where the source has no face-to-quad table, which
    // would be built only to be read here.  Labelled parts of a vouched
    // source list their quads off the triangles (list_part_quads) and take
    // those runs as they are (copy_quads): the table is filled only where a
    // run could not be made.
    bool number_quads(tri_mesh* source)
    {
        if (hvec_size(source->quads) == 0)
            return true;
        if (!source->face_quads && !source->quad_tris && tri_mesh_tri_to_quad_sound(source) != 0)
            return false;
        if (!source->face_quads && labelled_ && source_read_)
        {
            quads_by_tris_ = quad_of_face_unfilled_ = true;
            return true;
        }
        return fill_quad_of_face(source);
    }
    bool fill_quad_of_face(const tri_mesh* source)
    {
        const int64_t nq = int64_t(hvec_size(source->quads));
        const int32_t numf = source->numf;
        quad_of_face_unfilled_ = false;
        if (!quad_of_face_.resize(size_t(numf), -1))
            return false;
        int32_t* quad_of = quad_of_face_.data();
        if (source->face_quads)
        {
            const int32_t(*records)[2] = source->face_quads;
            for (int64_t r = 2 * nq - 1; r >= 0; --r)
                if (const int32_t f = records[r][0]; f >= 0 && f < numf)
                    quad_of[f] = records[r][1];
            return true;
        }
        const int32_t(*tris)[2] = source->quad_tris;
        for (int64_t q = nq - 1; q >= 0; --q)
            for (int k = 1; k >= 0; --k)
                if (const int32_t f = tris[q][k]; f >= 0 && f < numf)
                    quad_of[f] = int32_t(q);
        quads_by_tris_ = true;
        return true;
    }
    // Each part's quads (those its faces name, each once) ascending, one
    // run per part, so that a part reads its quads in the source's order
    // instead of gathering them face by face and sorting them.  None where
    // a quad is named from two parts (each then gathers its own) or memory
    // runs out.
    void list_part_quads(const tri_mesh* source, uint64_t n)
    {
        const int64_t nq = int64_t(hvec_size(source->quads));
        lib_array<int32_t> part_of_quad;
        if (nq == 0 || (quad_of_face_.empty() && !quad_of_face_unfilled_) || !part_of_quad.resize(size_t(nq), -1))
            return;
        if (labelled_ && source_read_ && quads_by_tris_)
        {
            // Each face is the triangle of one quad at most (the carried
            // check refuses one of two) and each quad's triangles are faces
            // with its corners, so of one part: the faces naming a quad are
            // its two triangles, whose part is the quad's.
            const int32_t(*const tris)[2] = source->quad_tris;
            const uint32_t numf = uint32_t(source->numf);
            for (int64_t q = 0; q < nq; ++q)
                if (const int32_t f = tris[q][0]; uint32_t(f) < numf)
                    part_of_quad[size_t(q)] = face_part_[f];
        }
        else
            for (int32_t f = 0; f < source->numf; ++f)
            {
                const int32_t q = quad_of_face_[size_t(f)], p = face_part_[f];
                if (q < 0 || p < 0)
                    continue;
                int32_t& owner = part_of_quad[size_t(q)];
                if (owner >= 0 && owner != p)
                    return;
                owner = p;
            }
        if (!first_quad_.resize(n + 1, 0))
            return;
        for (const int32_t p : part_of_quad)
            if (p >= 0)
                ++first_quad_[size_t(p) + 1];
        for (uint64_t i = 0; i < n; ++i)
            first_quad_[i + 1] += first_quad_[i];
        lib_array<int32_t> next;
        if (!part_quads_.resize_for_overwrite(size_t(first_quad_[n])) || !next.assign(first_quad_.data(), n))
        {
            first_quad_.clear();
            return;
        }
        for (int64_t q = 0; q < nq; ++q)
            if (const int32_t p = part_of_quad[size_t(q)]; p >= 0)
                part_quads_[size_t(next[size_t(p)]++)] = int32_t(q);
    }
    // Per source edge its part, from the sides that name it.  by_vertex:
    // the table is vouched for (every edge some side's, each side naming
    // the edge of its ends) and the parts are the labelled ones, whose
    // faces' corners all lie in their face's part, so an edge's part is
    // that of its first end, read without walking the sides.
    bool number_edges(const tri_mesh* source, int32_t* const* parts, uint64_t n, bool by_vertex)
    {
        const int32_t nume = source->nume;
        edges_numbered_ = false;
        if (!(source->flags & TM_EDGES) || !source->edges || !source->face_edges || nume <= 0)
            return true;
        // By vertex every edge's part is written: nothing to clear first.
        if (!(by_vertex ? part_of_edge_.resize_for_overwrite(size_t(nume)) : part_of_edge_.resize(size_t(nume), -1)) ||
            !slot_of_edge_.resize_for_overwrite(size_t(nume)) || !edge_count_.resize(n, 0))
            return false;
        for (uint64_t i = 0; !by_vertex && i < n; ++i)
            for (uint64_t j = 0, count = shvec_size(parts[i]); j < count; ++j)
                for (const int32_t e : source->face_edges[parts[i][j]])
                {
                    if (e < 0 || e >= nume)
                        continue;
                    int32_t& owner = part_of_edge_[size_t(e)];
                    if (owner >= 0 && owner != int32_t(i))
                        return true;
                    owner = int32_t(i);
                }
        // By vertex each edge's part is read as the edge is numbered.
        const int32_t(*const edges)[2] = source->edges;
        for (int32_t e = 0; e < nume; ++e)
        {
            const int32_t p = by_vertex ? part_of_edge_[size_t(e)] = vertex_part_[size_t(edges[e][0])]
                                        : part_of_edge_[size_t(e)];
            if (p >= 0)
                slot_of_edge_[size_t(e)] = edge_count_[size_t(p)]++;
        }
        edges_numbered_ = true;
        return true;
    }

    // A slot is read only where its part_of entry names a part.
    lib_array<int32_t> part_of_vertex_, slot_of_vertex_, part_of_face_, slot_of_face_;
    // The labels in use: the arrays above, or the caller's (part_labels).
    const int32_t *vertex_part_ = nullptr, *face_part_ = nullptr, *face_slot_ = nullptr;
    lib_array<int32_t> first_vertex_, vertices_; // each part's run of its vertices
    lib_array<int32_t> quad_of_face_;
    lib_array<int32_t> first_quad_, part_quads_; // each part's run of its quads (list_part_quads)
    lib_array<int32_t> part_of_edge_, slot_of_edge_, edge_count_;
    lib_array<uint8_t> crease_by_position_; // per source crease, see creases_with_twinned_ends
    bool edges_numbered_ = false;
    bool source_read_ = false; // see part_edge_slots
    bool labelled_ = false;    // the parts came with part_labels
    bool quads_by_tris_ = false; // each face's quad read off the quads' triangles (number_quads)
    bool quad_of_face_unfilled_ = false; // quad_of_face_ left for fill_quad_of_face (number_quads)
};
// tri_mesh_extract_faces_of_checked_mesh; with lists_current the source's
// vert_faces are current and the part's are read off them where they can be.
tri_mesh* extract_faces(tri_mesh* source, const int32_t* faces, int32_t* vertex_map, bool pruned_neighbours,
                        bool lists_current)
{
    const uint64_t count = shvec_size(faces);
    if (count == 0)
        return tri_mesh_new(0, 0);
    if (!ascending_faces_of(source, faces, count))
        return nullptr;
    const int32_t nlist = int32_t(count);
    // The vertices of the live listed faces, ascending, are the new numbering.
    lib_array<int32_t> verts;
    own_numbering numbering;
    numbering.source_lists_current = lists_current;
    if (!verts.reserve(3 * count) || !vertices_of_faces(source, faces, nlist, verts))
        return nullptr;
    return new_part(source, faces, nlist, verts, vertex_map, pruned_neighbours, numbering, nullptr);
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
    return extract_faces(source, faces, vertex_map, pruned_neighbours, false);
}

void tri_mesh_extract_parts_of_checked_mesh(tri_mesh* source, int32_t* const* parts, uint64_t n, tri_mesh** out,
                                            bool pruned_neighbours, bool face_lists_current, bool source_tables_read,
                                            uint8_t* tables_known, const part_labels* labels)
{
    if (tables_known)
        std::fill(tables_known, tables_known + n, uint8_t(0));
    const bool lists_current = face_lists_current && (source->flags & TM_VERT_FACES) && source->vert_faces;
    // One part numbers itself as cheaply.
    part_numbering numbering;
    if (n == 1 || !numbering.init(source, parts, n, source_tables_read, labels))
    {
        for (uint64_t i = 0; i < n; ++i)
            out[i] = extract_faces(source, parts[i], nullptr, pruned_neighbours, lists_current && n == 1);
        return;
    }
    lib_array<int32_t> verts;
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t part = int32_t(i);
        const int32_t nlist = int32_t(shvec_size(parts[i]));
        shared_numbering own = numbering.of(source, part);
        own.source_lists_current = lists_current;
        const part_edge_slots slots = numbering.edge_slots(part);
        bool known = false;
        out[i] = nlist == 0                        ? tri_mesh_new(0, 0)
                 : !numbering.vertices(part, verts) ? nullptr
                                                    : new_part(source, parts[i], nlist, verts, nullptr,
                                                               pruned_neighbours, own, slots.slot ? &slots : nullptr,
                                                               &known);
        if (tables_known)
            tables_known[i] = out[i] && known;
    }
}
