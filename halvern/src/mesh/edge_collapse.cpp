/*
 * Keeps a triangle mesh's connectivity right while edges are collapsed or flipped, and answers the
 * questions asked before such a step: which edges exist, which lie on the boundary, who a vertex's
 * neighbours are. Most of it works from the per-vertex face lists, which have to stay in ascending
 * face order, because removal and insertion use binary search and a collapse merges two lists. The
 * two routines that change the faces obtain their memory first, so a shortage leaves the
 * connectivity as it was. Neither updates the edge list or its hash, which describe the mesh as it
 * was when listed.
 */
#include "mesh/edge_collapse.h"

#include "curves/typed_data.h"
#include "mesh/edge_hash.h"
#include "mesh/mesh_check.h"
#include "mesh/open_table.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/compare.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "surfaces/merge_sorted_arrays.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
int32_t list_size(const int32_t* list)
{
    return int32_t(shvec_size(list));
}

// Removes f from a sorted face list; nothing when absent.
void list_remove(int32_t* list, int32_t f)
{
    const int32_t n = list_size(list);
    int32_t* end = list + n;
    int32_t* at = std::lower_bound(list, end, f);
    if (at == end || *at != f)
        return;
    // Shifting the tail down keeps the list sorted.
    std::memmove(at, at + 1, size_t(end - at - 1) * sizeof(int32_t));
    shvec_set_size(list, uint64_t(n - 1));
}

// Inserts f into a sorted face list that has room for it.
void list_insert(int32_t* list, int32_t f)
{
    const int32_t n = list_size(list);
    // The caller must know that f is not in the list, as a second copy would go in unnoticed.
    int32_t* at = std::lower_bound(list, list + n, f);
    std::memmove(at + 1, at, size_t(list + n - at) * sizeof(int32_t));
    *at = f;
    shvec_set_size(list, uint64_t(n + 1));
}

// Gives 3 when the face does not name v, so the result must be tested before it is used as an
// index.
int corner_of(const int32_t* face, int32_t v)
{
    for (int k = 0; k < 3; ++k)
        if (face[k] == v)
            return k;
    return 3;
}

bool face_has(const int32_t* face, int32_t v)
{
    return corner_of(face, v) < 3;
}

// The one-ring of a vertex: its distinct neighbours, ascending, gathered
// without allocating for ordinary valences.
class ring_scratch
{
public:
    ring_scratch() = default;
    // data_ may point into the object's own local_, so a copy would read the other object's
    // storage.
    ring_scratch(const ring_scratch&) = delete;
    ring_scratch& operator=(const ring_scratch&) = delete;

    // False when memory runs out.
    bool gather(const int32_t (*faces)[3], const int32_t* list, int32_t v)
    {
        // Every face in the list must name v. Each gives two neighbours, so the 96 local entries
        // serve up to 48 faces, and neighbours shared by two faces are merged after the sort.
        const size_t k = size_t(list_size(list));
        int32_t* out = local_;
        if (2 * k > std::size(local_))
        {
            if (!heap_.resize(2 * k))
                return false;
            out = heap_.data();
        }
        size_t n = 0;
        for (size_t i = 0; i < k; ++i)
        {
            const int32_t* f = faces[list[i]];
            const int c = corner_of(f, v);
            out[n++] = f[(c + 1) % 3];
            out[n++] = f[(c + 2) % 3];
        }
        std::sort(out, out + n);
        data_ = out;
        size_ = size_t(std::unique(out, out + n) - out);
        return true;
    }
    const int32_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    int32_t local_[96];
    lib_array<int32_t> heap_;
    int32_t* data_ = local_;
    size_t size_ = 0;
};

// A new shvec holding the ring, with room for at least room entries.
int32_t* ring_to_shvec(const ring_scratch& ring, uint64_t room)
{
    // An empty ring still gets a vector of its own, so null is left to mean that memory ran out.
    auto v = static_cast<int32_t*>(shvec_new(std::max<uint64_t>(room, ring.size()), sizeof(int32_t)));
    if (!v)
        return nullptr;
    if (ring.size() > 0)
        std::memcpy(v, ring.data(), ring.size() * sizeof(int32_t));
    shvec_set_size(v, ring.size());
    return v;
}

