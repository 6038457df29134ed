/*
 * Splits mesh vertices where several fans of triangles meet, and in mode 1 also boundary vertices
 * of four quads. split_vertices_internal counts the boundary-like edges at each vertex, lets
 * fan_collector gather the triangles of each fan, and only then grows the vertex arrays, copies
 * vertices and moves fans onto the copies. Moving corners makes the face order, vertex lists and
 * edge table out of date, so rebuild_tables runs next, and creases are matched again by position
 * after that. split_vertices_repeatedly runs such passes until one adds no vertex, chaining their
 * face maps.
 */
#include "conversion/vertex_split.h"

#include "conversion/crease_update.h"
#include "conversion/neighbour_prune.h"
#include "conversion/quad_topology.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace
{

constexpr int32_t max_split_passes = 64;

// A negative index stands for a side with no face. It is tested first so that face_flags is never
// read at a negative index.
bool deleted(const tri_mesh* m, int32_t f)
{
    return f < 0 || m->face_flags[f] == FACE_DELETED;
}

// An edge next to a deleted face counts as boundary, which agrees with the fan walk: it skips
// deleted triangles and so ends at the same edges.
bool boundary_like(const tri_mesh* m, int32_t e)
{
    return deleted(m, m->edge_faces[e][0]) || deleted(m, m->edge_faces[e][1]);
}

bool uses(const int32_t* corners, int n, int32_t v)
{
    return std::find(corners, corners + n, v) != corners + n;
}

// Packs a into the low 32 bits and b into the high 32. Going through uint32_t keeps a negative
// index from spreading its sign bits over the other half.
uint64_t edge_key(int32_t a, int32_t b)
{
    return uint64_t(uint32_t(a)) | uint64_t(uint32_t(b)) << 32;
}

// The fans of one vertex: fan k holds tris[start[k] .. start[k + 1]).
struct vertex_fans
{
    int32_t vertex;
    size_t first_fan; // index into the fan starts of the whole split
    int32_t fans;
};

// Gathers fans into three flat arrays without touching the mesh, so a refusal at any vertex can
// still abandon the whole split. starts holds offsets into tris, and each vertex_fans record names
// its run of starts.
class fan_collector
{
public:
    explicit fan_collector(const tri_mesh* m) : m_(m), nquad_(int32_t(hvec_size(m->quads))) {}

    lib_array<vertex_fans> vertices;
    lib_array<int32_t> tris;
    lib_array<size_t> starts; // one per fan, plus the end

    // 0 collected, 1 refused (message printed), -1 no memory.
    int collect(int32_t v, int32_t b)
    {
        // The fans appended from here on belong to v. Their number is the growth of starts, so the
        // record is pushed only after the walk has succeeded.
        const size_t first = starts.size();
        const int r = b == 2 ? quad_fans(v) : boundary_fans(v, b);
        if (r != 0)
            return r;
        return vertices.push_back({v, first, int32_t(starts.size() - first)}) ? 0 : -1;
    }

private:
    bool begin_fan() { return starts.push_back(tris.size()); }

    // Searches the triangles collected since first_fan, which are those of the current vertex.
    // Before its first fan has begun, first_fan equals starts.size() and the range is empty.
    bool in_current_fans(size_t first_fan, int32_t t) const
    {
        const size_t from = first_fan < starts.size() ? starts[first_fan] : tris.size();
        return std::find(tris.begin() + from, tris.end(), t) != tris.end();
    }

    // Two quads on each side of a boundary vertex of four quads.
    int quad_fans(int32_t v)
    {
        const size_t first_fan = starts.size();
        const int32_t* nbrs = m_->vert_verts[v];
        for (uint64_t i = 0; i < shvec_size(nbrs); ++i)
        {
            const int32_t e = tri_mesh_find_edge(m_, v, nbrs[i]);
            if (e < 0 || !boundary_like(m_, e))
                continue;
            // The low half of the edge_quads result is one quad on the boundary edge; a negative
            // value skips the search below and leads to the refusal.
            const int32_t q = int32_t(edge_quads(m_, edge_key(v, nbrs[i]), nquad_));
            int32_t u = -1;
            // Tries the four sides of q for a neighbouring quad that also contains v. A side with
            // no second quad, such as the boundary edge itself, has a negative high half and is
            // passed over.
            for (int s = 0; q >= 0 && s < 4 && u < 0; ++s)
            {
                const int64_t pair = edge_quads(m_, edge_key(m_->quads[q][s], m_->quads[q][(s + 1) % 4]), nquad_);
                const int32_t lo = int32_t(pair), hi = int32_t(uint64_t(pair) >> 32);
                if (pair < 0 || hi < 0)
                    continue;
                const int32_t other = lo == q ? hi : lo;
                if (other != q && uses(m_->quads[other], 4, v))
                    u = other;
            }
            if (u < 0)
            {
                print_warning("split_vertices_internal(): error at valence 4 vertex %d with two bdry edges\n", v);
                return 1;
            }
            if (!begin_fan())
                return -1;
            for (int32_t quad : {q, u})
                for (int k = 0; k < 2; ++k)
                {
                    // A quad's diagonal may or may not run through v, so one or both of its
                    // triangles touch v; only those that do join the fan.
                    const int32_t t = m_->quad_tris[quad][k];
                    if (t >= 0 && uses(m_->faces[t], 3, v) && !tris.push_back(t))
                        return -1;
                }
        }
        // Each of the two boundary edges must have produced one fan. The caller relies on exactly
        // two, since it counted one new vertex for this case.
        return starts.size() - first_fan == 2 ? 0 : 1;
    }

    // The side shared by triangles s and t that runs from v, as its far end; -1 when none.
    int32_t shared_side_end(int32_t s, int32_t t, int32_t v) const
    {
        // Both triangles contain v, so one more common corner makes a shared side. With v = 0, s =
        // (0, 4, 5) and t = (0, 5, 6), corner 4 is not in t and the result is 5.
        for (int k = 0; k < 3; ++k)
        {
            const int32_t x = m_->faces[s][k];
            if (x != v && uses(m_->faces[t], 3, x))
                return x;
        }
        return -1;
    }

    // Fans walked from each boundary-like edge at v across shared sides.
    int boundary_fans(int32_t v, int32_t b)
    {
        const size_t first_fan = starts.size();
        const int32_t* nbrs = m_->vert_verts[v];
        const int32_t* at_v = m_->vert_faces[v];
        const uint64_t nt = shvec_size(at_v);
        for (uint64_t i = 0; i < shvec_size(nbrs); ++i)
        {
            const int32_t e = tri_mesh_find_edge(m_, v, nbrs[i]);
            if (e < 0 || !boundary_like(m_, e))
                continue;
            int32_t cur = -1;
            // Finds the live triangle at v that owns this boundary-like edge; the walk starts
            // there.
            for (uint64_t j = 0; j < nt && cur < 0; ++j)
            {
                const int32_t t = at_v[j];
                if (!deleted(m_, t) && uses(m_->face_edges[t], 3, e))
                    cur = t;
            }
            // A fan has a boundary-like edge at both ends. The edge at its far end leads to a
            // triangle already collected and must not open a second fan.
            if (cur < 0 || in_current_fans(first_fan, cur))
                continue;
            if (!begin_fan() || !tris.push_back(cur))
                return -1;
            // from is the far end of the side through which cur was entered, at first the boundary
            // edge itself. Refusing that side makes the walk move on, and skipping collected
            // triangles makes it end.
            for (int32_t from = nbrs[i];;)
            {
                int32_t next = -1, across = -1;
                for (uint64_t j = 0; j < nt && next < 0; ++j)
                {
                    const int32_t t = at_v[j];
                    if (t == cur || deleted(m_, t) || in_current_fans(first_fan, t))
                        continue;
                    const int32_t x = shared_side_end(cur, t, v);
                    if (x >= 0 && x != from)
                        next = t, across = x;
                }
                if (next < 0)
                    break;
                if (!tris.push_back(next))
                    return -1;
                cur = next;
                from = across;
            }
        }
        // Two edges per fan means b / 2 fans. The count of new vertices was made from the same
        // formula, so a mismatch has to be refused here, before the arrays are grown to that
        // count.
        if (int32_t(starts.size() - first_fan) != b / 2)
        {
            print_warning("split_vertices_internal(): the bdry edges of vertex %d do not pair up into %d fans\n", v,
                          b / 2);
            return 1;
        }
        return 0;
    }

    const tri_mesh* m_;
    int32_t nquad_;
};

// Grows a per-vertex array to n elements; the caller fills the new ones.
template <class T> bool grow(T*& array, int32_t n)
{
    // An attribute the mesh does not have stays absent and counts as success.
    if (!array)
        return true;
    // The extra byte keeps the request above zero when n is 0. The pointer is replaced only after
    // success, so on failure it still names the old block.
    void* grown = lib_realloc(array, size_t(n) * sizeof(*array) + 1);
    if (!grown)
        return false;
    array = static_cast<T*>(grown);
    return true;
}

} // namespace

