#include "conversion/crease_checks.h"

#include "conversion/quad_topology.h"
#include "conversion/subdivide_step.h"
#include "conversion/vertex_edge_index.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
enum vertex_kind : uint8_t
{
    plain_vertex = 0,
    irregular_vertex = 1,
    one_quad_corner = 2,
};
} // namespace

namespace
{
// The number of distinct entries of list: a short list is compared pair
// by pair, a long one sorted.
int32_t distinct_count(lib_array<int32_t>& list)
{
    const size_t n = list.size();
    if (n > 16)
    {
        std::sort(list.begin(), list.end());
        return int32_t(std::unique(list.begin(), list.end()) - list.begin());
    }
    int32_t count = 0;
    for (size_t i = 0; i < n; ++i)
    {
        size_t j = 0;
        while (j < i && list[j] != list[i])
            ++j;
        count += j == i;
    }
    return count;
}

// Per vertex, the quads with it as a corner, counted in one pass over the
// quads: where every face is live and no quad names a corner twice, these
// are exactly the distinct quads its triangles lie in.  False where that
// does not hold or memory runs out (the triangles are then asked).
bool quad_corner_counts(const tri_mesh* mesh, int32_t nquad, lib_array<int32_t>& count)
{
    if (nquad > 0 && !mesh->face_quads)
        return false;
    if (mesh->numf > 0 && std::memchr(mesh->face_flags, FACE_DELETED, size_t(mesh->numf)))
        return false;
    if (!count.resize(size_t(mesh->numv), 0))
        return false;
    const auto corner_ok = [&](int32_t v) { return uint32_t(v) < uint32_t(mesh->numv); };
    // Counted as they are checked: a failed check leaves counts never read.
    for (int32_t q = 0; q < nquad; ++q)
    {
        const int32_t* c = mesh->quads[q];
        if (!corner_ok(c[0]) || !corner_ok(c[1]) || !corner_ok(c[2]) || !corner_ok(c[3]) || c[0] == c[1] ||
            c[0] == c[2] || c[0] == c[3] || c[1] == c[2] || c[1] == c[3] || c[2] == c[3])
            return false;
        for (int k = 0; k < 4; ++k)
            ++count[size_t(c[k])];
    }
    return true;
}
} // namespace

int32_t quad_mesh_irregular_vertices_adjacent(const tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES | CHECK_EDGES | CHECK_QUAD_TABLES,
                        "quad_mesh_irregular_vertices_adjacent"))
        return -1;
    return quad_mesh_irregular_vertices_adjacent_of_checked_mesh(mesh);
}

int32_t quad_mesh_irregular_vertices_adjacent_of_checked_mesh(const tri_mesh* mesh)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES | CHECK_EDGES | CHECK_QUAD_TABLES,
                          "quad_mesh_irregular_vertices_adjacent_of_checked_mesh"));
    if ((mesh->numv > 0 && (!mesh->vert_faces || !mesh->vert_verts)) || (mesh->nume > 0 && !mesh->edge_faces))
        return -1;
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    lib_array<uint8_t> kind, at_open_edge;
    lib_array<int32_t> quads, flagged;
    if (!kind.resize(size_t(mesh->numv), plain_vertex) || !at_open_edge.resize(size_t(mesh->numv), 0))
        return -1;
    // Only a vertex at an edge without a second face can find one among
    // its listed neighbours' edges: one pass over the edges marks them and
    // sees whether each key comes once, its lower vertex first, ascending.
    // Then the edge of two vertices is the one the table's search finds;
    // else they are looked up through an index.
    const int32_t(*const edges)[2] = mesh->edges;
    const int32_t(*const edge_faces)[2] = mesh->edge_faces;
    bool ascending = true;
    uint64_t previous_key = 0; // below every key with its lower vertex first
    for (int32_t e = 0; e < mesh->nume; ++e)
    {
        const int32_t lo = edges[e][0], hi = edges[e][1];
        const uint64_t key = int_pair_order_key(lo, hi);
        ascending &= (lo < hi) & (previous_key < key);
        previous_key = key;
        if (edge_faces[e][1] < 0)
            at_open_edge[size_t(lo)] = at_open_edge[size_t(hi)] = 1;
    }
    const bool searched = ascending && !mesh->edge_hash;
    vertex_edge_index index;
    if (!searched && !index.build(mesh))
        return -1;
    const auto edge_of = [&](int32_t v, int32_t w) { return searched ? tri_mesh_find_edge(mesh, v, w) : index.find(v, w); };
    lib_array<int32_t> corner_count;
    const bool counted = quad_corner_counts(mesh, nquad, corner_count);
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        // The distinct quads of v's triangles, and whether an edge to one of
        // its listed neighbours lacks a second face.
        int32_t valence = counted ? corner_count[size_t(v)] : 0;
        if (!counted)
        {
            quads.clear();
            const int32_t* faces = mesh->vert_faces[v];
            const uint64_t nf = nquad > 0 ? shvec_size(faces) : 0;
            for (uint64_t i = 0; i < nf; ++i)
            {
                const int32_t q = quad_of_face(mesh, nquad, faces[i]);
                if (q >= 0 && !quads.push_back(q))
                    return -1;
            }
            valence = distinct_count(quads);
        }
        bool boundary = false;
        int32_t edge_neighbours = 0;
        if (at_open_edge[size_t(v)])
        {
            const int32_t* nbrs = mesh->vert_verts[v];
            const uint64_t nn = shvec_size(nbrs);
            // Where the table's search answers, the walk runs to the end and
            // counts the neighbours joined by an edge as vertex_edge_neighbours does.
            for (uint64_t i = 0; i < nn && (searched || !boundary); ++i)
            {
                const int32_t e = edge_of(v, nbrs[i]);
                edge_neighbours += e >= 0;
                boundary = boundary || (e >= 0 && edge_faces[e][1] < 0);
            }
            if (boundary && !searched)
                edge_neighbours = vertex_edge_neighbours(mesh, v);
        }
        if (boundary)
            kind[size_t(v)] = (valence >= 3 ? irregular_vertex : plain_vertex) |
                              (edge_neighbours == 2 ? one_quad_corner : plain_vertex);
        else if (valence != 4)
            kind[size_t(v)] = irregular_vertex;
        if (kind[size_t(v)] != plain_vertex && !flagged.push_back(v))
            return -1;
    }
    // Only marked vertices can meet, and most are plain: each marked one
    // asks its listed neighbours (which hold every vertex an edge joins it
    // to) and, when irregular, the quads of its triangles (every quad it is
    // a corner of has one) for its opposite corner.
    const auto marked = [&](int32_t v, uint8_t k)
    { return uint32_t(v) < uint32_t(mesh->numv) && (kind[size_t(v)] & k) != 0; };
    for (const int32_t a : flagged)
    {
        const uint8_t ka = kind[size_t(a)];
        const int32_t* nbrs = mesh->vert_verts[a];
        for (uint64_t i = 0; i < shvec_size(nbrs); ++i)
            if (marked(nbrs[i], ka) && edge_of(a, nbrs[i]) >= 0)
                return 1;
        if (!(ka & irregular_vertex))
            continue;
        const int32_t* faces = mesh->vert_faces[a];
        for (uint64_t i = 0; i < shvec_size(faces); ++i)
        {
            const int32_t q = quad_of_face(mesh, nquad, faces[i]);
            if (q < 0)
                continue;
            const int32_t* c = mesh->quads[q];
            if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[3] < 0)
                continue;
            for (int k = 0; k < 4; ++k)
                if (c[k] == a && marked(c[(k + 2) & 3], irregular_vertex))
                    return 1;
        }
    }
    return 0;
}