// A stored hash of 0 marks an empty slot in the probing tables, so 0 is replaced by 1.
uint32_t vertex_hash(int32_t w)
{
    const uint32_t h = 1u + uint32_t(w) * 2654435761u;
    return h != 0 ? h : 1u;
}

// Moves every stored key of a full table into one twice its size.
bool grow_edge_hash(tri_mesh* mesh)
{
    const uint32_t size = open_table_size(2 * mesh->edge_hash_size);
    if (size == 0)
        return false;
    // Slots run from 1 to size, slot 0 being the sign for no slot, hence the one extra entry. The
    // old table is freed only after the move, so a failure leaves it usable.
    auto slots = static_cast<tri_mesh_edge_hash_entry*>(
        lib_calloc(size_t(size) + 1, sizeof(tri_mesh_edge_hash_entry)));
    if (!slots)
        return false;
    for (uint32_t i = 1; i <= mesh->edge_hash_size; ++i)
    {
        const tri_mesh_edge_hash_entry& e = mesh->edge_hash[i];
        if (e.hash == 0)
            continue;
        // The keys in the table are distinct, so the match test can always say no and the probe
        // just looks for a free slot. The stored hashes are used again as they are.
        const open_table_probe p = open_table_find(
            size, e.hash, [&](uint32_t s) { return slots[s].hash; }, [](uint32_t) { return false; });
        slots[p.slot] = e;
    }
    lib_free(mesh->edge_hash);
    mesh->edge_hash = slots;
    mesh->edge_hash_size = size;
    return true;
}
} // namespace

// Stops at two faces, in the order of v's list. out[1] below zero means at most one face has the
// edge, which callers take as the sign of a boundary edge.
void vertex_edge_faces(const tri_mesh* mesh, int32_t v, int32_t w, int32_t out[2])
{
    out[0] = out[1] = -1;
    const int32_t* list = mesh->vert_faces ? mesh->vert_faces[v] : nullptr;
    const int32_t n = list_size(list);
    int found = 0;
    for (int32_t i = 0; i < n && found < 2; ++i)
        if (face_has(mesh->faces[list[i]], w))
            out[found++] = list[i];
}

void tri_mesh_free_edge_hash(tri_mesh* mesh)
{
    lib_free(mesh->edge_hash);
    mesh->edge_hash = nullptr;
    mesh->edge_hash_size = 0;
    mesh->edge_hash_count = 0;
}