bool grow_vertex_arrays(tri_mesh* m, int32_t n)
{
    // The chain stops at the first failure, leaving some arrays longer than others; that is
    // harmless to readers as long as numv has not been raised. With face_colors set, colors is not
    // indexed by vertex and is left alone.
    return grow(m->verts, n) && grow(m->normals, n) && (m->face_colors || grow(m->colors, n)) &&
           grow(m->values, n) && grow(m->vectors, n) && grow(m->vert_flags, n) && grow(m->texuv, n) &&
           grow(m->vert_tags, n) && grow(m->trim, n);
}

namespace
{

template <class T> void copy_entry(T* array, int32_t from, int32_t to)
{
    if (array)
        std::memcpy(&array[to], &array[from], sizeof(*array));
}

} // namespace

void drop_vertex_tables(tri_mesh* m)
{
    // The pointers, the edge count and the two flags are reset together, so that the mesh does not
    // claim tables that were released.
    vertex_lists_free(m->vert_faces);
    m->vert_faces = nullptr;
    tri_mesh_free_adjacency(m);
    m->nume = 0;
    m->flags &= ~uint32_t(TM_VERT_FACES | TM_EDGES);
}

void copy_vertex(tri_mesh* m, int32_t from, int32_t to)
{
    copy_entry(m->verts, from, to);
    copy_entry(m->normals, from, to);
    if (!m->face_colors)
        copy_entry(m->colors, from, to);
    copy_entry(m->values, from, to);
    copy_entry(m->vectors, from, to);
    copy_entry(m->texuv, from, to);
    copy_entry(m->vert_tags, from, to);
    copy_entry(m->trim, from, to);
    // The flag is set rather than copied: the copy lies at the same position as its source, and a
    // merge by position would undo the split.
    if (m->vert_flags)
        m->vert_flags[to] = VERT_KEEP_APART;
}

