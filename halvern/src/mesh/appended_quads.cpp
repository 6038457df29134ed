#include "mesh/appended_quads.h"

#include "curves/typed_data.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// An appended triangle in canonical rotation, with its place among the
// faces as appended.
struct added_face
{
    int32_t v[3];
    int32_t place;
};

// An appended quad in canonical rotation, with its triangles as places
// among the faces as appended (lower final index first once mapped).
struct added_quad
{
    int32_t v[4];
    int32_t tris[2];
};

using key = std::array<int32_t, 2>;

template <size_t N> bool before(const int32_t* a, const int32_t* b)
{
    for (size_t i = 0; i < N; ++i)
        if (a[i] != b[i])
            return a[i] < b[i];
    return false;
}

key side_key(int32_t a, int32_t b)
{
    return {std::min(a, b), std::max(a, b)};
}

bool starts_smallest(const int32_t* v, int n)
{
    for (int i = 1; i < n; ++i)
        if (uint32_t(v[i]) < uint32_t(v[0]))
            return false;
    return true;
}

// The old tables as the patch reads them: faces strictly ascending (no
// repeats, so each appended face takes one place), quads in order with
// both triangles, edges strictly ascending with the lower end first.
// With built, the caller vouches for the order and the tables: only what
// the mesh record shows at once is checked.
bool old_tables_usable(const tri_mesh* m, int32_t old_nf, uint64_t old_nq, int32_t old_nv, bool built)
{
    if (m->kind > 3 || old_nf < 1 || old_nv < 1 || !m->edges || !m->edge_faces || !m->face_edges ||
        !m->vert_verts || !m->vert_faces || !m->quad_tris || m->edge_hash || hvec_size(m->edge_curves) > 0 ||
        shvec_size(m->ngons) > 0 || sfc_is_per_face(m->sfcdata) ||
        shvec_size(m->vert_verts) != uint64_t(old_nv) || shvec_size(m->vert_faces) != uint64_t(old_nv))
        return false;
    if (built)
        return (m->flags & TM_EDGES) && !(m->flags & TM_STALE_NBRS);
    for (int32_t f = 0; f < old_nf; ++f)
        if (m->face_flags[f] == FACE_DELETED || !starts_smallest(m->faces[f], 3) ||
            (f > 0 && !before<3>(m->faces[f - 1], m->faces[f])))
            return false;
    // Each quad's first triangle has its diagonal out of the table (option 1).
    const auto diagonal_dropped = [&](uint64_t q)
    {
        const int32_t t = m->quad_tris[q][0];
        return t >= 0 && t < old_nf &&
               (m->face_edges[t][0] == m->nume || m->face_edges[t][1] == m->nume || m->face_edges[t][2] == m->nume);
    };
    for (uint64_t q = 0; q < old_nq; ++q)
        if (!starts_smallest(m->quads[q], 4) || (q > 0 && before<4>(m->quads[q], m->quads[q - 1])) ||
            m->quad_tris[q][1] < 0 || !diagonal_dropped(q))
            return false;
    for (int32_t e = 0; e < m->nume; ++e)
        if (m->edges[e][0] >= m->edges[e][1] || (e > 0 && !before<2>(m->edges[e - 1], m->edges[e])))
            return false;
    return true;
}

// The appended part: its triangles sorted, its quads rotated with their
// triangles found as the edge build finds them, the new side keys sorted
// and repeat-free.
class appended_part
{
public:
    appended_part(const tri_mesh* m, const std::array<int32_t, 4>* quads, uint64_t count, int32_t old_nv)
        : m_(m), in_(quads), count_(size_t(count)), old_nf_(m->numf), old_nq_(hvec_size(m->quads)), old_nv_(old_nv)
    {
    }

