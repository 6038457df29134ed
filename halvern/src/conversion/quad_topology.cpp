/*
 * Translates triangles into quads to tell which quads lie at a face, an edge or a vertex, and
 * leaves the mesh unchanged. The edge queries put the two faces of an edge through quad_of_face
 * and pack the answers into one integer; the vertex queries do the same with the triangles listed
 * at the vertex and drop repeats. The walk around a vertex joins both: it collects the quads,
 * finds a starting side on the boundary, then goes from quad to quad over shared sides. The mesh's
 * face, edge and neighbour tables must therefore agree with its quads before a call. Arrays
 * returned by pointer belong to the caller.
 */
#include "conversion/quad_topology.h"

#include "mesh/mesh_edges.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cerrno>

namespace
{
// Zero passes whatever the mesh holds and means that quads are ignored. Other counts must equal
// the mesh's own, because quad_of_face takes the length of face_quads from nquad. The sign is
// tested before the cast, which would turn a negative count into a huge one.
bool quad_count_fits(const tri_mesh* mesh, int32_t nquad)
{
    return nquad == 0 || (nquad > 0 && uint64_t(nquad) == hvec_size(mesh->quads));
}

int32_t mesh_quad_count(const tri_mesh* mesh)
{
    const uint64_t n = hvec_size(mesh->quads);
    // A count too large for int32_t reads as no quads instead of wrapping to a negative number.
    return n > uint64_t(INT32_MAX) ? 0 : int32_t(n);
}

// The distinct quads of the triangles at v, ascending.  False when memory runs out.
bool distinct_quads_at(const tri_mesh* mesh, int32_t v, int32_t nquad, lib_array<int32_t>& out)
{
    out.clear();
    const int32_t* faces = mesh->vert_faces[v];
    const uint64_t n = shvec_size(faces);
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t q = quad_of_face(mesh, nquad, faces[i]);
        if (q >= 0 && !out.push_back(q))
            return false;
    }
    // A quad whose diagonal ends at v has both its triangles there and is pushed twice: 7, 3, 7
    // becomes 3, 7. fan_at_vertex also relies on the ascending order to bisect for its start.
    std::sort(out.begin(), out.end());
    out.truncate(size_t(std::unique(out.begin(), out.end()) - out.begin()));
    return true;
}

bool is_boundary_edge(const tri_mesh* mesh, int32_t v, int32_t w)
{
    const int32_t e = tri_mesh_find_edge(mesh, v, w);
    return e >= 0 && e < mesh->nume && mesh->edge_faces[e][1] < 0;
}

// Corner of quad q that precedes v, or -1 when v is not a corner.
int32_t corner_before(const int32_t q[4], int32_t v)
{
    // Adding 3 modulo 4 steps back one corner without a negative index: v at position 0 gives
    // q[3].
    for (int k = 0; k < 4; ++k)
        if (q[k] == v)
            return q[(k + 3) % 4];
    return -1;
}

// Direction matters: two quads of the same orientation run along their common side in opposite
// ways, so a -> b matches one of them.
bool has_directed_side(const int32_t q[4], int32_t a, int32_t b)
{
    for (int k = 0; k < 4; ++k)
        if (q[k] == a && q[(k + 1) % 4] == b)
            return true;
    return false;
}
} // namespace

