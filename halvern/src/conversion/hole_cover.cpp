#include "conversion/hole_cover.h"

#include "conversion/hole_boundary.h"
#include "conversion/neighbour_prune.h"
#include "conversion/quad_shared_side.h"
#include "conversion/quad_topology.h"
#include "mesh/appended_quads.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <limits>
#include <numeric>

namespace
{

using quad = std::array<int32_t, 4>;

bool deleted(const tri_mesh* m, int32_t f)
{
    return f < 0 || m->face_flags[f] == FACE_DELETED;
}

uint64_t edge_key(int32_t a, int32_t b)
{
    return uint64_t(uint32_t(a)) | uint64_t(uint32_t(b)) << 32;
}

// A vertex of a boundary loop: the loop edge leaving it, the quad on that
// edge with the vertex's position in it, and the vertex's quad valence.
struct loop_vertex
{
    int32_t vertex, quad, position, valence;
};

// The boundary loops, one after the other; loop h is
// vertices[starts[h] .. starts[h + 1]).
struct hole_set
{
    lib_array<loop_vertex> vertices;
    lib_array<size_t> starts;
    size_t count() const { return starts.size() > 0 ? starts.size() - 1 : 0; }
};

// The ring of one hole: new positions and quads, in ring-vertex terms
// (ring vertex k is vertex base + k mod g).
class ring_builder
{
public:
    ring_builder(const tri_mesh* m, lib_array<std::array<double, 3>>& points, lib_array<quad>& quads)
        : m_(m), points_(points), quads_(quads)
    {
    }

    bool grow(const loop_vertex* h, size_t n, int32_t base)
    {
        int32_t g = 0;
        for (size_t i = 0; i < n; ++i)
            g += h[i].valence == 1 ? 3 : 2 * h[i].valence - 3;
        base_ = base;
        g_ = g;
        first_point_ = points_.size();
        if (!points_.resize(points_.size() + size_t(g)))
            return false;
        int32_t k = 0;
        for (size_t i = 0; i < n; ++i)
        {
            const int32_t b0 = h[i].vertex, b1 = h[(i + 1) % n].vertex;
            const int32_t s = h[i].quad, d = h[i].position;
            const int32_t o = h[(i + 1) % n].valence;
            set(k, reflect(b0, corner(s, d + 3)));
            if (!add({b0, ring(k), ring(k + 1), b1}))
                return false;
            if (o == 1)
            {
                set(k + 1, reflect(b1, corner(s, d + 2)));
                set(k + 2, continue_side(k + 1, k));
                if (!add({b1, ring(k + 1), ring(k + 2), ring(k + 3)}))
                    return false;
                k += 3;
            }
            else if (o == 2)
                k += 1;
            else if (!concave_corner(b1, s, corner(s, d + 2), o, k))
                return false;
            else
                k += 2 * o - 3;
        }
        return true;
    }

private:
    int32_t corner(int32_t q, int32_t k) const { return m_->quads[q][k & 3]; }
    int32_t ring(int32_t k) const { return base_ + k % g_; }
    std::array<double, 3> position(int32_t v) const
    {
        if (v >= base_)
            return points_[first_point_ + size_t(v - base_)];
        return {m_->verts[v][0], m_->verts[v][1], m_->verts[v][2]};
    }
    // v reflected through the centre c.
    std::array<double, 3> reflect(int32_t c, int32_t v) const
    {
        const auto pc = position(c), pv = position(v);
        return {2 * pc[0] - pv[0], 2 * pc[1] - pv[1], 2 * pc[2] - pv[2]};
    }
    std::array<double, 3> continue_side(int32_t k_mid, int32_t k_from) const
    {
        return reflect(ring(k_mid), ring(k_from));
    }
    void set(int32_t k, const std::array<double, 3>& p) { points_[first_point_ + size_t(k % g_)] = p; }
    bool add(const quad& q) { return quads_.push_back(q); }