int32_t tri_mesh_do_edges_fast(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES, "tri_mesh_do_edges_fast"))
        return -1;
    // Every later failure goes through here, so the mesh is left with no edge list and no hash
    // rather than a partial pair.
    const auto fail = [&]
    {
        tri_mesh_free_edge_hash(mesh);
        lib_free(mesh->edges);
        mesh->edges = nullptr;
        mesh->nume = 0;
        return -1;
    };
    // A table left from an earlier listing is emptied: its keys would
    // otherwise count as already listed.
    if (mesh->edge_hash)
        std::memset(static_cast<void*>(mesh->edge_hash), 0,
                    (size_t(mesh->edge_hash_size) + 1) * sizeof(tri_mesh_edge_hash_entry));
    else
    {
        // A closed surface like a sphere has numv + numf - 2 edges, so twice the sum leaves about
        // half the slots free. A cube of 12 triangles has 8 vertices and 18 edges, and asks for
        // 40. The 64-bit sum is clamped before it is narrowed.
        const uint32_t size = open_table_size(
            uint32_t(std::min<int64_t>(2 * (int64_t(mesh->numv) + mesh->numf), UINT32_MAX / 2)));
        mesh->edge_hash = static_cast<tri_mesh_edge_hash_entry*>(
            lib_calloc(size_t(size) + 1, sizeof(tri_mesh_edge_hash_entry)));
        if (!mesh->edge_hash)
            return fail();
        mesh->edge_hash_size = size;
    }
    mesh->edge_hash_count = 0;
    lib_free(mesh->edges);
    // By the same count a sphere-like mesh fits without growing; open or irregular ones may need
    // the reallocation below.
    size_t capacity = size_t(std::max(mesh->numv + mesh->numf, 16));
    mesh->edges = static_cast<int32_t(*)[2]>(lib_malloc(capacity * sizeof(int32_t[2])));
    if (!mesh->edges)
        return fail();
    int32_t nume = 0;
    for (int32_t f = 0; f < mesh->numf; ++f)
    {
        if (mesh->face_flags[f] != FACE_LIVE)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const int32_t v = mesh->faces[f][k], w = mesh->faces[f][(k + 1) % 3];
            // Ordering the ends makes both faces of an edge produce the same key, whichever way
            // each runs it.
            const uint32_t lo = uint32_t(std::min(v, w)), hi = uint32_t(std::max(v, w));
            const uint64_t key = vertex_pair(int32_t(lo), int32_t(hi));
            const uint32_t h = edge_hash_of(lo, hi);
            open_table_probe p{};
            // The probe is repeated after growing, because a slot number belongs to the table it
            // was found in.
            for (;;)
            {
                p = open_table_find(
                    mesh->edge_hash_size, h, [&](uint32_t s) { return mesh->edge_hash[s].hash; },
                    [&](uint32_t s) { return mesh->edge_hash[s].key == key; });
                if (p.found || (p.slot != 0 && mesh->edge_hash_count < mesh->edge_hash_size))
                    break;
                if (!grow_edge_hash(mesh))
                    return fail();
            }
            if (p.found)
                continue;
            mesh->edge_hash[p.slot] = {key, 0, h};
            ++mesh->edge_hash_count;
            if (size_t(nume) == capacity)
            {
                // Grows by a tenth plus one, for example from 20 to 23; the one keeps very small
                // lists moving.
                capacity += capacity / 10 + 1;
                auto grown = lib_realloc(mesh->edges, capacity * sizeof(int32_t[2]));
                if (!grown)
                    return fail();
                mesh->edges = static_cast<int32_t(*)[2]>(grown);
            }
            // Edges are listed in the order they are first met, with the smaller vertex first, so
            // the list is not sorted.
            mesh->edges[nume][0] = int32_t(lo);
            mesh->edges[nume][1] = int32_t(hi);
            ++nume;
        }
    }
    mesh->nume = nume;
    mesh->flags = (mesh->flags & ~uint32_t(TM_EDGES)) | TM_EDGE_LIST;
    return 0;
}

// Counts how many faces of v name each neighbour: an edge named by just one lies on the boundary.
// For faces (v, 1, 2) and (v, 2, 3), vertex 2 is counted twice and 1 and 3 once, so 1 and 3 are
// returned. At most two are reported, in slot order, which says nothing about direction round the
// fan. An unused place has neighbour -1, and its face entry means nothing.
vertex_bdry_edges tri_mesh_vertex_bdry_edges(int32_t v, const int32_t* faces_of_v, const int32_t (*faces)[3])
{
    struct slot
    {
        int32_t vertex;
        uint32_t hash;
        uint32_t first_face;
        uint32_t count;
    };
    vertex_bdry_edges out{{-1, -1}, {0, 0}};
    const int32_t k = list_size(faces_of_v);
    if (k == 0)
        return out;
    const uint32_t size = open_table_size(uint32_t(4 * k));
    // Small fans, by far the most common, need no allocation.
    slot local[256];
    lib_array<slot> heap;
    slot* table = local;
    if (size + 1 > std::size(local))
    {
        if (!heap.resize(size_t(size) + 1, slot{}))
            return out;
        table = heap.data();
    }
    else
        std::fill(local, local + size + 1, slot{});
    for (int32_t i = 0; i < k; ++i)
    {
        const int32_t f = faces_of_v[i];
        for (int c = 0; c < 3; ++c)
        {
            const int32_t w = faces[f][c];
            if (w == v)
                continue;
            const uint32_t h = vertex_hash(w);
            const open_table_probe p = open_table_find(
                size, h, [&](uint32_t s) { return table[s].hash; },
                [&](uint32_t s) { return table[s].vertex == w; });
            if (p.found)
                ++table[p.slot].count;
            else if (p.slot != 0) // at most 2k distinct neighbours in 4k slots: never full
                table[p.slot] = {w, h, uint32_t(f), 1};
        }
    }
    int found = 0;
    for (uint32_t s = 1; s <= size && found < 2; ++s)
        if (table[s].hash != 0 && table[s].count == 1)
        {
            // With a count of one, the first face recorded is the only face on the edge.
            out.neighbour[found] = table[s].vertex;
            out.face[found] = int32_t(table[s].first_face);
            ++found;
        }
    return out;
}

