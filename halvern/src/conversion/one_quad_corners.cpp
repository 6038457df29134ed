/*
 * Reworks the corners of a mesh that belong to one quad, either giving the quad up as two plain
 * triangles or folding it and its two side neighbours into two quads. Both entry points first pick
 * quads while the edge table and vertex lists still describe the incoming mesh, marking those
 * taken in a byte array. They save the ends of creased edges as positions, change the quads, then
 * sort the faces and rebuild vertex lists, edge table and quad table in that order. Creases come
 * last, since finding them again needs the new edge table.
 */
#include "conversion/one_quad_corners.h"

#include "conversion/crease_update.h"
#include "conversion/neighbour_prune.h"
#include "conversion/quad_topology.h"
#include "conversion/vertex_split.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace
{

// Binary search, so the list must be ascending; a null list holds nothing.
bool listed(const int32_t* list, int32_t v)
{
    return list && std::binary_search(list, list + shvec_size(list), v);
}

bool is_boundary_vertex(const tri_mesh* m, int32_t v, int32_t* neighbours)
{
    // Neighbours are counted through the edge table, so the loop runs on after a boundary edge is
    // seen. A list entry without an edge, such as a stale one across a quad's diagonal, is not
    // counted.
    bool boundary = false;
    int32_t n = 0;
    for (uint64_t i = 0; i < shvec_size(m->vert_verts[v]); ++i)
    {
        const int32_t e = tri_mesh_find_edge(m, v, m->vert_verts[v][i]);
        if (e < 0)
            continue;
        ++n;
        boundary = boundary || m->edge_faces[e][1] < 0;
    }
    if (neighbours)
        *neighbours = n;
    return boundary;
}

} // namespace

int32_t split_one_quad_corners(tri_mesh* mesh, const int32_t* skip1, const int32_t* skip2, int32_t* face_map)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                        "split_one_quad_corners"))
        return -1;
    const auto identity = [&]
    {
        if (face_map)
            std::iota(face_map, face_map + mesh->numf, 0);
    };
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    if (nquad == 0 || !mesh->face_quads || !mesh->vert_verts || !mesh->vert_faces || !mesh->quad_tris)
    {
        identity();
        return 0;
    }
    // The byte keeps a quad from being taken twice in the scan and tells the compaction below
    // which ones to leave out.
    lib_array<uint8_t> removed;
    if (!removed.resize(size_t(nquad), 0))
        return -1;
    int32_t count = 0;
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        int32_t n = 0;
        if (!is_boundary_vertex(mesh, v, &n) || n != 2 || listed(skip1, v) || listed(skip2, v) ||
            shvec_size(mesh->vert_faces[v]) == 0)
            continue;
        // The corner of a lone plain triangle also has two neighbours; it drops out here because
        // its face has no quad.
        const int32_t q = quad_of_face(mesh, nquad, mesh->vert_faces[v][0]);
        if (q < 0 || removed[size_t(q)])
            continue;
        const int32_t* c = mesh->quads[q];
        int32_t g = 0;
        while (g < 4 && c[g] != v)
            ++g;
        if (g == 4)
            continue;
        // At the corner of a grid of 2 by 2 quads the two neighbours lie on the boundary and the
        // far corner inside, which gives 2. The end quad of a strip one quad wide gives 3 and
        // stays a quad.
        int32_t on_boundary = 0;
        for (int k = 1; k < 4; ++k)
            on_boundary += is_boundary_vertex(mesh, c[(g + k) % 4], nullptr);
        if (on_boundary != 2)
            continue;
        // Both triangles start at v and share the diagonal to the far corner: with v at g = 1 they
        // are v, c[2], c[3] and v, c[3], c[0]. They keep the quad's winding.
        int32_t first[3] = {v, c[(g + 1) % 4], c[(g + 2) % 4]};
        int32_t second[3] = {v, c[(g + 2) % 4], c[(g + 3) % 4]};
        rotate_canonical(first, 3);
        rotate_canonical(second, 3);
        const int32_t t0 = mesh->quad_tris[q][0], t1 = mesh->quad_tris[q][1];
        if (t0 < 0 || t1 < 0)
            continue;
        // When this triangle is already a face, the quad is cut along the wanted diagonal and its
        // triangles can stay as they are.
        if (tri_mesh_find_face(mesh, first[0], first[1], first[2]) < 0)
        {
            std::memcpy(mesh->faces[t0], first, sizeof(first));
            std::memcpy(mesh->faces[t1], second, sizeof(second));
        }
        // A plain assignment, so the mark of belonging to a polygon goes too.
        mesh->face_flags[t0] = mesh->face_flags[t1] = FACE_LIVE;
        removed[size_t(q)] = 1;
        ++count;
    }
    if (count == 0)
    {
        identity();
        return 0;
    }
    // The edge table is rebuilt below: creased edges are found again by their ends.
    const uint64_t ncrease = shvec_size(mesh->creases);
    // Six doubles per crease, three for each end: the second end of crease 2 starts at 6 * 2 + 3 =
    // 15.
    lib_array<double> ends;
    if (!ends.resize(ncrease * 6))
        return -1;
    for (uint64_t i = 0; i < ncrease; ++i)
        for (int k = 0; k < 2; ++k)
            std::memcpy(&ends[6 * i + 3 * k], mesh->verts[mesh->edges[mesh->creases[i].edge][k]], sizeof(double[3]));
    // Closes the gaps in place, keeping the order. Until the first removed quad, source and target
    // are the same row, hence memmove.
    int32_t kept = 0;
    for (int32_t q = 0; q < nquad; ++q)
        if (!removed[size_t(q)])
        {
            std::memmove(mesh->quads[kept], mesh->quads[q], sizeof(int32_t[4]));
            std::memmove(mesh->quad_tris[kept], mesh->quad_tris[q], sizeof(int32_t[2]));
            ++kept;
        }
    hvec_set_size(mesh->quads, uint64_t(kept));
    lib_free(mesh->face_quads);
    mesh->face_quads = nullptr;
    // Sorting renumbers the triangles, so it must precede the tables that refer to faces by index.
    if (tri_mesh_sort_faces(mesh, face_map) != 0 || tri_mesh_build_vertex_faces(mesh) != 0 ||
        tri_mesh_build_edges_pruned(mesh) == TOPO_FAILED || tri_mesh_tri_to_quad_sound(mesh) != 0)
        return -1;
    // Needs the new edge table, which decides the neighbours that stay.
    tri_mesh_prune_neighbours(mesh);
    // Any result but 0 counts as failure here, unlike in merge_one_quad_corners, which hands a
    // lost crease on to its caller.
    if (ncrease > 0 &&
        update_creased_edge_array_ei(mesh, reinterpret_cast<const double(*)[2][3]>(ends.data()), int64_t(ncrease)) != 0)
        return -1;
    return count;
}

