#include "mesh/carried_quad_tables.h"

#include "mesh/edge_rows.h"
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

// A key (lo, hi) as one word, lo high: the words of keys whose ends are
// not negative ascend as the keys do, and one compare orders two keys.
uint64_t word(const int32_t* k)
{
    return uint64_t(uint32_t(k[0])) << 32 | uint32_t(k[1]);
}

bool before(const int32_t* a, const int32_t* b)
{
    return word(a) < word(b);
}

enum class outcome
{
    done,
    not_served,
    no_memory,
};

// The tables being made, released unless handed to the mesh.
struct tables
{
    int32_t (*edges)[2] = nullptr;
    int32_t (*face_edges)[3] = nullptr;
    int32_t (*edge_faces)[2] = nullptr;
    int32_t nume = 0;
    ~tables()
    {
        lib_free(edges);
        lib_free(face_edges);
        lib_free(edge_faces);
    }
};

class carrier
{
public:
    carrier(const tri_mesh* mesh, const carried_quad_source& source, const int32_t* face_map)
        : m_(mesh), old_edges_(source.edges), old_nume_(source.nume), hints_(source.hints), face_map_(face_map)
    {
    }
    outcome run(tables& made);
    // The run index of the table made.
    const edge_rows& rows() const { return rows_; }

private:
    // The old edge of side (lo, hi), by its hint where that holds, else
    // looked up; -1 for a side no old edge joins, its key then added.
    // The table and the flags through locals: a flag stored could otherwise
    // change them, as far as the compiler knows, and have them read again.
    int32_t side(int32_t lo, int32_t hi, int32_t hint)
    {
        const uint32_t old_nume = uint32_t(old_nume_);
        const int32_t(*const old_edges)[2] = old_edges_;
        int32_t e = hint;
        if (!(uint32_t(e) < old_nume && old_edges[e][0] == lo && old_edges[e][1] == hi))
            e = old_rows_.find(lo, hi);
        if (e >= 0)
            named_[size_t(e)] = 1;
        else if (!added_.push_back({lo, hi}))
            no_memory_ = true;
        return e;
    }
    bool resolve(int32_t (*rows)[3]);
    bool merge(tables& made, lib_array<int32_t>& edge_map);

    const tri_mesh* m_;
    const int32_t (*old_edges_)[2];
    int32_t old_nume_;
    const int32_t (*hints_)[3];
    const int32_t* face_map_;
    edge_rows old_rows_, rows_;
    lib_array<uint8_t> named_;
    lib_array<key> added_;
    bool no_memory_ = false;
};

// Per face side, the old edge it keeps, -1 for an added key, or the old
// nume for a quad's diagonal.  False for a side that joins a vertex to
// itself or names no vertex of the mesh, or when memory runs out.
bool carrier::resolve(int32_t (*rows)[3])
{
    const int32_t nf = m_->numf, nv = m_->numv;
    const uint64_t nq = hvec_size(m_->quads);
    const auto inside = [nv](int32_t v) { return uint32_t(v) < uint32_t(nv); };
    // A quad starts at its smallest corner, so two of its sides' keys are
    // known in order; its triangles keep the corners' order, so the hints'
    // sides are the faces'.
    const int32_t(*const quads)[4] = m_->quads;
    const int32_t(*const hints)[3] = hints_;
    const int32_t* const face_map = face_map_;
    const int32_t diagonal = old_nume_;
    for (uint64_t q = 0; q < nq; ++q)
    {
        const int32_t* c = quads[q];
        if (!(inside(c[0]) & inside(c[1]) & inside(c[2]) & inside(c[3])))
            return false;
        const int32_t* h = hints[2 * q];
        const int32_t* h1 = hints[2 * q + 1];
        int32_t* r0 = rows[face_map[2 * q]];
        int32_t* r1 = rows[face_map[2 * q + 1]];
        r0[0] = side(c[0], c[1], h[0]);
        r0[1] = side(std::min(c[1], c[2]), std::max(c[1], c[2]), h[1]);
        r0[2] = r1[0] = diagonal;
        r1[1] = side(std::min(c[2], c[3]), std::max(c[2], c[3]), h1[1]);
        r1[2] = side(c[0], c[3], h1[2]);
    }
    for (int32_t old = int32_t(2 * nq); old < nf; ++old)
    {
        const int32_t g = face_map_[old];
        const int32_t* c = m_->faces[g];
        for (int k = 0; k < 3; ++k)
        {
            const int32_t a = c[k], b = c[k == 2 ? 0 : k + 1];
            if (a == b || !inside(a) || !inside(b))
                return false;
            rows[g][k] = side(std::min(a, b), std::max(a, b), -1);
        }
    }
    return !no_memory_;
}