namespace
{
// step(corners): the step with every vertex a kept corner, or none.
template <class Step> tri_mesh* refine_with(Step step, tri_mesh* mesh, int32_t keep)
{
    int32_t* all = nullptr;
    if (keep && mesh && mesh->numv > 0)
    {
        if (!(all = static_cast<int32_t*>(shvec_new(uint64_t(mesh->numv), sizeof(int32_t)))))
            return nullptr;
        for (int32_t v = 0; v < mesh->numv; ++v)
            all[v] = v;
    }
    tri_mesh* out = step(all);
    shvec_free(all);
    return out;
}
} // namespace

tri_mesh* quad_mesh_refine(tri_mesh* mesh, const int32_t* faces, int32_t** image, int32_t keep, int32_t** face_map,
                           bool normals)
{
    return refine_with([&](const int32_t* corners)
                       { return subdivide_mesh_once(mesh, faces, image, corners, face_map, normals); },
                       mesh, keep);
}

tri_mesh* quad_mesh_refine_of_checked_mesh(tri_mesh* mesh, const int32_t* faces, int32_t** image, int32_t keep,
                                           int32_t** face_map, bool normals, int32_t (**adjacency)[4],
                                           int32_t** valences, bool* tables_built)
{
    if (tables_built)
        *tables_built = false;
    return refine_with(
        [&](const int32_t* corners) {
            return subdivide_mesh_once_of_checked_mesh(mesh, faces, image, corners, face_map, normals, adjacency,
                                                       valences, tables_built);
        },
        mesh, keep);
}

tri_mesh* quad_mesh_refine_with_face_map(tri_mesh* mesh, int32_t keep, int32_t** face_map)
{
    return quad_mesh_refine(mesh, nullptr, nullptr, keep, face_map);
}

tri_mesh* quad_mesh_refine_with_face_subset(tri_mesh* mesh, const int32_t* faces, int32_t** image,
                                            int32_t keep)
{
    return quad_mesh_refine(mesh, faces, image, keep, nullptr);
}

int32_t* face_map_compose(int32_t* first, const int32_t* second)
{
    if (!second)
        return first;
    const uint64_t n = shvec_size(second), nfirst = shvec_size(first);
    auto out = static_cast<int32_t*>(shvec_new(n, sizeof(int32_t)));
    if (out)
        for (uint64_t i = 0; i < n; ++i)
            out[i] = !first                                           ? second[i]
                     : second[i] < 0 || uint64_t(second[i]) >= nfirst ? -1
                                                                      : first[second[i]];
    shvec_free(first);
    return out;
}

int32_t* tri_mesh_vertices_outside_faces(const tri_mesh* mesh, const int32_t* faces)
{
    if (!tri_mesh_check(mesh, 0, "tri_mesh_vertices_outside_faces"))
        return nullptr;
    lib_array<uint8_t> unused;
    if (!unused.resize(size_t(mesh->numv), 1))
        return nullptr;
    for (uint64_t i = 0; i < shvec_size(faces); ++i)
    {
        if (faces[i] < 0 || faces[i] >= mesh->numf)
            return nullptr;
        for (int k = 0; k < 3; ++k)
            if (mesh->faces[faces[i]][k] >= 0)
                unused[size_t(mesh->faces[faces[i]][k])] = 0;
    }
    const auto n = uint64_t(std::count(unused.begin(), unused.end(), uint8_t(1)));
    auto out = static_cast<int32_t*>(shvec_new(n, sizeof(int32_t)));
    if (!out)
        return nullptr;
    uint64_t k = 0;
    for (int32_t v = 0; v < mesh->numv; ++v)
        if (unused[size_t(v)])
            out[k++] = v;
    return out;
}