// Allots two entries per face, which is more than the ring needs when faces share neighbours, so
// it has room to grow. The caller owns the vector.
int32_t* vertex_one_ring(const int32_t (*faces)[3], const int32_t* faces_of_v, int32_t v)
{
    ring_scratch ring;
    if (!ring.gather(faces, faces_of_v, v))
        return nullptr;
    return ring_to_shvec(ring, uint64_t(2 * list_size(faces_of_v)));
}

int32_t* vertex_one_ring_compact(const int32_t (*faces)[3], const int32_t* faces_of_v, int32_t v)
{
    ring_scratch ring;
    if (!ring.gather(faces, faces_of_v, v))
        return nullptr;
    return ring_to_shvec(ring, 0);
}

// An interior edge normally has two common neighbours, the third corners of its faces, and a
// boundary edge one. Any further common neighbour means the collapse would fold separate parts of
// the surface together. For example, a boundary edge with face (a, b, c) and a vertex d joined to
// both ends has two common neighbours but one face, and is refused. Running out of memory also
// refuses.
int32_t edge_collapse_allowed(const tri_mesh* mesh, uint64_t pair)
{
    const int32_t a = pair_low(pair), b = pair_high(pair);
    if (!mesh->vert_faces)
        return 0;
    ring_scratch ring_a, ring_b;
    if (!ring_a.gather(mesh->faces, mesh->vert_faces[a], a) ||
        !ring_b.gather(mesh->faces, mesh->vert_faces[b], b))
        return 0;
    int32_t common = 0;
    const int32_t* ra = ring_a.data();
    const int32_t* rb = ring_b.data();
    // Both rings are ascending, so one pass in step finds the common vertices.
    for (size_t i = 0, j = 0; i < ring_a.size() && j < ring_b.size();)
    {
        if (ra[i] < rb[j])
            ++i;
        else if (rb[j] < ra[i])
            ++j;
        else
        {
            ++common;
            ++i;
            ++j;
        }
    }
    int32_t on_edge[2];
    vertex_edge_faces(mesh, a, b, on_edge);
    if (common > 2 || (common == 2 && on_edge[1] < 0))
        return 0;
    return 1;
}