    // 1 when ready; 0 for appended faces the patch does not cover; -1 when
    // memory runs out.
    int32_t prepare()
    {
        const size_t added = count_;
        if (!faces_.resize(2 * added) || !quads_.resize(added) || !corners_.reserve(4 * added) ||
            !sides_.reserve(4 * added) || !diagonals_.reserve(added))
            return -1;
        for (size_t i = 0; i < added; ++i)
        {
            const int32_t* q = in_[i].data();
            for (int k = 0; k < 4; ++k)
            {
                if (q[k] < 0 || q[k] >= m_->numv)
                    return 0;
                for (int j = 0; j < k; ++j)
                    if (q[j] == q[k])
                        return 0;
                corners_.push_back(q[k]);
            }
            for (int j = 0; j < 2; ++j)
            {
                added_face& t = faces_[2 * i + size_t(j)];
                t.v[0] = q[0], t.v[1] = q[1 + j], t.v[2] = q[2 + j];
                rotate_canonical_fixed<3>(t.v);
                t.place = old_nf_ + 2 * int32_t(i) + j;
            }
        }
        std::sort(faces_.begin(), faces_.end(),
                  [](const added_face& a, const added_face& b) { return before<3>(a.v, b.v); });
        for (size_t i = 0; i < faces_.size(); ++i)
            if ((i > 0 && !before<3>(faces_[i - 1].v, faces_[i].v)) || old_face(faces_[i].v) >= 0)
                return 0;
        for (size_t i = 0; i < added; ++i)
        {
            added_quad& r = quads_[i];
            std::memcpy(r.v, in_[i].data(), sizeof r.v);
            rotate_canonical_fixed<4>(r.v);
            int32_t diagonal[2];
            quad_find_tris_by(r.v, r.tris, diagonal, [this](int32_t a, int32_t b, int32_t c) { return find(a, b, c); });
            if (r.tris[1] < 0)
                return 0;
            diagonals_.push_back(side_key(diagonal[0], diagonal[1]));
            for (int k = 0; k < 4; ++k)
            {
                // A side between old vertices must be an old edge (the hole's own side).
                const key s = side_key(r.v[k], r.v[(k + 1) & 3]);
                if (s[1] >= old_nv_)
                    sides_.push_back(s);
                else if (tri_mesh_find_edge(m_, s[0], s[1]) < 0)
                    return 0;
            }
        }
        std::sort(quads_.begin(), quads_.end(),
                  [](const added_quad& a, const added_quad& b) { return before<4>(a.v, b.v); });
        std::sort(sides_.begin(), sides_.end());
        sides_.truncate(size_t(std::unique(sides_.begin(), sides_.end()) - sides_.begin()));
        // A diagonal that is also a side would leave the table with it.  One
        // with a new end is none of the old edges, which join old vertices.
        for (const key& d : diagonals_)
            if (d[1] >= old_nv_ ? std::binary_search(sides_.begin(), sides_.end(), d)
                                : tri_mesh_find_edge(m_, d[0], d[1]) >= 0)
                return 0;
        return neighbours_within_limit() ? 1 : 0;
    }

    const lib_array<added_face>& faces() const { return faces_; }
    const lib_array<added_quad>& quads() const { return quads_; }
    const lib_array<key>& sides() const { return sides_; }

private:
    int32_t old_face(const int32_t* t) const
    {
        // Old faces name old vertices only: one with a new vertex is none
        // of them, and is not looked for among them all.
        if (t[0] >= old_nv_ || t[1] >= old_nv_ || t[2] >= old_nv_)
            return -1;
        const int32_t(*first)[3] = m_->faces;
        const auto it = std::lower_bound(first, first + old_nf_, t,
                                         [](const int32_t* f, const int32_t* x) { return before<3>(f, x); });
        return it != first + old_nf_ && !before<3>(t, *it) ? int32_t(it - first) : -1;
    }

    // The face (a, b, c), any rotation, among old and appended faces: its
    // place as appended, or -1.
    int32_t find(int32_t a, int32_t b, int32_t c) const
    {
        int32_t t[3] = {a, b, c};
        rotate_canonical_fixed<3>(t);
        const int32_t f = old_face(t);
        if (f >= 0)
            return f;
        const auto it = std::lower_bound(faces_.begin(), faces_.end(), t,
                                         [](const added_face& x, const int32_t* y) { return before<3>(x.v, y); });
        return it != faces_.end() && !before<3>(t, it->v) ? it->place : -1;
    }