// The named old edges in their order with the added keys merged in; false
// for an old table out of order or a key it holds.  Instead of ordering
// each row against the last, the old table is checked to ascend as a
// whole, each added key goes in where bisection places it, and the named
// edges between go over in runs: the unnamed ones (sides the layers split)
// are few, found by memchr.
bool carrier::merge(tables& made, lib_array<int32_t>& edge_map)
{
    std::sort(added_.begin(), added_.end());
    added_.truncate(size_t(std::unique(added_.begin(), added_.end()) - added_.begin()));
    // Room for every old edge and added key: the named ones are counted
    // as they go over, not as the sides name them.
    const size_t room = added_.size() + size_t(old_nume_);
    made.edges = static_cast<int32_t(*)[2]>(lib_malloc(std::max(room, size_t(1)) * sizeof(int32_t[2])));
    if (!made.edges)
        return !(no_memory_ = true);
    // Named edges and added keys join vertices of the mesh, so their ends
    // are not negative and the words' order is theirs.
    bool sound = true;
    uint64_t previous = old_nume_ > 0 ? word(old_edges_[0]) : 0;
    for (int32_t e = 1; e < old_nume_; ++e)
    {
        const uint64_t w = word(old_edges_[e]);
        sound &= previous < w;
        previous = w;
    }
    if (!sound)
        return false;
    int32_t out = 0;
    const uint8_t* const named = named_.data();
    // Named old edges [from, to) to the output, those left out skipped.
    const auto copy_named = [&](int32_t from, int32_t to)
    {
        while (from < to)
        {
            const auto* gap = static_cast<const uint8_t*>(std::memchr(named + from, 0, size_t(to - from)));
            const int32_t stop = gap ? int32_t(gap - named) : to;
            const int32_t shift = out - from;
            for (int32_t e = from; e < stop; ++e)
            {
                made.edges[e + shift][0] = old_edges_[e][0];
                made.edges[e + shift][1] = old_edges_[e][1];
                edge_map[size_t(e)] = e + shift;
            }
            out += stop - from;
            from = stop + 1;
        }
    };
    int32_t at = 0;
    for (const key& k : added_)
    {
        const int32_t place = int32_t(
            std::lower_bound(old_edges_ + at, old_edges_ + old_nume_, k.data(),
                             [](const int32_t* a, const int32_t* b) { return before(a, b); }) -
            old_edges_);
        // A key the look-up missed in a table out of the rows' order.
        if (place < old_nume_ && !before(k.data(), old_edges_[place]))
            return false;
        copy_named(at, place);
        made.edges[out][0] = k[0];
        made.edges[out++][1] = k[1];
        at = place;
    }
    copy_named(at, old_nume_);
    made.nume = out;
    return true;
}