int32_t quad_of_face(const tri_mesh* mesh, int32_t nquad, int32_t f)
{
    if (!mesh || !mesh->face_quads || nquad <= 0 || f < 0)
        return -1;
    // Sorted by the triangle taken unsigned: triangles of missing halves (-1) come last.
    const int32_t(*records)[2] = mesh->face_quads;
    // Where every face up to f is in a quad, f's record sits at f.
    if (f < 2 * int64_t(nquad) && records[f][0] == f)
        return records[f][1] >= 0 && records[f][1] < nquad ? records[f][1] : -1;
    // The table has two records per quad; the product is taken in 64 bits because it can exceed
    // int32_t.
    const int32_t(*end)[2] = records + 2 * int64_t(nquad);
    // With three quads and faces 0, 1, 4, 5, -1, -1, triangle 5 is not at index 5, and the search
    // finds it at index 3. The comparison is unsigned like the table's order; a signed one would
    // see the trailing -1 entries as out of order.
    const auto it = std::lower_bound(records, end, uint32_t(f),
                                     [](const int32_t* r, uint32_t key) { return uint32_t(r[0]) < key; });
    if (it == end || (*it)[0] != f)
        return -1;
    const int32_t q = (*it)[1];
    return q >= 0 && q < nquad ? q : -1;
}

int32_t vertex_edge_neighbours(const tri_mesh* mesh, int32_t v)
{
    int32_t n = 0;
    for (uint64_t i = 0; i < shvec_size(mesh->vert_verts[v]); ++i)
        n += tri_mesh_find_edge(mesh, v, mesh->vert_verts[v][i]) >= 0;
    return n;
}

bool vertex_on_boundary(const tri_mesh* mesh, int32_t v)
{
    for (uint64_t i = 0; i < shvec_size(mesh->vert_verts[v]); ++i)
    {
        const int32_t e = tri_mesh_find_edge(mesh, v, mesh->vert_verts[v][i]);
        if (e >= 0 && mesh->edge_faces[e][1] < 0)
            return true;
    }
    return false;
}

int32_t* quad_valences(const tri_mesh* mesh)
{
    // At least one element is requested, so that a mesh without vertices does not get a null that
    // reads as lack of memory.
    auto counts = static_cast<int32_t*>(lib_calloc(size_t(std::max(mesh->numv, 1)), sizeof(int32_t)));
    if (!counts)
        return nullptr;
    const int32_t nquad = mesh_quad_count(mesh);
    for (int32_t q = 0; q < nquad; ++q)
    {
        // Corners are counted, not distinct quads: a quad naming v twice adds 2 here but 1 in
        // vertex_quad_count.
        for (int k = 0; k < 4; ++k)
        {
            const int32_t v = mesh->quads[q][k];
            if (v >= 0 && v < mesh->numv)
                ++counts[v];
        }
    }
    return counts;
}

int32_t vertex_quad_count(const tri_mesh* mesh, int32_t v, int32_t nquad)
{
    if (!mesh || v < 0 || v >= mesh->numv || !quad_count_fits(mesh, nquad) || !mesh->vert_faces)
    {
        print_warning("vertex_quad_count(): vertex %d or quad count %d does not fit the mesh\n", v, nquad);
        return -1;
    }
    if (nquad == 0)
        return 0;
    lib_array<int32_t> quads;
    if (!distinct_quads_at(mesh, v, nquad, quads))
        return -1;
    return int32_t(quads.size());
}

int64_t edge_quads(const tri_mesh* mesh, uint64_t edge_key, int32_t nquad)
{
    if (!mesh || !quad_count_fits(mesh, nquad))
        return -1;
    // The key 0x0000000700000003 names vertices 3 and 7. A failed search gives a negative index,
    // which edge_index_quads answers with -1.
    const int32_t e =
        tri_mesh_find_edge(mesh, int32_t(uint32_t(edge_key)), int32_t(uint32_t(edge_key >> 32)));
    return edge_index_quads(mesh, e, nquad);
}

int64_t edge_index_quads(const tri_mesh* mesh, int32_t e, int32_t nquad)
{
    if (!mesh || !quad_count_fits(mesh, nquad) || e < 0 || e >= mesh->nume || !mesh->edge_faces)
        return -1;
    const int32_t q1 = quad_of_face(mesh, nquad, mesh->edge_faces[e][0]);
    const int32_t q2 = quad_of_face(mesh, nquad, mesh->edge_faces[e][1]);
    // Quads 9 and 4 give low 4 and high 9, packed as 0x0000000900000004. A lone quad 4 on either
    // side gives low 4 and high -1. That result is negative as well, so a caller must compare with
    // -1, not test the sign, to learn that there is no quad.
    int32_t low = q1, high = q2;
    if (q1 < 0)
        low = q2, high = -1;
    else if (q2 < 0)
        high = -1;
    else if (q2 < q1)
        low = q2, high = q1;
    return int64_t((uint64_t(uint32_t(high)) << 32) | uint32_t(low));
}