    // The edge build refuses a vertex of more than max_vertex_neighbours
    // neighbours, diagonals included; a vertex that might come near is
    // left to it.  An appended quad adds at most three neighbours.
    bool neighbours_within_limit()
    {
        std::sort(corners_.begin(), corners_.end());
        for (size_t i = 0; i < corners_.size();)
        {
            size_t j = i;
            while (j < corners_.size() && corners_[j] == corners_[i])
                ++j;
            const int32_t v = corners_[i];
            uint64_t bound = 3 * uint64_t(j - i);
            if (v < old_nv_)
                bound += shvec_size_inline(m_->vert_verts[v]) + shvec_size_inline(m_->vert_faces[v]);
            if (bound > uint64_t(max_vertex_neighbours))
                return false;
            i = j;
        }
        return true;
    }

    const tri_mesh* m_;
    const std::array<int32_t, 4>* in_;
    size_t count_;
    int32_t old_nf_;
    uint64_t old_nq_;
    int32_t old_nv_;
    lib_array<added_face> faces_;
    lib_array<added_quad> quads_;
    lib_array<int32_t> corners_;
    lib_array<key> sides_;
    lib_array<key> diagonals_;
};

// A new table of n rows, for one written whole from the old one: growing
// the old one in place would copy every row only to move most of them again.
template <class T> T* fresh(size_t n)
{
    return static_cast<T*>(lib_malloc(std::max<size_t>(n, 1) * sizeof(T)));
}