// Joins remove into keep without moving any vertex; the position is the caller's job. If keep has
// faces 0, 1, 4 and remove has 1, 4, 6, then 1 and 4 lie on the edge and are deleted, and keep
// ends with 0, 6. Returns -1 when memory runs out, with nothing changed.
int32_t vertex_list_update(tri_mesh* mesh, uint64_t pair)
{
    const int32_t keep = pair_low(pair), remove = pair_high(pair);
    int32_t* kept = mesh->vert_faces[keep];
    int32_t* removed = mesh->vert_faces[remove];
    const int32_t nk = list_size(kept), nr = list_size(removed);
    const bool polygons = mesh->quads || mesh->ngons;
    // Everything that may fail is obtained before the mesh changes.
    auto merged = static_cast<int32_t*>(shvec_new(uint64_t(std::max(nk + nr, 1)), sizeof(int32_t)));
    lib_array<int32_t> rewired;
    if (!merged || (polygons && !rewired.reserve(size_t(nr))))
    {
        shvec_free(merged);
        return -1;
    }

    // Faces on the edge go, and leave the list of their third vertex.
    int32_t left = 0;
    for (int32_t i = 0; i < nk; ++i)
    {
        const int32_t f = kept[i];
        const int32_t* t = mesh->faces[f];
        const int c = corner_of(t, remove);
        if (c == 3)
        {
            kept[left++] = f;
            continue;
        }
        // The third corner is whichever of the other two is not keep. The test below also guards
        // against faces with a repeated corner, so that neither list being worked on here is
        // altered through it.
        int32_t w = t[(c + 1) % 3];
        if (w == keep)
            w = t[(c + 2) % 3];
        if (w != keep && w != remove && mesh->vert_faces[w])
            list_remove(mesh->vert_faces[w], f);
        mesh->face_flags[f] = FACE_DELETED;
    }
    shvec_set_size(kept, uint64_t(left));
    // Copied before the deleted faces are dropped from the list, since the quads and n-gons they
    // belong to must also have their corner renamed.
    if (polygons)
        rewired.assign(removed, size_t(nr)); // within the reserved room
    int32_t moved = 0;
    for (int32_t i = 0; i < nr; ++i)
    {
        const int32_t f = removed[i];
        // Works because no face has been renamed yet; afterwards every remaining face of remove
        // would name keep as well.
        if (face_has(mesh->faces[f], keep))
            mesh->face_flags[f] = FACE_DELETED;
        else
            removed[moved++] = f;
    }
    shvec_set_size(removed, uint64_t(moved));
    mesh->vert_flags[remove] = VERT_UNUSED;

    // Faces on the edge are gone from both lists, so the two share none and the merge gives an
    // ascending list without repeats.
    const int64_t n = merge_sorted_arrays(kept, left, removed, moved, sizeof(int32_t), int_compare, merged);
    shvec_set_size(merged, uint64_t(n));
    vertex_list_set(mesh->vert_faces, keep, merged);

    const int32_t* faces_to_rewire = polygons ? rewired.data() : removed;
    const int32_t count = polygons ? int32_t(rewired.size()) : moved;
    // Each quad has two rows of face and quad number, ordered by face for the search.
    const int32_t nfq = mesh->face_quads ? int32_t(2 * hvec_size(mesh->quads)) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t f = faces_to_rewire[i];
        const int c = corner_of(mesh->faces[f], remove);
        if (c < 3)
            mesh->faces[f][c] = keep;
        if (!polygons)
            continue;
        bool in_quad = false;
        if (mesh->quads && mesh->face_quads && nfq > 0)
        {
            const int32_t key[2] = {f, 0};
            const int32_t at = bsearch_index(key, mesh->face_quads, nfq, sizeof(int32_t[2]), int_compare);
            if (at >= 0)
            {
                in_quad = true;
                int32_t* q = mesh->quads[mesh->face_quads[at][1]];
                // The quad's other triangle may have renamed the corner already; the search then
                // finds nothing and the quad stays as it is.
                if (int32_t* hit = std::find(q, q + 4, remove); hit != q + 4)
                    *hit = keep;
            }
        }
        if (!in_quad && mesh->ngons && mesh->ngon_faces && shvec_size(mesh->ngon_faces) > 0)
        {
            const int32_t key[2] = {f, 0};
            const int32_t at = bsearch_index(key, mesh->ngon_faces, int32_t(shvec_size(mesh->ngon_faces)),
                                             sizeof(int32_t[2]), int_compare);
            if (at >= 0)
            {
                int32_t* g = mesh->ngons[mesh->ngon_faces[at][1]];
                int32_t* end = g + shvec_size(g);
                if (int32_t* hit = std::find(g, end, remove); hit != end)
                    *hit = keep;
            }
        }
    }
    // Must come last, as faces_to_rewire can point into this very list.
    vertex_list_set(mesh->vert_faces, remove, nullptr);
    return 0;
}