int32_t quad_side_edge(const tri_mesh* mesh, int32_t q, int32_t a, int32_t b)
{
    // A sorted table without a hash: a key met through a triangle is the
    // search's answer when the entry before it holds another key.
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    if (mesh && !mesh->edge_hash && mesh->face_edges && mesh->edges && mesh->quad_tris && q >= 0 &&
        q < mesh_quad_count(mesh))
        for (int k = 0; k < 2; ++k)
        {
            const int32_t t = mesh->quad_tris[q][k];
            // One unsigned comparison rejects both a missing triangle (-1) and an index past the
            // faces.
            if (uint32_t(t) >= uint32_t(mesh->numf))
                continue;
            const int32_t* c = mesh->faces[t];
            for (int s = 0; s < 3; ++s)
            {
                const int32_t u = c[s], w = c[s == 2 ? 0 : s + 1];
                if (!((u == a && w == b) || (u == b && w == a)))
                    continue;
                const int32_t e = mesh->face_edges[t][s];
                // The stored index counts only if its table entry still holds this key. Testing e
                // == 0 first keeps the look at the previous entry inside the table.
                if (e >= 0 && e < mesh->nume && mesh->edges[e][0] == lo && mesh->edges[e][1] == hi &&
                    (e == 0 || mesh->edges[e - 1][0] != lo || mesh->edges[e - 1][1] != hi))
                    return e;
            }
        }
    return tri_mesh_find_edge(mesh, a, b);
}

int64_t quad_side_edge_quads(const tri_mesh* mesh, int32_t q, int32_t a, int32_t b, int32_t nquad)
{
    return edge_index_quads(mesh, quad_side_edge(mesh, q, a, b), nquad);
}

int32_t quad_with_side(const tri_mesh* mesh, int32_t a, int32_t b, int32_t* side)
{
    if (!mesh)
        return -1;
    return quad_with_edge_side(mesh, tri_mesh_find_edge(mesh, a, b), a, b, side);
}

int32_t quad_with_edge_side(const tri_mesh* mesh, int32_t e, int32_t a, int32_t b, int32_t* side)
{
    if (!mesh)
        return -1;
    const int32_t nquad = mesh_quad_count(mesh);
    const int64_t pair = edge_index_quads(mesh, e, nquad);
    // A result of -1 unpacks into two candidates of -1, which the q >= 0 test below drops without
    // a special case.
    const int32_t candidates[2] = {int32_t(uint32_t(uint64_t(pair))),
                                   int32_t(uint32_t(uint64_t(pair) >> 32))};
    // Position is the outer loop: if quad 4 had the side at position 2 and quad 9 at position 0, 9
    // would be returned. *side is written only on success.
    for (int32_t k = 0; k < 4; ++k)
        for (const int32_t q : candidates)
            if (q >= 0 && mesh->quads[q][k] == a && mesh->quads[q][(k + 1) % 4] == b)
            {
                if (side)
                    *side = k;
                return q;
            }
    return -1;
}