namespace
{
// One corner merge: the corner's quad F goes, its side neighbours G and W
// become the two added quads.
struct corner_merge
{
    // Indices into the quads before the rebuild; added holds vertex indices.
    int32_t f, g, w;
    int32_t added[2][4];
};

// The quad across side a-b from q, or -1 when there is none or q is not on that side. The pair
// comes packed in 64 bits: low half 7 and high half 3 give 3 for q = 7.
int32_t other_quad(const tri_mesh* m, int32_t nquad, int32_t a, int32_t b, int32_t q)
{
    const int64_t pair = edge_quads(m, uint64_t(uint32_t(a)) | uint64_t(uint32_t(b)) << 32, nquad);
    if (pair == -1)
        return -1;
    const auto lo = int32_t(uint64_t(pair) & 0xffffffffu), hi = int32_t(uint64_t(pair) >> 32);
    return lo == q ? hi : hi == q ? lo : -1;
}

int position_in(const int32_t* quad, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        if (quad[k] == v)
            return k;
    return -1;
}

// The merge at corner d, when its quad's far corner has four quads and no
// quad beside it has a corner of a single quad.
bool plan_merge(const tri_mesh* m, int32_t nquad, const int32_t* valence, const lib_array<uint8_t>& taken,
                int32_t d, corner_merge& out)
{
    // Triangles at d outside a quad are passed over until one with a quad turns up.
    int32_t f = -1;
    for (uint64_t i = 0; f < 0 && i < shvec_size(m->vert_faces[d]); ++i)
        f = quad_of_face(m, nquad, m->vert_faces[d][i]);
    if (f < 0 || taken[size_t(f)])
        return false;
    const int32_t* fq = m->quads[f];
    const int md = position_in(fq, d);
    const int32_t a = fq[(md + 1) % 4], g = fq[(md + 2) % 4], b = fq[(md + 3) % 4];
    if (valence[g] != 4)
        return false;
    // In a grid of 2 by 2 quads, the quad beside the one at (0,0) holds the corner (2,0) with a
    // single quad, so no merge is made. In one of 3 by 3 the side neighbours have no such corner.
    for (int k = 0; k < 4; ++k)
    {
        const int32_t q = other_quad(m, nquad, fq[k], fq[(k + 1) % 4], f);
        if (q < 0)
            continue;
        for (int j = 0; j < 4; ++j)
            if (valence[m->quads[q][j]] == 1)
                return false;
    }
    // The quads across the two sides that meet at the far corner g. One used by an earlier merge
    // rules this one out, so among competing corners the lower vertex index wins.
    const int32_t gq = other_quad(m, nquad, g, b, f), wq = other_quad(m, nquad, a, g, f);
    if (gq < 0 || wq < 0 || gq == wq || taken[size_t(gq)] || taken[size_t(wq)])
        return false;
    const int32_t* G = m->quads[gq];
    const int32_t* W = m->quads[wq];
    const int h = position_in(G, g), i = position_in(W, g);
    if (h < 0 || i < 0)
        return false;
    // G loses b and W loses a, with d in their place. On a grid with d = (0,0), a = (1,0), g =
    // (1,1), b = (0,1), the results are (0,0), (1,1), (1,2), (0,2) and (1,1), (0,0), (2,0), (2,1).
    // They run along d-g in opposite directions, so the winding stays consistent.
    out = {f, gq, wq, {{d, g, G[(h + 1) % 4], G[(h + 2) % 4]}, {g, d, W[(i + 2) % 4], W[(i + 3) % 4]}}};
    rotate_canonical(out.added[0], 4);
    rotate_canonical(out.added[1], 4);
    return true;
}

// The mesh made of its quads only: the kept ones, then the added ones; map
// (numf entries) receives per old face its face in the new order or -1.
bool rebuild_from_quads(tri_mesh* m, int32_t nquad, const lib_array<uint8_t>& taken,
                        const lib_array<corner_merge>& merges, int32_t* map)
{
    // Three quads become two per merge. A 3 by 3 grid merged at two opposite corners keeps 9 - 6 =
    // 3 and ends with 3 + 4 = 7.
    const int32_t kept = nquad - int32_t(3 * merges.size());
    const int32_t count = kept + int32_t(2 * merges.size());
    lib_array<int32_t> quads;
    if (!quads.resize(size_t(count) * 4))
        return false;
    std::fill_n(map, m->numf, -1);
    int32_t next = 0;
    for (int32_t q = 0; q < nquad; ++q)
        if (!taken[size_t(q)])
        {
            std::copy_n(m->quads[q], 4, &quads[size_t(next) * 4]);
            for (int k = 0; k < 2; ++k)
                if (m->quad_tris[q][k] >= 0)
                    map[m->quad_tris[q][k]] = 2 * next + k;
            ++next;
        }
    for (const corner_merge& c : merges)
        for (int j = 0; j < 2; ++j, ++next)
        {
            std::copy_n(c.added[j], 4, &quads[size_t(next) * 4]);
            // Triangles of G and W pass to the quad that replaces theirs, while those of F keep
            // -1. With 3 kept quads, the first merge sends G's triangles to faces 6 and 7 and W's
            // to 8 and 9.
            const int32_t from = j == 0 ? c.g : c.w;
            for (int k = 0; k < 2; ++k)
                if (m->quad_tris[from][k] >= 0)
                    map[m->quad_tris[from][k]] = 2 * next + k;
        }
    // The new arrays are all obtained before the mesh is touched, so a failure here leaves it as
    // it was.
    auto new_quads = static_cast<int32_t(*)[4]>(hvec_new(uint64_t(count), sizeof(int32_t[4])));
    auto faces = static_cast<int32_t(*)[3]>(lib_malloc(sizeof(int32_t[3]) * size_t(2 * count) + 1));
    auto flags = static_cast<uint8_t*>(lib_malloc(size_t(2 * count) + 1));
    auto tris = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2]) * size_t(count) + 1));
    if (!new_quads || !faces || !flags || !tris)
    {
        hvec_free(new_quads);
        lib_free(faces);
        lib_free(flags);
        lib_free(tris);
        return false;
    }
    for (int32_t q = 0; q < count; ++q)
    {
        const int32_t* c = &quads[size_t(q) * 4];
        std::copy_n(c, 4, new_quads[q]);
        // Quad q owns faces 2q and 2q + 1, the numbering the map above relies on.
        const int32_t t0[3] = {c[0], c[1], c[2]}, t1[3] = {c[0], c[2], c[3]};
        std::copy_n(t0, 3, faces[2 * q]);
        std::copy_n(t1, 3, faces[2 * q + 1]);
        flags[2 * q] = flags[2 * q + 1] = FACE_IN_POLYGON;
        tris[q][0] = 2 * q;
        tris[q][1] = 2 * q + 1;
    }
    hvec_free(m->quads);
    lib_free(m->faces);
    lib_free(m->face_flags);
    lib_free(m->quad_tris);
    lib_free(m->face_quads);
    m->face_quads = nullptr;
    m->quads = new_quads;
    m->faces = faces;
    m->face_flags = flags;
    m->quad_tris = tris;
    m->numf = 2 * count;
    drop_vertex_tables(m);
    // Faces outside quads are gone, and with them the n-gons and per-face colours.
    const uint64_t nngon = shvec_size(m->ngons);
    for (uint64_t g = 0; m->ngon_tris && g < nngon; ++g)
        lib_free(m->ngon_tris[g]);
    lib_free(m->ngon_tris);
    m->ngon_tris = nullptr;
    shvecv_free(m->ngons);
    m->ngons = nullptr;
    shvec_free(m->ngon_faces);
    m->ngon_faces = nullptr;
    // Colours not held per face are kept.
    if (m->face_colors)
    {
        lib_free(m->colors);
        m->colors = nullptr;
        m->face_colors = 0;
    }
    return true;
}
} // namespace