    // The quads round the concave corner s_vertex, walked inward from s.
    bool concave_corner(int32_t s_vertex, int32_t s, int32_t inner, int32_t o, int32_t k)
    {
        const int32_t nquad = int32_t(hvec_size(m_->quads));
        int32_t before = s, side_end = inner;
        for (int32_t j = 0; j <= o - 3; ++j)
        {
            const int64_t pair = edge_quads(m_, edge_key(s_vertex, side_end), nquad);
            const int32_t lo = int32_t(pair), hi = int32_t(uint64_t(pair) >> 32);
            if (pair < 0 || hi < 0)
                return false;
            const int32_t r = lo == before ? hi : lo;
            int32_t at = 0;
            while (at < 4 && corner(r, at) != s_vertex)
                ++at;
            if (at == 4)
                return false;
            set(k + 1 + 2 * j, reflect(s_vertex, side_end));
            set(k + 2 + 2 * j, reflect(s_vertex, corner(r, at + 2)));
            if (!add({s_vertex, ring(k + 1 + 2 * j), ring(k + 2 + 2 * j), ring(k + 3 + 2 * j)}))
                return false;
            // R's other side at the corner.
            side_end = corner(r, at + 1) == side_end ? corner(r, at + 3) : corner(r, at + 1);
            before = r;
        }
        return true;
    }

    const tri_mesh* m_;
    lib_array<std::array<double, 3>>& points_;
    lib_array<quad>& quads_;
    int32_t base_ = 0, g_ = 1;
    size_t first_point_ = 0;
};

// vertex_quad_count of a loop vertex without its scratch list: a vertex
// of a few faces has their distinct quads counted on the stack.
int32_t quads_at(const tri_mesh* m, int32_t v, int32_t nquad)
{
    constexpr uint64_t most = 16;
    const int32_t* faces = m->vert_faces[v];
    const uint64_t n = shvec_size(faces);
    if (n > most || nquad == 0)
        return vertex_quad_count(m, v, nquad);
    int32_t seen[most];
    int32_t count = 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t q = quad_of_face(m, nquad, faces[i]);
        bool repeated = q < 0;
        for (int32_t j = 0; j < count; ++j)
            repeated |= seen[j] == q;
        if (!repeated)
            seen[count++] = q;
    }
    return count;
}

// Every boundary loop, with what the ring growth needs of it.
bool find_holes(const tri_mesh* m, hole_set& holes)
{
    const int32_t nquad = int32_t(hvec_size(m->quads));
    // The loop edges already walked, one bit each: only a few hundred of a
    // large mesh's edges are ever marked.
    lib_array<uint64_t> taken;
    if (!taken.resize((size_t(m->nume) + 63) / 64, 0) || !holes.starts.push_back(0))
        return false;
    const auto is_taken = [&](int32_t e) { return (taken[size_t(e) / 64] >> (e % 64) & 1) != 0; };
    // Without deleted faces an edge borders a hole exactly when it lacks a
    // face, which spares reading the flags of every edge's faces: the scan
    // for the next such edge is one sign test of both entries an edge.
    const bool any_deleted = m->numf > 0 && std::memchr(m->face_flags, FACE_DELETED, size_t(m->numf));
    const int32_t(*const edge_faces)[2] = m->edge_faces;
    const int32_t nume = m->nume;
    const auto next_open = [&](int32_t e)
    {
        if (any_deleted)
            while (e < nume && !deleted(m, edge_faces[e][0]) && !deleted(m, edge_faces[e][1]))
                ++e;
        else
            while (e < nume && (edge_faces[e][0] | edge_faces[e][1]) >= 0)
                ++e;
        return e;
    };
    lib_array<int32_t> loop_edges;
    for (int32_t e = next_open(0); e < nume; e = next_open(e + 1))
    {
        if (is_taken(e))
            continue;
        if (int32_t(holes.count()) == max_mesh_holes)
        {
            print_warning("tri_mesh_hole_boundaries(): more than %d holes\n", max_mesh_holes);
            return false;
        }
        int32_t* loop = tri_mesh_hole_vertex_bdry(m, e, &loop_edges);
        if (!loop)
            return false;
        const uint64_t n = shvec_size(loop);
        bool ok = true;
        for (uint64_t i = 0; ok && i < n; ++i)
        {
            const int32_t a = loop[i], b = loop[(i + 1) % n];
            const int32_t le = loop_edges[i];
            int32_t side = -1;
            const int32_t q = quad_with_edge_side(m, le, a, b, &side);
            const int32_t o = quads_at(m, a, nquad);
            ok = le >= 0 && q >= 0 && o >= 1 && holes.vertices.push_back({a, q, side, o});
            if (ok)
                taken[size_t(le) / 64] |= uint64_t(1) << (le % 64);
        }
        shvec_free(loop);
        if (!ok)
        {
            print_warning("tri_mesh_hole_boundaries(): the hole through edge %d is not bounded by quads\n", e);
            return false;
        }
        if (!holes.starts.push_back(holes.vertices.size()))
            return false;
    }
    return true;
}