outcome carrier::run(tables& made)
{
    const int32_t nf = m_->numf;
    // edge_map[old nume], read for a diagonal, is the new nume.
    lib_array<int32_t> edge_map;
    made.face_edges = static_cast<int32_t(*)[3]>(lib_malloc(size_t(nf) * sizeof(int32_t[3])));
    if (!made.face_edges || !named_.resize(size_t(old_nume_), 0) || !edge_map.resize(size_t(old_nume_) + 1, -1))
        return outcome::no_memory;
    if (!old_rows_.build(old_edges_, old_nume_, m_->numv))
        return no_memory_ ? outcome::no_memory : outcome::not_served;
    if (!resolve(made.face_edges) || !merge(made, edge_map))
        return no_memory_ ? outcome::no_memory : outcome::not_served;
    edge_map[size_t(old_nume_)] = made.nume;

    // No side kept may lie on a quad's diagonal: the build drops that edge.
    // Every key made is a side of a face resolve checked, its ends inside.
    if (!rows_.build_in_range(made.edges, made.nume, m_->numv))
        return outcome::no_memory;
    const uint64_t nq = hvec_size(m_->quads);
    for (uint64_t q = 0; q < nq; ++q)
        if (rows_.find(m_->quads[q][0], m_->quads[q][2]) >= 0)
            return outcome::not_served;
    for (int32_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k)
        {
            int32_t& e = made.face_edges[f][k];
            e = e >= 0 ? edge_map[size_t(e)] : rows_.find_side(m_->faces[f][k], m_->faces[f][k == 2 ? 0 : k + 1]);
        }
    made.edge_faces = static_cast<int32_t(*)[2]>(lib_malloc(size_t(std::max(made.nume, 1)) * sizeof(int32_t[2])));
    return made.edge_faces ? outcome::done : outcome::no_memory;
}

void release_vertex_faces(tri_mesh* mesh)
{
    vertex_lists_free(mesh->vert_faces);
    mesh->vert_faces = nullptr;
    mesh->flags &= ~uint32_t(TM_VERT_FACES);
}
} // namespace

int32_t tri_mesh_carry_quad_tables(tri_mesh* mesh, const carried_quad_source& source, const int32_t* face_map)
{
    const int32_t nf = mesh->numf, nv = mesh->numv;
    const uint64_t nq = hvec_size(mesh->quads);
    if (nf == 0 || nv == 0 || mesh->kind > 3 || shvec_size(mesh->ngons) > 0 || mesh->edge_curves ||
        mesh->edge_hash || (nq > 0 && !mesh->quad_tris) || source.nume < 0 || uint64_t(nf) < 2 * nq)
        return 0;

    // The vertex faces first: they also tell whether every vertex is used
    // and whether any could reach the neighbour limit, which the build
    // counts with the diagonals (a face adds at most two neighbours).
    if (tri_mesh_build_vertex_faces_sound(mesh) != 0)
        return -1;
    for (int32_t v = 0; v < nv; ++v)
    {
        const uint64_t n = shvec_size_inline(mesh->vert_faces[v]);
        if (n == 0 || 2 * n > uint64_t(max_vertex_neighbours))
        {
            release_vertex_faces(mesh);
            return 0;
        }
    }
    tables made;
    carrier carry(mesh, source, face_map);
    const outcome carried = carry.run(made);
    if (carried != outcome::done)
    {
        release_vertex_faces(mesh);
        return carried == outcome::no_memory ? -1 : 0;
    }

    lib_free(mesh->edges);
    lib_free(mesh->face_edges);
    lib_free(mesh->edge_faces);
    vertex_lists_free(mesh->vert_verts);
    mesh->vert_verts = nullptr;
    mesh->edges = std::exchange(made.edges, nullptr);
    mesh->face_edges = std::exchange(made.face_edges, nullptr);
    mesh->edge_faces = std::exchange(made.edge_faces, nullptr);
    mesh->nume = made.nume;
    tri_mesh_fill_edge_faces(mesh);
    if (tri_mesh_build_neighbours_by_rows(mesh, carry.rows()) != 0)
        return -1;
    // The flags through locals: a byte store could change the mesh's
    // pointers, as far as the compiler knows, and have them read again.
    uint8_t* const flags = mesh->face_flags;
    const int32_t(*const quad_tris)[2] = mesh->quad_tris;
    std::fill(flags, flags + nf, FACE_LIVE);
    for (uint64_t q = 0; q < nq; ++q)
        flags[quad_tris[q][0]] = flags[quad_tris[q][1]] = FACE_IN_POLYGON;
    mesh->flags = (mesh->flags & ~uint32_t(TM_EDGES | TM_EDGE_LIST | TM_EDGE_LIST_AUX | TM_STALE_NBRS)) | TM_EDGES;
    return 1;
}