namespace
{
// quads_at_vertex; interior: v is known to have no boundary edge.
int32_t* fan_at_vertex(const tri_mesh* mesh, int32_t v, bool interior)
{
    if (!mesh || v < 0 || v >= mesh->numv || !mesh->vert_faces || !mesh->vert_verts || !mesh->edge_faces)
    {
        print_warning("quads_at_vertex(): vertex %d does not fit the mesh\n", v);
        return nullptr;
    }
    if (shvec_size(mesh->vert_faces[v]) == 0)
        return nullptr;
    const int32_t nquad = mesh_quad_count(mesh);
    lib_array<int32_t> quads;
    if (!distinct_quads_at(mesh, v, nquad, quads))
        return nullptr;
    // Triangles at v that all lie outside quads lead to an empty list here, whereas a vertex
    // without triangles has already returned null.
    auto result = static_cast<int32_t*>(shvec_new(quads.size(), sizeof(int32_t)));
    if (!result || quads.size() < 2)
    {
        if (result)
            std::copy(quads.begin(), quads.end(), result);
        return result;
    }

    // A boundary vertex starts at the quad with the side v -> (boundary neighbour).
    int32_t boundary[2] = {-1, -1}, nboundary = 0;
    const int32_t* nbrs = mesh->vert_verts[v];
    for (uint64_t i = 0; !interior && i < shvec_size(nbrs); ++i)
    {
        if (!is_boundary_edge(mesh, v, nbrs[i]))
            continue;
        if (nboundary == 2)
        {
            print_warning("quads_at_vertex(): more than two boundary edges attached to vertex\n");
            shvec_free(result);
            return nullptr;
        }
        boundary[nboundary++] = nbrs[i];
    }
    int32_t start = quads[0];
    if (nboundary > 0)
    {
        // The walk goes one way round, so on an open fan it must begin at the end where a quad
        // runs v -> boundary neighbour. At the other end the quad runs towards v, hence the second
        // try with the other neighbour.
        start = quad_with_side(mesh, v, boundary[0], nullptr);
        if (start < 0 && nboundary > 1)
            start = quad_with_side(mesh, v, boundary[1], nullptr);
    }
    lib_array<uint8_t> used;
    const auto position = std::lower_bound(quads.begin(), quads.end(), start);
    if (start < 0 || position == quads.end() || *position != start || !used.resize(quads.size(), 0))
    {
        shvec_free(result);
        return nullptr;
    }
    used[size_t(position - quads.begin())] = 1;
    result[0] = start;
    // In quad (3, 8, 5, 9) with v = 5, d is 8. The next quad must have the side 5 -> 8, as (8, 2,
    // 6, 5) does across its wrap-around, and d then becomes 6.
    int32_t d = corner_before(mesh->quads[start], v);
    for (size_t written = 1; written < quads.size(); ++written)
    {
        size_t next = quads.size();
        for (size_t i = 0; i < quads.size() && next == quads.size(); ++i)
            if (!used[i] && has_directed_side(mesh->quads[quads[i]], v, d))
                next = i;
        // No unused quad continues the walk although some remain, so the partial list is freed
        // instead of being returned short.
        if (next == quads.size())
        {
            shvec_free(result);
            return nullptr;
        }
        used[next] = 1;
        result[written] = quads[next];
        d = corner_before(mesh->quads[quads[next]], v);
    }
    return result;
}
} // namespace

int32_t* quads_at_vertex(const tri_mesh* mesh, int32_t v)
{
    return fan_at_vertex(mesh, v, false);
}

// The caller must be sure that v is interior: the walk starts at the smallest quad, and on an open
// fan it would usually stop at the gap and give null.
int32_t* quads_at_interior_vertex(const tri_mesh* mesh, int32_t v)
{
    return fan_at_vertex(mesh, v, true);
}

int32_t quad_avoids_vertices(const tri_mesh* mesh, int32_t q, const int32_t* vertices)
{
    if (!mesh || q < 0 || uint64_t(q) >= hvec_size(mesh->quads))
        return -1;
    const uint64_t n = shvec_size(vertices);
    // The bisection needs the vertices ascending; in an unsorted list a corner could be missed and
    // the quad wrongly reported as avoiding them.
    for (int k = 0; k < 4; ++k)
        if (std::binary_search(vertices, vertices + n, mesh->quads[q][k]))
            return 0;
    return 1;
}