template <class T> bool grow_array(T*& array, size_t n)
{
    if (!array)
        return true;
    void* grown = lib_realloc(array, n * sizeof(*array) + 1);
    if (!grown)
        return false;
    array = static_cast<T*>(grown);
    return true;
}

// Appends the quads and their triangles (q0, q1, q2), (q0, q2, q3), live,
// after the mesh's own; false when memory runs out.
bool append_quads(tri_mesh* mesh, const lib_array<quad>& quads)
{
    const uint64_t old_nq = hvec_size(mesh->quads);
    const int32_t old_nf = mesh->numf;
    const size_t new_nf = size_t(old_nf) + 2 * quads.size();
    void* grown_quads = hvec_resize(mesh->quads, old_nq + quads.size());
    if (!grown_quads)
        return false;
    mesh->quads = static_cast<int32_t(*)[4]>(grown_quads);
    if (!grow_array(mesh->faces, new_nf) || !grow_array(mesh->face_flags, new_nf))
        return false;
    for (size_t i = 0; i < quads.size(); ++i)
    {
        const quad& q = quads[i];
        std::memcpy(mesh->quads[old_nq + i], q.data(), sizeof(int32_t[4]));
        const int32_t f = old_nf + 2 * int32_t(i);
        const int32_t t0[3] = {q[0], q[1], q[2]}, t1[3] = {q[0], q[2], q[3]};
        std::memcpy(mesh->faces[f], t0, sizeof(t0));
        std::memcpy(mesh->faces[f + 1], t1, sizeof(t1));
        mesh->face_flags[f] = mesh->face_flags[f + 1] = 0;
    }
    mesh->numf = int32_t(new_nf);
    return true;
}

// The quad_adjacency table of the mesh the patch left.  Its face_quads
// holds each face's quad at the face's own row, and its edge keys ascend
// strictly (lo < hi), so each side of a quad is written only by the one
// edge of its key, and at most once: a table written 4 nquad times is
// full, with the entries quad_adjacency finds, and needs no fill first.
// Null where a side is not written or an edge joins a quad it is no side
// of (the table would not be side-exact), or when memory runs out.
// *valences (when asked for) then receives the quad_valences: each side is
// written once, so counting the corner it starts from counts every corner
// of every quad once; null with a null table.  The counts are kept in any
// case, which spares the loop a test per side.
int32_t (*patched_adjacency(const tri_mesh* m, int32_t** valences))[4]
{
    const int32_t nquad = int32_t(hvec_size(m->quads));
    auto table = static_cast<int32_t(*)[4]>(lib_malloc(sizeof(int32_t[4]) * size_t(std::max(nquad, 1))));
    auto counts = static_cast<int32_t*>(lib_calloc(size_t(std::max(m->numv, 1)), sizeof(int32_t)));
    if (!table || !counts)
    {
        lib_free(table);
        lib_free(counts);
        return nullptr;
    }
    const int32_t(*const quads)[4] = m->quads;
    const int32_t(*const face_quads)[2] = m->face_quads;
    const auto quad_of = [&](int32_t f) { return f >= 0 ? face_quads[f][1] : -1; };
    // The side of q with the ends lo, hi (either way round), or -1.
    const auto side_of = [&](int32_t q, int32_t lo, int32_t hi)
    {
        return quad_side_with_ends(quads[q], lo, hi);
    };
    // The tables through locals: a store into the table could change the
    // mesh's fields, as far as the compiler knows, and have them read again.
    const int32_t(*const edges)[2] = m->edges;
    const int32_t(*const edge_faces)[2] = m->edge_faces;
    const int32_t nume = m->nume;
    size_t written = 0;
    bool joined = true;
    for (int32_t e = 0; e < nume; ++e)
    {
        const int32_t a = quad_of(edge_faces[e][0]), b = quad_of(edge_faces[e][1]);
        const int32_t lo = edges[e][0], hi = edges[e][1];
        if (a >= 0)
        {
            const int32_t s = side_of(a, lo, hi);
            if (s >= 0)
            {
                table[a][s] = b != a ? b : -1, ++written;
                ++counts[quads[a][s]];
            }
            else
                joined &= b < 0 || b == a;
        }
        if (b >= 0 && b != a)
        {
            const int32_t s = side_of(b, lo, hi);
            if (s >= 0)
            {
                table[b][s] = a, ++written;
                ++counts[quads[b][s]];
            }
            else
                joined &= a < 0;
        }
    }
    if (!joined || written != 4 * size_t(nquad))
    {
        lib_free(table);
        lib_free(counts);
        return nullptr;
    }
    if (valences)
        *valences = counts;
    else
        lib_free(counts);
    return table;
}

} // namespace