// Sorted additions among n sorted old rows: addition j goes before the
// first old row it sorts before (goes_before(j, row)), so the old rows
// from there to the next addition move by j + 1, as one block: a few
// hundred additions among a million rows leave long runs, found by
// search instead of by comparing every row.  From the back, for each
// addition: move(at, end, by) for the old rows [at, end) that follow it,
// then place(j, at + j).  Returns how many old rows stay where they are.
template <class GoesBefore, class Move, class Place>
int32_t merge_sorted(int32_t n, size_t count, GoesBefore goes_before, Move move, Place place)
{
    int32_t end = n;
    for (size_t j = count; j > 0; --j)
    {
        // Each addition's place lies at or before the next one's, mostly a
        // short way: steps doubling back from there bound it, then a
        // bisection of the last step finds it.
        int32_t lo = 0, hi = end;
        for (int64_t step = 1; hi > 0; step *= 2)
        {
            const auto probe = int32_t(std::max<int64_t>(hi - step, 0));
            if (!goes_before(j - 1, probe))
            {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
        while (lo < hi)
        {
            const int32_t mid = lo + (hi - lo) / 2;
            if (goes_before(j - 1, mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        move(lo, end, int32_t(j));
        place(j - 1, lo + int32_t(j) - 1);
        end = lo;
    }
    return end;
}

// Edges: the new keys all end at a new vertex, so each goes after the old
// edges of its lower end.  edge_map[e] = the new index of old edge e, and
// edge_map[old nume] the new nume (the mark of a diagonal side);
// side_at[j] = the index of new key sides[j].
bool merge_edges(tri_mesh* m, const lib_array<key>& sides, lib_array<int32_t>& edge_map, lib_array<int32_t>& side_at)
{
    const int32_t old_ne = m->nume, ne = old_ne + int32_t(sides.size());
    int32_t(*const old)[2] = m->edges;
    int32_t(*const edges)[2] = fresh<int32_t[2]>(size_t(ne));
    // The merge writes every entry of both maps.
    if (!edges || !edge_map.resize_for_overwrite(size_t(old_ne) + 1) || !side_at.resize_for_overwrite(sides.size()))
    {
        lib_free(edges);
        return false;
    }
    const int32_t unmoved = merge_sorted(
        old_ne, sides.size(), [&](size_t j, int32_t i) { return before<2>(sides[j].data(), old[i]); },
        [&](int32_t at, int32_t end, int32_t by)
        {
            std::memcpy(edges[at + by], old[at], sizeof(int32_t[2]) * size_t(end - at));
            for (int32_t i = at; i < end; ++i)
                edge_map[size_t(i)] = i + by;
        },
        [&](size_t j, int32_t to)
        {
            edges[to][0] = sides[j][0];
            edges[to][1] = sides[j][1];
            side_at[j] = to;
        });
    std::memcpy(edges, old, sizeof(int32_t[2]) * size_t(unmoved));
    for (int32_t i = 0; i < unmoved; ++i)
        edge_map[size_t(i)] = i;
    lib_free(old);
    m->edges = edges;
    edge_map[size_t(old_ne)] = ne;
    m->nume = ne;
    return true;
}

// Faces: the old ones keep their order, the appended ones go between
// them, merged into a new table; their flags start live (merge_quads marks
// the quads' triangles).  face_edges moves with them, each block of old
// rows renumbered as it goes; the appended faces' sides are looked up, a
// diagonal getting nume.  A side with a new vertex is one of the few new
// keys if it is an edge at all, found among them instead of in the whole
// table.  False when memory runs out.
bool merge_faces(tri_mesh* m, int32_t old_nv, const lib_array<added_face>& added, int32_t* face_map,
                 const lib_array<int32_t>& edge_map, const lib_array<key>& sides, const lib_array<int32_t>& side_at,
                 bool built)
{
    const int32_t old_nf = m->numf, nf = old_nf + int32_t(added.size());
    const int32_t(*const old_edges)[3] = m->face_edges;
    const int32_t(*const old_faces)[3] = m->faces;
    int32_t(*const face_edges)[3] = fresh<int32_t[3]>(size_t(nf));
    int32_t(*const faces)[3] = fresh<int32_t[3]>(size_t(nf));
    uint8_t* const flags = fresh<uint8_t>(size_t(nf));
    if (!face_edges || !faces || !flags)
    {
        lib_free(face_edges);
        lib_free(faces);
        lib_free(flags);
        return false;
    }
    const int32_t* const renamed = edge_map.data();
    // An entry past the table (the diagonal mark) becomes the new mark;
    // built tables hold no other.
    const uint32_t mark = uint32_t(edge_map.size() - 1);
    const auto carry = [&](int32_t at, int32_t end, int32_t by)
    {
        for (int32_t i = at; i < end; ++i)
        {
            face_map[i] = i + by;
            const int32_t* from = old_edges[i];
            int32_t* to = face_edges[i + by];
            if (built)
                to[0] = renamed[from[0]], to[1] = renamed[from[1]], to[2] = renamed[from[2]];
            else
                for (int k = 0; k < 3; ++k)
                    to[k] = renamed[std::min(uint32_t(from[k]), mark)];
        }
    };
    const int32_t unmoved = merge_sorted(
        old_nf, added.size(), [&](size_t j, int32_t i) { return before<3>(added[j].v, old_faces[i]); },
        [&](int32_t at, int32_t end, int32_t by)
        {
            std::memcpy(faces[at + by], old_faces[at], sizeof(int32_t[3]) * size_t(end - at));
            carry(at, end, by);
        },
        [&](size_t j, int32_t to)
        {
            std::memcpy(faces[to], added[j].v, sizeof(int32_t[3]));
            face_map[added[j].place] = to;
        });
    std::memcpy(faces, old_faces, sizeof(int32_t[3]) * size_t(unmoved));
    carry(0, unmoved, 0);
    std::fill(flags, flags + nf, uint8_t(FACE_LIVE));
    lib_free(m->face_edges);
    m->face_edges = face_edges;
    lib_free(m->faces);
    m->faces = faces;
    lib_free(m->face_flags);
    m->face_flags = flags;
    m->numf = nf;
    const auto new_key = [&](const key& s)
    {
        const key* it = std::lower_bound(sides.begin(), sides.end(), s);
        return it != sides.end() && *it == s ? side_at[size_t(it - sides.begin())] : -1;
    };
    for (const added_face& t : added)
        for (int k = 0; k < 3; ++k)
        {
            const key s = side_key(t.v[k], t.v[(k + 1) % 3]);
            const int32_t e = s[1] >= old_nv ? new_key(s) : tri_mesh_find_edge(m, s[0], s[1]);
            face_edges[face_map[t.place]][k] = e >= 0 ? e : m->nume;
        }
    return true;
}

// Quads and their triangles: the old ones keep their order and triangles
// (renumbered, which keeps them ascending), the appended ones go between.
// face_quads as tri_mesh_tri_to_quad_sound builds it where every face lies
// in exactly one quad (triangle t's record then at t), written as the
// triangles are flagged; else released, for that build.
bool merge_quads(tri_mesh* m, const lib_array<added_quad>& added, const int32_t* face_map)
{
    const uint64_t old_nq = hvec_size(m->quads), nq = old_nq + added.size();
    int32_t(*const old)[2] = m->quad_tris;
    const int32_t(*const old_quads)[4] = m->quads;
    int32_t(*const quad_tris)[2] = fresh<int32_t[2]>(size_t(nq));
    auto quads = static_cast<int32_t(*)[4]>(hvec_new(nq, sizeof(int32_t[4])));
    lib_free(m->face_quads);
    m->face_quads = nullptr;
    const bool all_in_quads = 2 * nq == uint64_t(m->numf);
    int32_t(*const by_face)[2] = all_in_quads ? fresh<int32_t[2]>(2 * size_t(nq)) : nullptr;
    if (!quad_tris || !quads || (all_in_quads && !by_face))
    {
        lib_free(quad_tris);
        hvec_free(quads);
        lib_free(by_face);
        return false;
    }
    const auto renamed = [&](int32_t to, int32_t i)
    {
        quad_tris[to][0] = face_map[old[i][0]];
        quad_tris[to][1] = face_map[old[i][1]];
    };
    // Faces fit int32_t, so their quads do.
    const int32_t unmoved = merge_sorted(
        int32_t(old_nq), added.size(), [&](size_t j, int32_t i) { return before<4>(added[j].v, old_quads[i]); },
        [&](int32_t at, int32_t end, int32_t by)
        {
            std::memcpy(quads[at + by], old_quads[at], sizeof(int32_t[4]) * size_t(end - at));
            for (int32_t i = at; i < end; ++i)
                renamed(i + by, i);
        },
        [&](size_t j, int32_t to)
        {
            std::memcpy(quads[to], added[j].v, sizeof(int32_t[4]));
            const int32_t a = face_map[added[j].tris[0]], b = face_map[added[j].tris[1]];
            quad_tris[to][0] = std::min(a, b);
            quad_tris[to][1] = std::max(a, b);
        });
    std::memcpy(quads, old_quads, sizeof(int32_t[4]) * size_t(unmoved));
    for (int32_t i = 0; i < unmoved; ++i)
        renamed(i, i);
    lib_free(old);
    m->quad_tris = quad_tris;
    hvec_free(m->quads);
    m->quads = quads;
    // The flags (all live) through a local: a byte store could change the
    // mesh's pointers, as far as the compiler knows, and have them read again.
    uint8_t* const flags = m->face_flags;
    // As many triangles as faces, none flagged twice: each face in one quad.
    bool once = true;
    for (uint64_t q = 0; q < nq; ++q)
        for (const int32_t t : quad_tris[q])
        {
            once &= flags[t] != FACE_IN_POLYGON;
            flags[t] = FACE_IN_POLYGON;
            if (by_face)
                by_face[t][0] = t, by_face[t][1] = int32_t(q);
        }
    if (by_face && once)
        m->face_quads = by_face;
    else
        lib_free(by_face);
    return true;
}

// edge_faces: per edge the first two faces that name it (the fill's
// pairs): the old pairs renumbered, each appended triangle put in at its
// sides.  The faces' order is kept, so the pairs stay ascending.  The old
// edges and the new keys (at side_at) fill the table between them, so only
// the new keys' pairs start empty.  0 where an old pair names no old face
// (the caller then fills the table); with built the caller vouches that
// none does.
int32_t patch_edge_faces(tri_mesh* m, int32_t old_nf, const int32_t (*old)[2], const lib_array<int32_t>& edge_map,
                         const lib_array<int32_t>& side_at, const lib_array<added_face>& added,
                         const int32_t* face_map, int32_t (*edge_faces)[2], bool built)
{
    for (const int32_t e : side_at)
        edge_faces[e][0] = edge_faces[e][1] = -1;
    const auto through = [&](int32_t f) { return f < 0 ? -1 : face_map[f]; };
    for (size_t e = 0; e + 1 < edge_map.size(); ++e)
    {
        const int32_t a = old[e][0], b = old[e][1];
        if (!built && (a < -1 || a >= old_nf || b < -1 || b >= old_nf))
            return 0;
        int32_t* to = edge_faces[edge_map[e]];
        to[0] = through(a);
        to[1] = through(b);
    }
    for (const added_face& t : added)
    {
        const int32_t g = face_map[t.place];
        for (int k = 0; k < 3; ++k)
        {
            const int32_t e = m->face_edges[g][k];
            if (e < 0 || e >= m->nume)
                continue;
            int32_t* ef = edge_faces[e];
            if (ef[0] == -1 || g < ef[0])
            {
                ef[1] = ef[0];
                ef[0] = g;
            }
            else if (g != ef[0] && (ef[1] == -1 || g < ef[1]))
                ef[1] = g;
        }
    }
    return 1;
}

// vert_faces: the old lists renumbered (the faces' order is kept, so each
// stays ascending), then each appended triangle put in at its corners by
// insertion: a vertex gains a face or two, so its larger entries move up
// a place or two, which costs less than sorting or dealing the corners out
// by vertex first.  The set is extended: a vertex that gains no face keeps
// its list, renumbered where it lies; only the appended triangles' corners
// get lists of their own.  The old lists are taken to be the vertex-face
// build's; unless the caller vouches for them (built), 0 where their sizes
// or entries show otherwise (the caller then builds the lists), -1 when
// memory runs out.
int32_t patch_vertex_faces(tri_mesh* m, int32_t old_nv, int32_t old_nf, const lib_array<added_face>& added,
                           const int32_t* face_map, bool built)
{
    int32_t** const old = m->vert_faces;
    if (!built)
    {
        uint64_t total = 0;
        bool in_range = true;
        for (int32_t v = 0; v < old_nv; ++v)
        {
            const int32_t* list = old[v];
            const uint64_t n = shvec_size_inline(list);
            total += n;
            for (uint64_t i = 0; i < n; ++i)
                in_range &= uint32_t(list[i]) < uint32_t(old_nf);
        }
        if (!in_range || total != 3 * uint64_t(old_nf))
            return 0;
    }
    lib_array<int32_t> count;
    if (!count.resize_for_overwrite(size_t(m->numv)))
        return -1;
    std::fill(count.begin(), count.begin() + old_nv, vertex_list_kept);
    std::fill(count.begin() + old_nv, count.end(), 0);
    for (const added_face& t : added)
        for (const int32_t v : t.v)
        {
            int32_t& c = count[size_t(v)];
            c = (c == vertex_list_kept ? int32_t(shvec_size_inline(old[v])) : c) + 1;
        }
    // The lists of their own start with their old entries renumbered.
    const auto start = [old, face_map, old_nv, sizes = count.data()](int32_t** lists, int32_t, int32_t)
    {
        for (int32_t v = 0; v < old_nv; ++v)
            if (sizes[v] != vertex_list_kept)
            {
                const int32_t* in = old[v];
                int32_t* out = lists[v];
                for (uint64_t i = 0, n = shvec_size_inline(in); i < n; ++i)
                    out[i] = face_map[in[i]];
            }
    };
    int32_t** const lists = vertex_lists_extend_filled(old, m->numv, count.data(), start);
    if (!lists)
        return -1;
    m->vert_faces = lists;
    // The kept lists renumbered in place; count becomes each other list's
    // fill mark: how far it is filled before its corners.
    for (int32_t v = 0; v < old_nv; ++v)
    {
        int32_t* list = lists[v];
        const int32_t n = int32_t(shvec_size_inline(list));
        if (count[size_t(v)] != vertex_list_kept)
        {
            count[size_t(v)] = n;
            continue;
        }
        for (int32_t i = 0; i < n; ++i)
            list[i] = face_map[list[i]];
    }
    for (const added_face& t : added)
        for (const int32_t v : t.v)
            --count[size_t(v)];
    for (const added_face& t : added)
    {
        const int32_t g = face_map[t.place];
        for (const int32_t v : t.v)
        {
            int32_t* list = lists[v];
            int32_t i = count[size_t(v)]++;
            for (; i > 0 && list[i - 1] > g; --i)
                list[i] = list[i - 1];
            list[i] = g;
        }
    }
    m->flags |= TM_VERT_FACES;
    return 1;
}

// vert_verts from the build's old lists: the build lists a vertex's larger
// neighbours ascending, then its smaller ones ascending.  Every new side
// ends at a new vertex, so an old vertex's new neighbours are larger than
// all its old ones and go between its two runs; a new vertex's list is
// read off the sorted new sides.  The set is extended: a vertex without a
// new side keeps its list as it is.  False when memory runs out.
bool carry_neighbours(tri_mesh* m, int32_t old_nv, const lib_array<key>& sides)
{
    int32_t** const old = m->vert_verts;
    lib_array<int32_t> count;
    if (!count.resize_for_overwrite(size_t(m->numv)))
        return false;
    std::fill(count.begin(), count.begin() + old_nv, vertex_list_kept);
    std::fill(count.begin() + old_nv, count.end(), 0);
    for (const key& s : sides)
        for (const int32_t v : s)
        {
            int32_t& c = count[size_t(v)];
            c = (c == vertex_list_kept ? int32_t(shvec_size_inline(old[v])) : c) + 1;
        }
    // The sides ascend by their lower end, and only a lower end can be an
    // old vertex: the old vertices' new sides come first, a run per vertex.
    size_t old_sides = 0;
    while (old_sides < sides.size() && sides[old_sides][0] < old_nv)
        ++old_sides;
    const auto merge = [old, new_sides = sides.data(), old_sides](int32_t** lists, int32_t, int32_t)
    {
        for (size_t j = 0; j < old_sides;)
        {
            const int32_t v = new_sides[j][0];
            size_t end = j;
            while (end < old_sides && new_sides[end][0] == v)
                ++end;
            const int32_t* in = old[v];
            const int32_t n = int32_t(shvec_size_inline(in));
            int32_t* out = lists[v];
            int32_t larger = 0;
            while (larger < n && in[larger] > v)
                ++larger;
            for (int32_t i = 0; i < larger; ++i)
                *out++ = in[i];
            for (; j < end; ++j)
                *out++ = new_sides[j][1];
            for (int32_t i = larger; i < n; ++i)
                *out++ = in[i];
        }
    };
    int32_t** const lists = vertex_lists_extend_filled(old, m->numv, count.data(), merge);
    if (!lists)
        return false;
    m->vert_verts = lists;
    // New vertices: first the larger ends of their own sides, then the
    // lower ends of the sides that end at them, both ascending.
    for (int32_t w = old_nv; w < m->numv; ++w)
        count[size_t(w)] = 0;
    for (size_t i = old_sides; i < sides.size(); ++i)
        lists[sides[i][0]][count[size_t(sides[i][0])]++] = sides[i][1];
    for (const key& s : sides)
        lists[s[1]][count[size_t(s[1])]++] = s[0];
    return true;
}

} // namespace

int32_t tri_mesh_patch_appended_quads(tri_mesh* mesh, const std::array<int32_t, 4>* quads, uint64_t count,
                                      int32_t old_nv, int32_t* face_map, bool built_tables)
{
    const int32_t old_nf = mesh->numf;
    const uint64_t old_nq = hvec_size(mesh->quads);
    if (!old_tables_usable(mesh, old_nf, old_nq, old_nv, built_tables))
        return 0;
    appended_part part(mesh, quads, count, old_nv);
    const int32_t ready = part.prepare();
    if (ready <= 0)
        return ready;
    lib_array<int32_t> edge_map, side_at;
    if (!merge_edges(mesh, part.sides(), edge_map, side_at) ||
        !merge_faces(mesh, old_nv, part.faces(), face_map, edge_map, part.sides(), side_at, built_tables))
        return -1;
    int32_t(*const edge_faces)[2] = fresh<int32_t[2]>(size_t(mesh->nume));
    if (!edge_faces)
        return -1;
    const int32_t edge_faces_patched =
        patch_edge_faces(mesh, old_nf, mesh->edge_faces, edge_map, side_at, part.faces(), face_map, edge_faces,
                         built_tables);
    lib_free(mesh->edge_faces);
    mesh->edge_faces = edge_faces;
    if (edge_faces_patched == 0)
        tri_mesh_fill_edge_faces(mesh);
    if (!merge_quads(mesh, part.quads(), face_map))
        return -1;
    const int32_t faces_patched = patch_vertex_faces(mesh, old_nv, old_nf, part.faces(), face_map, built_tables);
    if (faces_patched < 0 || (faces_patched == 0 && tri_mesh_build_vertex_faces_sound(mesh) != 0))
        return -1;
    if (built_tables ? !carry_neighbours(mesh, old_nv, part.sides()) : tri_mesh_build_neighbours(mesh) != 0)
        return -1;
    mesh->flags = (mesh->flags & ~uint32_t(TM_EDGE_LIST | TM_EDGE_LIST_AUX | TM_STALE_NBRS)) | TM_EDGES;
    return 1;
}