namespace
{

// Binary search over (face, n-gon) records, which must be sorted by face index. Gives -1 for a
// triangle that belongs to no n-gon.
int32_t ngon_of_face(const tri_mesh* m, int32_t t)
{
    const uint64_t n = shvec_size(m->ngon_faces);
    const int32_t(*records)[2] = m->ngon_faces;
    const auto* end = records + n;
    const auto* it = std::lower_bound(records, end, t, [](const int32_t* r, int32_t key) { return r[0] < key; });
    return it != end && (*it)[0] == t ? (*it)[1] : -1;
}

} // namespace

// Gives fan k of a vertex the new vertex w: its triangles, their quad, or
// their n-gon's first occurrence of v.
void move_fan(tri_mesh* m, const int32_t* fan, size_t n, int32_t v, int32_t w)
{
    const int32_t nquad = int32_t(hvec_size(m->quads));
    for (size_t i = 0; i < n; ++i)
    {
        const int32_t t = fan[i];
        std::replace(m->faces[t], m->faces[t] + 3, v, w);
        const int32_t q = quad_of_face(m, nquad, t);
        if (q >= 0)
        {
            // Both triangles of a quad may be in the fan. The second one finds no v left in the
            // quad and changes nothing.
            std::replace(m->quads[q], m->quads[q] + 4, v, w);
            continue;
        }
        const int32_t g = ngon_of_face(m, t);
        if (g < 0 || g >= int32_t(shvec_size(m->ngons)))
            continue;
        int32_t* loop = m->ngons[g];
        int32_t* end = loop + shvec_size(loop);
        // Several triangles of the fan may belong to one n-gon, but its loop must change only
        // once. When the loop already has w, an earlier triangle did the work; a further
        // occurrence of v is left for another fan.
        if (std::find(loop, end, w) == end)
        {
            int32_t* at = std::find(loop, end, v);
            if (at != end)
                *at = w;
        }
    }
}

