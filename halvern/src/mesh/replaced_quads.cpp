#include "mesh/replaced_quads.h"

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
#include <utility>

namespace
{
using key = std::array<int32_t, 2>;

bool before3(const int32_t* a, const int32_t* b)
{
    if (a[0] != b[0])
        return a[0] < b[0];
    if (a[1] != b[1])
        return a[1] < b[1];
    return a[2] < b[2];
}

bool same3(const int32_t* a, const int32_t* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// A face that no old face stands for: its corners (a quad's triangle as
// written, a loose one turned to its smallest corner), its source (see
// tri_mesh_patch_replaced_quads), its side on the quad's diagonal (-1 for
// a loose one) and, once placed, its index after.
struct added_face
{
    int32_t v[3];
    int32_t source;
    int32_t diagonal;
    int32_t placed;
};

// A side of an added face: the old edge it names, or -1 for a new key.
struct added_side
{
    int32_t old;
    key k;
};

template <class T> T* fresh(size_t n)
{
    return static_cast<T*>(lib_malloc(std::max<size_t>(n, 1) * sizeof(T)));
}

// The tables made, released unless handed to the mesh.  The vertex lists
// extend the mesh's sets until the hand-over: released before it, they
// drop only the lists they added.
struct made_tables
{
    int32_t (*faces)[3] = nullptr;
    uint8_t* flags = nullptr;
    int32_t (*quads)[4] = nullptr;
    int32_t (*quad_tris)[2] = nullptr;
    int32_t (*face_quads)[2] = nullptr;
    int32_t (*edges)[2] = nullptr;
    int32_t (*face_edges)[3] = nullptr;
    int32_t (*edge_faces)[2] = nullptr;
    int32_t** vert_faces = nullptr;
    int32_t** vert_verts = nullptr;
    int32_t nume = 0;
    ~made_tables()
    {
        lib_free(faces);
        lib_free(flags);
        hvec_free(quads);
        lib_free(quad_tris);
        lib_free(face_quads);
        lib_free(edges);
        lib_free(face_edges);
        lib_free(edge_faces);
        vertex_lists_free(vert_faces);
        vertex_lists_free(vert_verts);
    }
};

enum class outcome
{
    done,
    not_served,
    no_memory,
};

class patcher
{
public:
    patcher(const tri_mesh* m, const quad_replacement& r)
        : m_(m), r_(r), old_nf_(m->numf), old_nq_(hvec_size(m->quads)), old_nv_(r.old_numv), old_ne_(m->nume),
          nv_(m->numv)
    {
    }
    outcome run(made_tables& out);
    // Per face after, its source.
    const lib_array<int32_t>& sources() const { return sources_; }
    // Once run is done and nothing can fail: hands the vertex lists over
    // to the mesh, the old sets then gone.
    void commit_lists(tri_mesh* mesh, made_tables& out) const;

private:
    outcome split_faces();
    outcome merge_quads(made_tables& out);
    outcome resolve_sides(const made_tables& out);
    outcome order_faces(made_tables& out);
    bool merge_edges(made_tables& out);
    void write_face_edges(made_tables& out);
    outcome vertex_faces(made_tables& out);
    void edge_faces(made_tables& out);
    bool neighbours(made_tables& out);
    bool touch(int32_t v)
    {
        if (touched_[size_t(v)])
            return true;
        touched_[size_t(v)] = 1;
        return touched_list_.push_back(v);
    }

    const tri_mesh* m_;
    const quad_replacement& r_;
    const int32_t old_nf_;
    const uint64_t old_nq_;
    const int32_t old_nv_, old_ne_, nv_;
    uint64_t nq_ = 0; // quads after
    int32_t nf_ = 0;
    // Per old face, the old quad it stays in (-1: removed), then its index after.
    lib_array<int32_t> moved_;
    lib_array<int32_t> quad_after_; // per old quad, its index after (-1: gone)
    lib_array<int32_t> new_at_;     // per new quad, its index after
    lib_array<int32_t> sources_;
    lib_array<int32_t> removed_;  // old faces that do not stay
    lib_array<added_face> added_; // ascending
    lib_array<added_side> sides_; // three per added face
    lib_array<key> keys_;         // the new keys, ascending
    lib_array<int32_t> key_at_;   // their indices after
    lib_array<int32_t> dropped_;  // old edges no face names any more, ascending
    lib_array<int32_t> edge_map_; // per old edge its index after (-1 dropped); at old nume the nume after
    lib_array<int32_t> recount_;  // old edges whose faces change
    // The vertices whose lists are made afresh: the corners of the faces
    // removed and added, the reordered and the new ones.
    lib_array<uint8_t> touched_;
    lib_array<int32_t> touched_list_;
};

// Survivors and added faces: a quad that stays keeps its old faces where
// they are split as written, every other face written is added.
outcome patcher::split_faces()
{
    const uint8_t* const replaced = r_.replaced;
    uint64_t gone = 0;
    for (uint64_t q = 0; q < old_nq_; ++q)
        gone += replaced[q] != 0;
    nq_ = old_nq_ - gone + r_.nq;
    if (uint64_t(INT32_MAX) / 2 < nq_ + uint64_t(r_.nt))
        return outcome::not_served;
    nf_ = int32_t(2 * nq_) + r_.nt;
    if (!moved_.resize(size_t(old_nf_), -1) || !added_.reserve(2 * size_t(gone + r_.nq) + size_t(r_.nt)))
        return outcome::no_memory;
    const int32_t(*const old_faces)[3] = m_->faces;
    const int32_t(*const old_quads)[4] = m_->quads;
    const int32_t(*const old_tris)[2] = m_->quad_tris;
    int32_t* const moved = moved_.data();
    const uint32_t unv = uint32_t(nv_);
    const auto add_quad = [&](const int32_t* c, int32_t source)
    {
        added_.push_back({{c[0], c[1], c[2]}, source, 2, -1}); // within the reserved room
        added_.push_back({{c[0], c[2], c[3]}, source + (source >= int32_t(old_nq_)), 0, -1});
    };
    for (uint64_t k = 0; k < old_nq_; ++k)
    {
        if (replaced[k])
            continue;
        const int32_t* c = old_quads[k];
        const int32_t t0 = old_tris[k][0], t1 = old_tris[k][1];
        // The old triangles tile the quad, each starting at its smallest
        // corner: both start at c0 exactly when the quad is split along
        // c0-c2, into the triangles as written.
        if (uint32_t(t0) < uint32_t(old_nf_) && uint32_t(t1) < uint32_t(old_nf_) && moved[t0] < 0 &&
            moved[t1] < 0 && old_faces[t0][0] == c[0] && old_faces[t1][0] == c[0])
            moved[t0] = moved[t1] = int32_t(k);
        else
            add_quad(c, int32_t(k));
    }
    for (uint64_t q = 0; q < r_.nq; ++q)
    {
        const int32_t* c = r_.quads[q];
        if (!(uint32_t(c[0]) < unv && uint32_t(c[1]) < unv && uint32_t(c[2]) < unv && uint32_t(c[3]) < unv) ||
            c[0] == c[1] || c[0] == c[2] || c[0] == c[3] || c[1] == c[2] || c[1] == c[3] || c[2] == c[3])
            return outcome::not_served;
        add_quad(c, int32_t(old_nq_ + 2 * q));
    }
    for (int32_t i = 0; i < r_.nt; ++i)
    {
        added_face t{{r_.tris[i][0], r_.tris[i][1], r_.tris[i][2]}, int32_t(old_nq_ + 2 * r_.nq) + i, -1, -1};
        if (!(uint32_t(t.v[0]) < unv && uint32_t(t.v[1]) < unv && uint32_t(t.v[2]) < unv) ||
            t.v[0] == t.v[1] || t.v[1] == t.v[2] || t.v[0] == t.v[2])
            return outcome::not_served;
        rotate_canonical(t.v, 3);
        added_.push_back(t);
    }
    std::sort(added_.begin(), added_.end(),
              [](const added_face& a, const added_face& b) { return before3(a.v, b.v); });
    for (size_t i = 1; i < added_.size(); ++i)
        if (!before3(added_[i - 1].v, added_[i].v))
            return outcome::not_served;
    for (int32_t f = 0; f < old_nf_; ++f)
        if (moved[f] < 0 && !removed_.push_back(f))
            return outcome::no_memory;
    return outcome::done;
}

// The quads after: those that stay in their order, the new ones between,
// each before the first old quad it sorts before (found by bisection).
// Quads out of order, or two alike, are left to the builds.
outcome patcher::merge_quads(made_tables& out)
{
    out.quads = static_cast<int32_t(*)[4]>(hvec_new(nq_, sizeof(int32_t[4])));
    out.quad_tris = fresh<int32_t[2]>(nq_);
    if (!out.quads || !out.quad_tris || !quad_after_.resize_for_overwrite(old_nq_) ||
        !new_at_.resize_for_overwrite(r_.nq))
        return outcome::no_memory;
    const int32_t(*const old)[4] = m_->quads;
    const uint8_t* const replaced = r_.replaced;
    int32_t(*const quads)[4] = out.quads;
    int32_t(*const quad_tris)[2] = out.quad_tris;
    int32_t* const quad_after = quad_after_.data();
    int32_t at = 0;
    // The quads after must ascend strictly, as the sort leaves them: each
    // is checked against the one before, nearly always by its first corner.
    bool ascending = true;
    const auto put = [&](const int32_t* c)
    {
        if (at > 0)
        {
            const int32_t* p = quads[at - 1];
            ascending &=
                p[0] != c[0] ? p[0] < c[0] : std::lexicographical_compare(p + 1, p + 4, c + 1, c + 4);
        }
        std::memcpy(quads[at], c, sizeof(int32_t[4]));
        quad_tris[at][0] = quad_tris[at][1] = -1;
        return at++;
    };
    const auto stay = [&](int32_t from, int32_t to)
    {
        for (int32_t k = from; k < to; ++k)
            quad_after[k] = replaced[k] ? -1 : put(old[k]);
    };
    const auto less = [](const int32_t* a, const int32_t* b)
    { return std::lexicographical_compare(a, a + 4, b, b + 4); };
    int32_t from = 0;
    for (uint64_t i = 0; i < r_.nq; ++i)
    {
        const int32_t* c = r_.quads[i];
        const int32_t to = int32_t(std::upper_bound(old + from, old + old_nq_, c, less) - old);
        stay(from, to);
        new_at_[i] = put(c);
        from = to;
    }
    stay(from, int32_t(old_nq_));
    return ascending ? outcome::done : outcome::not_served;
}

// The added faces' sides against the old table, the new keys, and the old
// edges that no face names any more.  Both ends of every side that changes
// are touched vertices.
outcome patcher::resolve_sides(const made_tables& out)
{
    // Per old edge: named by an added face, named by a removed one, dropped.
    enum : uint8_t
    {
        named_added = 1,
        named_removed = 2,
        dropped = 4,
    };
    lib_array<uint8_t> state;
    lib_array<int32_t> candidates;
    if (!sides_.resize_for_overwrite(3 * added_.size()) || !touched_.resize(size_t(nv_), 0) ||
        !state.resize(size_t(old_ne_), 0))
        return outcome::no_memory;
    for (size_t i = 0; i < added_.size(); ++i)
    {
        const added_face& a = added_[i];
        for (int k = 0; k < 3; ++k)
        {
            added_side& s = sides_[3 * i + size_t(k)];
            const int32_t x = a.v[k], y = a.v[k == 2 ? 0 : k + 1];
            s.k = {std::min(x, y), std::max(x, y)};
            // A few thousand sides against a table of many more edges: each
            // is searched for, which reads less than indexing every row.
            s.old = s.k[1] < old_nv_ ? tri_mesh_find_edge(m_, s.k[0], s.k[1]) : -1;
            if (!touch(x))
                return outcome::no_memory;
            if (k == a.diagonal)
                continue;
            if (s.old < 0)
            {
                if (!keys_.push_back(s.k))
                    return outcome::no_memory;
            }
            else if (!(state[size_t(s.old)] & named_added))
            {
                // Its faces change: its pair is read again.
                state[size_t(s.old)] |= named_added;
                if (!recount_.push_back(s.old))
                    return outcome::no_memory;
            }
        }
    }
    std::sort(keys_.begin(), keys_.end());
    keys_.truncate(size_t(std::unique(keys_.begin(), keys_.end()) - keys_.begin()));
    const uint32_t old_ne = uint32_t(old_ne_);
    for (const int32_t f : removed_)
        for (int k = 0; k < 3; ++k)
        {
            if (!touch(m_->faces[f][k]))
                return outcome::no_memory;
            const int32_t e = m_->face_edges[f][k];
            if (uint32_t(e) < old_ne && !(state[size_t(e)] & named_removed))
            {
                state[size_t(e)] |= named_removed;
                if (!candidates.push_back(e))
                    return outcome::no_memory;
            }
        }
    // An old edge a removed face named stays where an added face or a
    // survivor at its lower end still names it.
    for (const int32_t e : candidates)
    {
        if (state[size_t(e)] & named_added)
            continue;
        bool kept = false;
        const int32_t* faces = m_->vert_faces[m_->edges[e][0]];
        for (uint64_t i = 0, n = shvec_size_inline(faces); !kept && i < n; ++i)
        {
            const int32_t f = faces[i];
            const int32_t* fe = m_->face_edges[f];
            kept = moved_[size_t(f)] >= 0 && (fe[0] == e || fe[1] == e || fe[2] == e);
        }
        if (kept)
        {
            if (!recount_.push_back(e))
                return outcome::no_memory;
        }
        else
        {
            state[size_t(e)] |= dropped;
            if (!dropped_.push_back(e))
                return outcome::no_memory;
        }
    }
    std::sort(dropped_.begin(), dropped_.end());
    // No side may lie on a quad's diagonal: a new key on any quad's (the
    // quads ascend by their first corner, where the diagonal starts), a
    // quad's written anew on an old edge that stays.  The others had none.
    const int32_t(*const quads)[4] = out.quads;
    for (const key& k : keys_)
    {
        const auto* first =
            std::lower_bound(quads, quads + nq_, k[0], [](const int32_t* q, int32_t v) { return q[0] < v; });
        for (; first != quads + nq_ && (*first)[0] == k[0]; ++first)
            if ((*first)[2] == k[1])
                return outcome::not_served;
    }
    for (size_t i = 0; i < added_.size(); ++i)
    {
        const int32_t e = added_[i].diagonal == 2 ? sides_[3 * i + 2].old : -1;
        if (e >= 0 && !(state[size_t(e)] & dropped))
            return outcome::not_served;
    }
    for (size_t i = 0; i < r_.nreordered; ++i)
    {
        const int32_t v = r_.reordered[i];
        if (uint32_t(v) >= uint32_t(old_nv_))
            return outcome::not_served;
        if (!touch(v))
            return outcome::no_memory;
    }
    for (int32_t v = old_nv_; v < nv_; ++v)
        if (!touch(v))
            return outcome::no_memory;
    return outcome::done;
}

// The survivors keep their order and the added faces go between them, as
// the sort would place them; no added face may equal a survivor.  Each
// face's quad gets it as its first triangle or, placed later, its second.
outcome patcher::order_faces(made_tables& out)
{
    const size_t nf = size_t(nf_);
    out.faces = fresh<int32_t[3]>(nf);
    out.flags = static_cast<uint8_t*>(lib_malloc(nf + 1));
    out.face_quads = fresh<int32_t[2]>(2 * nq_);
    if (!out.faces || !out.flags || !out.face_quads || !sources_.resize_for_overwrite(nf))
        return outcome::no_memory;
    const int32_t(*const old_faces)[3] = m_->faces;
    int32_t(*const faces)[3] = out.faces;
    uint8_t* const flags = out.flags;
    int32_t(*const face_quads)[2] = out.face_quads;
    int32_t(*const quad_tris)[2] = out.quad_tris;
    int32_t* const moved = moved_.data();
    int32_t* const sources = sources_.data();
    const int32_t* const quad_after = quad_after_.data();
    const int32_t* const new_at = new_at_.data();
    added_face* const added = added_.data();
    const size_t nadded = added_.size();
    const int32_t old_nq = int32_t(old_nq_), new_faces = int32_t(2 * r_.nq);
    int32_t g = 0, record = 0;
    const auto place = [&](const int32_t* v, int32_t source)
    {
        faces[g][0] = v[0];
        faces[g][1] = v[1];
        faces[g][2] = v[2];
        sources[g] = source;
        const int32_t written = source - old_nq;
        const int32_t q = written < 0 ? quad_after[source] : written < new_faces ? new_at[written / 2] : -1;
        if (q >= 0)
        {
            flags[g] = FACE_IN_POLYGON;
            face_quads[record][0] = g;
            face_quads[record++][1] = q;
            quad_tris[q][quad_tris[q][0] >= 0] = g;
        }
        else
            flags[g] = FACE_LIVE;
        return g++;
    };
    // The survivors of old faces [from, to), in their order, their sides'
    // edges renumbered.
    const int32_t(*const old_face_edges)[3] = m_->face_edges;
    int32_t(*const face_edges)[3] = out.face_edges;
    const int32_t* const edge_map = edge_map_.data();
    const uint32_t mark = uint32_t(old_ne_);
    const auto through = [&](int32_t e) { return edge_map[std::min(uint32_t(e), mark)]; };
    const auto survivors = [&](int32_t from, int32_t to)
    {
        for (int32_t f = from; f < to; ++f)
        {
            const int32_t source = moved[f];
            if (source < 0)
                continue;
            const int32_t g = place(old_faces[f], source);
            moved[f] = g;
            const int32_t* fe = old_face_edges[f];
            const int32_t e0 = through(fe[0]), e1 = through(fe[1]), e2 = through(fe[2]);
            face_edges[g][0] = e0;
            face_edges[g][1] = e1;
            face_edges[g][2] = e2;
        }
    };
    // Each added face goes before the first old face it sorts before,
    // found by bisection: the old faces between go over in runs, without
    // a comparison each.
    int32_t from = 0;
    for (size_t j = 0; j < nadded; ++j)
    {
        const int32_t* v = added[j].v;
        const int32_t to =
            int32_t(std::upper_bound(old_faces + from, old_faces + old_nf_, v,
                                     [](const int32_t* a, const int32_t* b) { return before3(a, b); }) -
                    old_faces);
        if (to - 1 >= from && moved[to - 1] >= 0 && same3(old_faces[to - 1], v))
            return outcome::not_served;
        survivors(from, to);
        added[j].placed = place(v, added[j].source);
        from = to;
    }
    survivors(from, old_nf_);
    return outcome::done;
}

// The old edges that stay, in their order, with the new keys merged in:
// each key goes before the first old edge it sorts before, found by
// bisection, and the old edges between go over in runs.
bool patcher::merge_edges(made_tables& out)
{
    const int32_t ne = old_ne_ - int32_t(dropped_.size()) + int32_t(keys_.size());
    out.edges = fresh<int32_t[2]>(size_t(ne));
    if (!out.edges || !edge_map_.resize_for_overwrite(size_t(old_ne_) + 1) ||
        !key_at_.resize_for_overwrite(keys_.size()))
        return false;
    const int32_t(*const old)[2] = m_->edges;
    int32_t(*const edges)[2] = out.edges;
    int32_t* const edge_map = edge_map_.data();
    const int32_t* dropped = dropped_.data();
    const int32_t* const dropped_end = dropped + dropped_.size();
    int32_t at = 0;
    // Old edges [from, to), the dropped ones left out.
    const auto copy_kept = [&](int32_t from, int32_t to)
    {
        while (from < to)
        {
            const int32_t stop = dropped != dropped_end && *dropped < to ? *dropped : to;
            std::memcpy(edges[at], old[from], sizeof(int32_t[2]) * size_t(stop - from));
            for (int32_t e = from, shift = at - from; e < stop; ++e)
                edge_map[e] = e + shift;
            at += stop - from;
            if (stop < to)
            {
                edge_map[stop] = -1;
                ++dropped;
            }
            from = stop + 1;
        }
    };
    // Keys and edges join vertices, so their ends are not negative: as
    // words, lo high, they order as the keys do.
    const auto word = [](const int32_t* k) { return uint64_t(uint32_t(k[0])) << 32 | uint32_t(k[1]); };
    int32_t from = 0;
    for (size_t j = 0; j < keys_.size(); ++j)
    {
        const key& k = keys_[j];
        const int32_t to =
            int32_t(std::lower_bound(old + from, old + old_ne_, k.data(),
                                     [&](const int32_t* e, const int32_t* x) { return word(e) < word(x); }) -
                    old);
        copy_kept(from, to);
        edges[at][0] = k[0];
        edges[at][1] = k[1];
        key_at_[j] = at++;
        from = to;
    }
    copy_kept(from, old_ne_);
    edge_map[old_ne_] = ne;
    out.nume = ne;
    return true;
}

// face_edges of the added faces, from their sides, a diagonal getting the
// nume (the survivors' are renumbered as they are placed).
void patcher::write_face_edges(made_tables& out)
{
    int32_t(*const face_edges)[3] = out.face_edges;
    const int32_t* const edge_map = edge_map_.data();
    for (size_t i = 0; i < added_.size(); ++i)
    {
        const added_face& a = added_[i];
        for (int k = 0; k < 3; ++k)
        {
            const added_side& s = sides_[3 * i + size_t(k)];
            int32_t e = out.nume;
            if (k != a.diagonal)
                e = s.old >= 0
                        ? edge_map[s.old]
                        : key_at_[size_t(std::lower_bound(keys_.begin(), keys_.end(), s.k) - keys_.begin())];
            face_edges[a.placed][k] = e;
        }
    }
}

// vert_faces: an untouched vertex's list is its old one, renumbered in
// place once the patch is sure to be done (its faces all stay, in their
// order); a touched one's survivors and added faces, sorted, are new.
outcome patcher::vertex_faces(made_tables& out)
{
    lib_array<int32_t> count;
    if (!count.resize_for_overwrite(size_t(nv_)))
        return outcome::no_memory;
    int32_t** const old = m_->vert_faces;
    const uint8_t* const touched = touched_.data();
    // The carry leaves a vertex no face names, or one whose faces could
    // bring it near the neighbour limit, to the builds: its count less one
    // taken unsigned is then at least half the limit.  An untouched
    // vertex's count is its old one, a touched one's is known below.
    constexpr uint32_t limit = uint32_t(max_vertex_neighbours / 2);
    bool served = true;
    for (int32_t v = 0; v < old_nv_; ++v)
    {
        const int32_t n = int32_t(shvec_size_inline(old[v]));
        count[size_t(v)] = touched[v] ? n : vertex_list_kept;
        served &= touched[v] || uint32_t(n - 1) < limit;
    }
    std::fill(count.begin() + old_nv_, count.end(), 0);
    for (const int32_t f : removed_)
        for (const int32_t v : m_->faces[f])
            --count[size_t(v)];
    for (const added_face& a : added_)
        for (const int32_t v : a.v)
            ++count[size_t(v)];
    for (const int32_t v : touched_list_)
        served &= uint32_t(count[size_t(v)] - 1) < limit;
    if (!served)
        return outcome::not_served;
    int32_t** const lists = vertex_lists_extension(old, nv_, count.data());
    if (!(out.vert_faces = lists))
        return outcome::no_memory;
    // The touched lists: survivors first, then the added faces; count
    // becomes each one's fill mark.
    const int32_t* const moved = moved_.data();
    for (const int32_t v : touched_list_)
    {
        int32_t n = 0;
        if (v < old_nv_)
            for (uint64_t i = 0, size = shvec_size_inline(old[v]); i < size; ++i)
                if (moved[old[v][i]] >= 0)
                    lists[v][n++] = moved[old[v][i]];
        count[size_t(v)] = n;
    }
    for (const added_face& a : added_)
        for (const int32_t v : a.v)
            lists[v][count[size_t(v)]++] = a.placed;
    for (const int32_t v : touched_list_)
        std::sort(lists[v], lists[v] + count[size_t(v)]);
    return outcome::done;
}

// edge_faces: per edge the first two faces that name it.  An edge whose
// faces all stay, none added, keeps its pair renumbered; the others are
// read off their lower end's faces.
void patcher::edge_faces(made_tables& out)
{
    const int32_t(*const old)[2] = m_->edge_faces;
    int32_t(*const pairs)[2] = out.edge_faces;
    const int32_t* const edge_map = edge_map_.data();
    const int32_t* const moved = moved_.data();
    const auto through = [&](int32_t f) { return f < 0 ? -1 : moved[f]; };
    for (int32_t e = 0; e < old_ne_; ++e)
    {
        const int32_t to = edge_map[e];
        if (to < 0)
            continue;
        const int32_t a = through(old[e][0]), b = through(old[e][1]);
        pairs[to][0] = a;
        pairs[to][1] = b;
    }
    const auto recount = [&](int32_t e)
    {
        int32_t* ef = pairs[e];
        ef[0] = ef[1] = -1;
        const int32_t* faces = out.vert_faces[out.edges[e][0]];
        for (uint64_t i = 0, n = shvec_size_inline(faces); i < n && ef[1] < 0; ++i)
        {
            const int32_t g = faces[i];
            const int32_t* fe = out.face_edges[g];
            if (fe[0] != e && fe[1] != e && fe[2] != e)
                continue;
            if (ef[0] < 0)
                ef[0] = g;
            else if (g != ef[0])
                ef[1] = g;
        }
    };
    for (const int32_t e : recount_)
        recount(edge_map[e]);
    for (const int32_t e : key_at_)
        recount(e);
}

// vert_verts in the build's order, its larger neighbours ascending, then
// its smaller ones ascending: an untouched vertex's list is its old one, a
// touched one's read off the sides of its faces that are no diagonal.
bool patcher::neighbours(made_tables& out)
{
    lib_array<int32_t> count, pool, start;
    if (!count.resize_for_overwrite(size_t(nv_)) || !start.reserve(touched_list_.size() + 1))
        return false;
    std::fill(count.begin(), count.begin() + old_nv_, vertex_list_kept);
    std::fill(count.begin() + old_nv_, count.end(), 0);
    const int32_t nume = out.nume;
    for (const int32_t v : touched_list_)
    {
        const size_t first = pool.size();
        const int32_t* faces = out.vert_faces[v];
        for (uint64_t i = 0, n = shvec_size_inline(faces); i < n; ++i)
        {
            const int32_t g = faces[i];
            const int32_t* c = out.faces[g];
            const int32_t* fe = out.face_edges[g];
            const int k = c[0] == v ? 0 : c[1] == v ? 1 : 2;
            const int before = k == 0 ? 2 : k - 1, after = k == 2 ? 0 : k + 1;
            if ((fe[k] != nume && !pool.push_back(c[after])) ||
                (fe[before] != nume && !pool.push_back(c[before])))
                return false;
        }
        int32_t* b = pool.data() + first;
        int32_t* e = pool.data() + pool.size();
        std::sort(b, e);
        e = std::unique(b, e);
        std::rotate(b, std::upper_bound(b, e, v), e);
        pool.truncate(size_t(e - pool.data()));
        count[size_t(v)] = int32_t(pool.size() - first);
        start.push_back(int32_t(first)); // within the reserved room
    }
    int32_t** const lists = vertex_lists_extension(m_->vert_verts, nv_, count.data());
    if (!(out.vert_verts = lists))
        return false;
    for (size_t i = 0; i < touched_list_.size(); ++i)
    {
        const int32_t v = touched_list_[i];
        std::memcpy(lists[v], pool.data() + start[i], sizeof(int32_t) * size_t(count[size_t(v)]));
    }
    return true;
}

void patcher::commit_lists(tri_mesh* mesh, made_tables& out) const
{
    int32_t** const faces = out.vert_faces;
    const uint8_t* const touched = touched_.data();
    const int32_t* const moved = moved_.data();
    for (int32_t v = 0; v < old_nv_; ++v)
    {
        if (touched[v])
            continue;
        int32_t* list = faces[v];
        for (int32_t i = 0, n = int32_t(shvec_size_inline(list)); i < n; ++i)
            list[i] = moved[list[i]];
    }
    vertex_lists_extension_commit(faces, mesh->vert_faces);
    vertex_lists_extension_commit(out.vert_verts, mesh->vert_verts);
    mesh->vert_faces = std::exchange(out.vert_faces, nullptr);
    mesh->vert_verts = std::exchange(out.vert_verts, nullptr);
}

outcome patcher::run(made_tables& out)
{
    outcome step = split_faces();
    if (step == outcome::done)
        step = merge_quads(out);
    if (step == outcome::done)
        step = resolve_sides(out);
    if (step != outcome::done)
        return step;
    if (!merge_edges(out))
        return outcome::no_memory;
    out.face_edges = fresh<int32_t[3]>(size_t(nf_));
    out.edge_faces = fresh<int32_t[2]>(size_t(out.nume));
    if (!out.face_edges || !out.edge_faces)
        return outcome::no_memory;
    step = order_faces(out);
    if (step != outcome::done)
        return step;
    write_face_edges(out);
    step = vertex_faces(out);
    if (step != outcome::done)
        return step;
    edge_faces(out);
    return neighbours(out) ? outcome::done : outcome::no_memory;
}

bool patch_covers(const tri_mesh* m, const quad_replacement& r)
{
    return r.old_numv > 0 && r.old_numv <= m->numv && m->numf > 0 &&
           uint64_t(m->numf) == 2 * hvec_size(m->quads) && m->edges && m->face_edges && m->edge_faces &&
           m->vert_faces && m->vert_verts && m->quad_tris && (m->flags & TM_EDGES) &&
           !(m->flags & TM_STALE_NBRS) && !m->edge_hash && !m->edge_curves && shvec_size(m->ngons) == 0 &&
           !sfc_is_per_face(m->sfcdata) && shvec_size(m->vert_faces) == uint64_t(r.old_numv) &&
           shvec_size(m->vert_verts) == uint64_t(r.old_numv);
}
} // namespace

int32_t tri_mesh_patch_replaced_quads(tri_mesh* mesh, const quad_replacement& r, int32_t** sources)
{
    if (sources)
        *sources = nullptr;
    if (!patch_covers(mesh, r))
        return 0;
    made_tables made;
    patcher patch(mesh, r);
    const outcome patched = patch.run(made);
    if (patched != outcome::done)
        return patched == outcome::no_memory ? -1 : 0;
    const lib_array<int32_t>& from = patch.sources();
    if (sources)
    {
        if (!(*sources = static_cast<int32_t*>(shvec_new(from.size(), sizeof(int32_t)))))
            return -1;
        std::copy(from.begin(), from.end(), *sources);
    }
    lib_free(mesh->faces);
    lib_free(mesh->face_flags);
    hvec_free(mesh->quads);
    lib_free(mesh->quad_tris);
    lib_free(mesh->face_quads);
    lib_free(mesh->edges);
    lib_free(mesh->face_edges);
    lib_free(mesh->edge_faces);
    patch.commit_lists(mesh, made);
    mesh->faces = std::exchange(made.faces, nullptr);
    mesh->face_flags = std::exchange(made.flags, nullptr);
    mesh->quads = std::exchange(made.quads, nullptr);
    mesh->quad_tris = std::exchange(made.quad_tris, nullptr);
    mesh->face_quads = std::exchange(made.face_quads, nullptr);
    mesh->edges = std::exchange(made.edges, nullptr);
    mesh->face_edges = std::exchange(made.face_edges, nullptr);
    mesh->edge_faces = std::exchange(made.edge_faces, nullptr);
    mesh->numf = int32_t(from.size());
    mesh->nume = made.nume;
    mesh->flags =
        (mesh->flags & ~uint32_t(TM_EDGE_LIST | TM_EDGE_LIST_AUX | TM_STALE_NBRS)) | TM_VERT_FACES | TM_EDGES;
    return 1;
}