int32_t merge_one_quad_corners(tri_mesh* mesh, const int32_t* skip, int32_t* face_map)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                        "merge_one_quad_corners"))
        return -1;
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    if (nquad == 0 || !mesh->face_quads || !mesh->quad_tris)
    {
        if (face_map)
            std::iota(face_map, face_map + mesh->numf, 0);
        return 0;
    }
    int32_t* valence = quad_valences(mesh);
    lib_array<uint8_t> taken;
    lib_array<corner_merge> merges;
    // Failures gather in ok instead of returning at once, so valence is freed on either outcome.
    bool ok = valence && taken.resize(size_t(nquad), 0);
    for (int32_t d = 0; ok && d < mesh->numv; ++d)
    {
        corner_merge c;
        if (valence[d] != 1 || listed(skip, d) || !plan_merge(mesh, nquad, valence, taken, d, c))
            continue;
        taken[size_t(c.f)] = taken[size_t(c.g)] = taken[size_t(c.w)] = 1;
        ok = merges.push_back(c);
    }
    lib_free(valence);
    // The edge table is rebuilt below: creased edges are found again by their ends.
    const uint64_t ncrease = shvec_size(mesh->creases);
    lib_array<double> ends;
    lib_array<int32_t> before, sorted;
    ok = ok && ends.resize(ncrease * 6) && before.resize(size_t(mesh->numf), -1);
    for (uint64_t i = 0; ok && i < ncrease; ++i)
        for (int k = 0; k < 2; ++k)
            std::memcpy(&ends[6 * i + 3 * k], mesh->verts[mesh->edges[mesh->creases[i].edge][k]],
                        sizeof(double[3]));
    const int32_t old_nf = mesh->numf;
    // Runs even when no corner was merged, since faces outside quads must still go. It changes
    // numf, which is why the old count is saved first.
    if (!ok || !rebuild_from_quads(mesh, nquad, taken, merges, before.data()) ||
        !sorted.resize(size_t(mesh->numf), -1) || tri_mesh_sort_faces(mesh, sorted.data()) != 0)
        return -1;
    // Chains two maps, old face to rebuilt face to sorted face: before = 6 and sorted[6] = 2 give
    // 2.
    if (face_map)
        for (int32_t f = 0; f < old_nf; ++f)
            face_map[f] = before[size_t(f)] >= 0 ? sorted[size_t(before[size_t(f)])] : -1;
    // The corners a and b that d replaced may now be in no face. Vertices go before the vertex
    // lists and edges are built on their indices; the saved crease ends are positions and stay
    // valid.
    if (tri_mesh_remove_unused_vertices(mesh) < 0 || tri_mesh_build_vertex_faces(mesh) != 0 ||
        tri_mesh_build_edges_pruned(mesh) == TOPO_FAILED || tri_mesh_tri_to_quad_sound(mesh) != 0)
        return -1;
    tri_mesh_prune_neighbours(mesh);
    if (ncrease == 0)
        return 0;
    const int32_t found =
        update_creased_edge_array_ei(mesh, reinterpret_cast<const double(*)[2][3]>(ends.data()), int64_t(ncrease));
    return found < 0 ? -1 : found;
}