namespace
{

// Face order, vertex lists, edge table and face-to-quad table after the
// corners changed.
int32_t rebuild_tables(tri_mesh* m, int32_t* edge_result, int32_t* face_map)
{
    // Sorting comes first because the tables built after it store face indices. The old face_quads
    // table is indexed by the previous order and is dropped for the same reason.
    if (tri_mesh_sort_faces(m, face_map) != 0)
        return -1;
    lib_free(m->face_quads);
    m->face_quads = nullptr;
    if (tri_mesh_build_vertex_faces(m) != 0)
        return -1;
    const int32_t edges = tri_mesh_build_edges_pruned(m);
    // Stored before the failure test, so the caller learns the edge build's answer even when this
    // returns -1.
    if (edge_result)
        *edge_result = edges;
    if (edges == TOPO_FAILED || tri_mesh_tri_to_quad(m) != 0)
        return -1;
    tri_mesh_prune_neighbours(m);
    return 0;
}

} // namespace

int32_t split_vertices_internal(tri_mesh* mesh, int32_t mode, int32_t* edge_result, int32_t* face_map)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                        "split_vertices_internal"))
        return -1;
    if (mesh->numv > 0 && (!mesh->vert_verts || !mesh->vert_faces || !mesh->edge_faces || !mesh->face_edges))
    {
        print_warning("split_vertices_internal(): the mesh has no edge table or vertex lists\n");
        return -1;
    }
    // move_fan looks up the quad of each triangle, so the face-to-quad table is made ready before
    // the split.
    if (hvec_size(mesh->quads) > 0 && tri_mesh_tri_to_quad(mesh) != 0)
        return -1;
    const int32_t nquad = int32_t(hvec_size(mesh->quads));

    // Classify every vertex before anything changes.
    lib_array<int32_t> boundary_count;
    if (!boundary_count.resize(size_t(mesh->numv), 0))
        return -1;
    int64_t added = 0;
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        const int32_t* nbrs = mesh->vert_verts[v];
        int32_t b = 0;
        for (uint64_t i = 0; i < shvec_size(nbrs); ++i)
        {
            const int32_t e = tri_mesh_find_edge(mesh, v, nbrs[i]);
            b += e >= 0 && boundary_like(mesh, e);
        }
        if (b >= 3 && b % 2 == 1)
        {
            print_warning("split_vertices_internal(): vertex %d has odd number of bdry edges\n", v);
            return -1;
        }
        // Two boundary-like edges are an ordinary boundary vertex with one fan. It is kept only in
        // mode 1 with exactly four quads around it; otherwise the count is zeroed so that nothing
        // is collected for it.
        if (b == 2 && !(mode == 1 && nquad > 0 && vertex_quad_count(mesh, v, nquad) == 4))
            b = 0;
        boundary_count[size_t(v)] = b;
        // The first fan keeps the old vertex, so 6 edges make 3 fans and add 2 vertices, 4 edges
        // add 1, and the four-quad case, the only one left with a count of 2, adds 1.
        added += b >= 4 ? b / 2 - 1 : b == 2;
    }
    const auto identity = [&]
    {
        if (face_map)
            std::iota(face_map, face_map + mesh->numf, 0);
    };
    // No face moves in this case, so the face map is the identity and the existing tables remain
    // valid.
    if (added == 0)
    {
        identity();
        if (edge_result)
            *edge_result = TOPO_CLEAN;
        return 0;
    }
    // The sum is taken in 64 bits so that the test itself cannot overflow; past it, new_nv fits in
    // int32_t.
    if (int64_t(mesh->numv) + added > std::numeric_limits<int32_t>::max() - 1)
        return -1;

    fan_collector fans(mesh);
    for (int32_t v = 0; v < mesh->numv; ++v)
        if (boundary_count[size_t(v)] >= 2)
        {
            const int r = fans.collect(v, boundary_count[size_t(v)]);
            if (r != 0)
                return -1;
        }
    // Closes the last fan, since fan k ends where fan k + 1 starts. With starts {0, 3} and 5
    // triangles, the added 5 makes the second fan tris[3 .. 5).
    if (!fans.starts.push_back(fans.tris.size()))
        return -1;

    // Crease ends by position, to find the edges again after the rebuild.
    const uint64_t ncrease = shvec_size(mesh->creases);
    // Six doubles per crease, three for each end: end 1 of crease 2 begins at 15. Edge indices do
    // not survive the rebuild, but positions do, because copy_vertex gives each new vertex the
    // position of its source.
    lib_array<double> ends;
    if (!ends.resize(ncrease * 6))
        return -1;
    for (uint64_t i = 0; i < ncrease; ++i)
        for (int k = 0; k < 2; ++k)
            std::memcpy(&ends[6 * i + 3 * k], mesh->verts[mesh->edges[mesh->creases[i].edge][k]], sizeof(double[3]));

    const int32_t new_nv = int32_t(mesh->numv + added);
    if (!grow_vertex_arrays(mesh, new_nv))
        return -1; // larger arrays, same mesh
    int32_t next = mesh->numv;
    for (const vertex_fans& vf : fans.vertices)
        for (int32_t k = 1; k < vf.fans; ++k)
        {
            const size_t from = fans.starts[vf.first_fan + size_t(k)], to = fans.starts[vf.first_fan + size_t(k) + 1];
            copy_vertex(mesh, vf.vertex, next);
            move_fan(mesh, &fans.tris[from], to - from, vf.vertex, next);
            ++next;
        }
    // Raised only once every new entry is filled, and before the rebuild, whose vertex lists have
    // to cover the new vertices.
    mesh->numv = new_nv;
    if (rebuild_tables(mesh, edge_result, face_map) != 0)
        return -1;
    const int32_t found = update_creased_edge_array_ei(mesh, reinterpret_cast<const double(*)[2][3]>(ends.data()),
                                                       int64_t(ncrease));
    return found == 0 ? int32_t(added) : -1;
}

int32_t split_vertices_repeatedly(tri_mesh* mesh, int32_t* face_map)
{
    if (!mesh)
        return -1;
    lib_array<int32_t> pass;
    if (face_map && mesh->numf > 0)
        face_map[0] = -1;
    // Each pass leaves fewer fans per vertex; the bound only guards against
    // a mesh that a pass cannot improve.
    for (int32_t round = 0; round < max_split_passes; ++round)
    {
        if (!pass.resize(size_t(std::max(mesh->numf, 1))))
            return -1;
        const int32_t r = split_vertices_internal(mesh, 1, nullptr, pass.data());
        if (r < 0)
            return -1;
        // The first pass is taken as it is, and each later one is applied to the index reached so
        // far. If face 5 went to 2 and this pass sends 2 to 7, entry 5 becomes 7. The final pass,
        // which splits nothing, contributes the identity.
        if (face_map)
            for (int32_t i = 0; i < mesh->numf; ++i)
                face_map[i] = round == 0 ? pass[size_t(i)] : pass[size_t(face_map[i])];
        if (r == 0)
            return 0;
    }
    print_warning("split_vertices_repeatedly(): still splitting after %d passes\n", max_split_passes);
    return -1;
}