int32_t tri_mesh_hole_boundaries(tri_mesh* mesh, int32_t** face_map)
{
    if (face_map)
        *face_map = nullptr;
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                        "tri_mesh_hole_boundaries"))
        return -1;
    return tri_mesh_hole_boundaries_of_checked_mesh(mesh, face_map);
}

int32_t tri_mesh_hole_boundaries_of_checked_mesh(tri_mesh* mesh, int32_t** face_map, bool built_tables,
                                                 int32_t (**adjacency)[4], int32_t** valences)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                          "tri_mesh_hole_boundaries_of_checked_mesh"));
    if (face_map)
        *face_map = nullptr;
    if (adjacency)
        *adjacency = nullptr;
    if (valences)
        *valences = nullptr;
    if (mesh->numf > 0 && (!mesh->edges || !mesh->edge_faces || !mesh->face_quads || !mesh->vert_verts))
    {
        print_warning("tri_mesh_hole_boundaries(): the mesh has no edge or quad tables\n");
        return -1;
    }
    const int32_t old_nf = mesh->numf, old_nv = mesh->numv;
    hole_set holes;
    if (!find_holes(mesh, holes))
        return -1;
    if (holes.count() == 0)
    {
        if (face_map)
        {
            *face_map = static_cast<int32_t*>(shvec_new(uint64_t(old_nf), sizeof(int32_t)));
            if (!*face_map)
                return -1;
            std::iota(*face_map, *face_map + old_nf, 0);
        }
        return 0;
    }

    // The rings of every hole, built before the mesh changes.
    // A loop vertex of quad valence o brings 3 ring vertices for o = 1,
    // else 2 o - 3, and never more quads than ring vertices: room for them
    // all up front spares the arrays' growth.
    size_t ring_points = 0;
    for (const loop_vertex& v : holes.vertices)
        ring_points += v.valence == 1 ? 3 : 2 * size_t(v.valence) - 3;
    lib_array<std::array<double, 3>> points;
    lib_array<quad> quads;
    if (!points.reserve(ring_points) || !quads.reserve(ring_points))
        return -1;
    ring_builder rings(mesh, points, quads);
    for (size_t h = 0; h < holes.count(); ++h)
        if (!rings.grow(&holes.vertices[holes.starts[h]], holes.starts[h + 1] - holes.starts[h],
                        old_nv + int32_t(points.size())))
            return -1;
    const int64_t new_nv = int64_t(old_nv) + int64_t(points.size());
    const int64_t new_nf = int64_t(old_nf) + 2 * int64_t(quads.size());
    if (new_nv > std::numeric_limits<int32_t>::max() || new_nf > std::numeric_limits<int32_t>::max())
        return -1;
    // Written whole by the patch or the sort before it is read.
    lib_array<int32_t> sort_map;
    if (!sort_map.resize_for_overwrite(size_t(new_nf)))
        return -1;
    const uint64_t ncrease = shvec_size(mesh->creases);
    lib_array<std::array<int32_t, 2>> crease_ends;
    for (uint64_t i = 0; i < ncrease; ++i)
        if (!crease_ends.push_back({mesh->edges[mesh->creases[i].edge][0], mesh->edges[mesh->creases[i].edge][1]}))
            return -1;

    // Grow the vertex arrays (and per-face colours, which stay where the
    // faces are appended); until the counts change the mesh stays as it was.
    if (!grow_array(mesh->verts, size_t(new_nv)) || !grow_array(mesh->normals, size_t(new_nv)) ||
        !grow_array(mesh->values, size_t(new_nv)) || !grow_array(mesh->vectors, size_t(new_nv)) ||
        !grow_array(mesh->colors, size_t(mesh->face_colors ? new_nf : new_nv)) ||
        !grow_array(mesh->vert_flags, size_t(new_nv)))
        return -1;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const int32_t v = old_nv + int32_t(i);
        std::memcpy(mesh->verts[v], points[i].data(), sizeof(double[3]));
        if (mesh->normals)
            std::memset(mesh->normals[v], 0, sizeof(double[3]));
        if (mesh->values)
            mesh->values[v] = 0;
        if (mesh->vectors)
            std::memset(mesh->vectors[v], 0, sizeof(double[3]));
        if (mesh->colors && !mesh->face_colors)
            mesh->colors[v] = mesh->colors[0];
        if (mesh->vert_flags)
            mesh->vert_flags[v] = 0;
    }
    if (mesh->face_colors && mesh->colors)
        std::fill(mesh->colors + old_nf, mesh->colors + new_nf, 0);
    mesh->numv = int32_t(new_nv);

    // The quads, their triangles in canonical order and the derived tables:
    // merged in round the rings where the mesh allows, else appended and
    // rebuilt.
    const int32_t patched =
        tri_mesh_patch_appended_quads(mesh, quads.data(), quads.size(), old_nv, sort_map.data(), built_tables);
    if (patched < 0)
        return -1;
    // The patch's face_quads, one record per face at the face's row, is
    // what the adjacency is read through.
    const bool face_rows = patched == 1 && mesh->face_quads;
    if (patched == 0)
    {
        if (!append_quads(mesh, quads))
            return -1;
        lib_free(mesh->face_quads);
        mesh->face_quads = nullptr;
        if (tri_mesh_sort_faces(mesh, sort_map.data()) != 0)
            return -1;
    }
    if (face_map)
    {
        *face_map = static_cast<int32_t*>(shvec_new(uint64_t(new_nf), sizeof(int32_t)));
        if (!*face_map)
            return -1;
        for (int32_t f = 0; f < mesh->numf; ++f)
            (*face_map)[sort_map[size_t(f)]] = f < old_nf ? f : -1;
    }
    // Normals are left as they were (the ring's own 0): the conversion that
    // follows reads positions only.
    if ((patched == 0 && (tri_mesh_build_vertex_faces(mesh) != 0 || tri_mesh_build_edges_pruned(mesh) == TOPO_FAILED)) ||
        tri_mesh_tri_to_quad_sound(mesh) != 0)
        return -1;
    // Creased edges keep their vertex pairs; only their indices change.
    uint64_t kept = 0;
    for (uint64_t i = 0; i < ncrease; ++i)
    {
        const int32_t e = tri_mesh_find_edge(mesh, crease_ends[i][0], crease_ends[i][1]);
        if (e >= 0)
            mesh->creases[kept++] = {e, mesh->creases[i].sharpness};
    }
    if (mesh->creases)
    {
        shvec_set_size(mesh->creases, kept);
        std::sort(mesh->creases, mesh->creases + kept,
                  [](const tri_mesh_crease& x, const tri_mesh_crease& y) { return x.edge < y.edge; });
    }
    tri_mesh_prune_neighbours(mesh);
    // Without it (no memory for it) the caller builds its own.
    if (adjacency && face_rows)
        *adjacency = patched_adjacency(mesh, valences);
    return int32_t(new_nf - old_nf);
}