// Replaces the edge shared by two triangles with the other diagonal of their four corners. Faces
// (0, 1, 2) and (3, 2, 1) on edge 1-2 become (0, 1, 3) and (3, 2, 0), and the key of 0-3 is
// returned. no_edge means no flip was made, whether for lack of a second face, an unsuitable pair
// or lack of memory.
uint64_t tri_mesh_flip_edge(tri_mesh* mesh, uint64_t pair)
{
    const int32_t a = pair_low(pair), b = pair_high(pair);
    if (!mesh->vert_faces)
        return no_edge;
    int32_t on_edge[2];
    vertex_edge_faces(mesh, a, b, on_edge);
    const int32_t F = on_edge[0], G = on_edge[1];
    if (G < 0)
        return no_edge;
    int32_t* f = mesh->faces[F];
    int32_t* g = mesh->faces[G];
    int h = 0, r = 0;
    // Looks for the corner off the edge; reaching 3 means the face has no such corner.
    while (h < 3 && (f[h] == a || f[h] == b))
        ++h;
    while (r < 3 && (g[r] == a || g[r] == b))
        ++r;
    if (h == 3 || r == 3)
        return no_edge;
    const int32_t V = f[h], U = f[(h + 1) % 3], X = f[(h + 2) % 3];
    const int32_t M = g[r], T = g[(r + 1) % 3];
    // Faces that run the edge the same way, or share their third vertex,
    // have no other diagonal.
    if (X != T || V == M)
        return no_edge;
    // V and M each gain a face (a and b lose one before they gain one): the
    // room is taken before the mesh changes.
    int32_t** lists = mesh->vert_faces;
    if (!lists[V] || !lists[M])
        return no_edge;
    int32_t* const list_v = vertex_list_reserve(lists, V, shvec_size(lists[V]) + 1);
    int32_t* const list_m = list_v ? vertex_list_reserve(lists, M, shvec_size(lists[M]) + 1) : nullptr;
    if (!list_m)
        return no_edge;

    sfcdata* s = mesh->sfcdata;
    // Texture coordinates are held per corner at 3 * face + corner, so they must follow the
    // corners to their new places. Both faces are copied first, because each takes a value from
    // the other.
    if (sfc_is_per_face(s) && s->vertex_uv && hvec_size(s->vertex_uv) >= 3 * uint64_t(mesh->numf))
    {
        double(*uv)[2] = s->vertex_uv;
        const auto corner = [&](int32_t face, int c) { return 3 * size_t(face) + size_t(c % 3); };
        double old_f[3][2], old_g[3][2];
        std::memcpy(old_f, uv[corner(F, 0)], sizeof old_f);
        std::memcpy(old_g, uv[corner(G, 0)], sizeof old_g);
        const double* nf[3] = {old_f[h], old_f[(h + 1) % 3], old_g[r]};
        const double* ng[3] = {old_g[r], old_g[(r + 1) % 3], old_f[h]};
        for (int c = 0; c < 3; ++c)
        {
            std::memcpy(uv[corner(F, c)], nf[c], sizeof(double[2]));
            std::memcpy(uv[corner(G, c)], ng[c], sizeof(double[2]));
        }
    }
    f[0] = V, f[1] = U, f[2] = M;
    g[0] = M, g[1] = T, g[2] = V;
    // Both lists hold F and G, so removing the two before adding one back always leaves room. U
    // stays with F and the other end with G.
    for (const int32_t end : {a, b})
    {
        list_remove(mesh->vert_faces[end], F);
        list_remove(mesh->vert_faces[end], G);
        list_insert(mesh->vert_faces[end], U == end ? F : G);
    }
    list_insert(list_v, G);
    list_insert(list_m, F);
    return edge_key(V, M);
}
