/*
 * Marks the triangles that go in one byte array, drops the quads and n-gons that touch a marked
 * one, then slides the surviving triangles down and records old index to new in a map. The vertex,
 * edge, quad and n-gon tables are then rewritten through that map. The quad and n-gon step has to
 * come first, since it reads and writes by old triangle index. The maps are increasing, so
 * compaction works in place and sorted lists stay sorted.
 */
#include "conversion/face_delete.h"

#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstring>

namespace
{

// Tables of the mesh that the derived-table flags mark for rebuilding.
constexpr uint32_t faces_removed_flags = 0x230;

// A negative index and one beyond the map both give -1, so an empty slot and a deleted triangle
// look the same to the caller.
int32_t through(const lib_array<int32_t>& map, int32_t t)
{
    return t >= 0 && size_t(t) < map.size() ? map[size_t(t)] : -1;
}

// Keeps the quads none of whose triangles goes; the survivor of a dropped
// quad becomes a plain triangle.
void drop_quads(tri_mesh* m, const lib_array<uint8_t>& gone, lib_array<int32_t>& quad_map)
{
    const uint64_t nq = hvec_size(m->quads);
    int32_t kept = 0;
    for (uint64_t q = 0; q < nq; ++q)
    {
        const int32_t* t = m->quad_tris[q];
        // An empty slot (-1) never makes a quad go. With quads 0, 1, 2 and a marked triangle in
        // quad 1, quad_map becomes 0, -1, 1.
        const bool drop = (t[0] >= 0 && gone[size_t(t[0])]) || (t[1] >= 0 && gone[size_t(t[1])]);
        quad_map[q] = drop ? -1 : kept;
        if (drop)
        {
            // Written under the old index; the later compaction carries the flag to the triangle's
            // new place.
            for (int k = 0; k < 2; ++k)
                if (t[k] >= 0 && !gone[size_t(t[k])])
                    m->face_flags[t[k]] = FACE_LIVE;
            continue;
        }
        // kept never passes q, so no unread row is overwritten. Until the first drop both are the
        // same row, which memmove allows.
        std::memmove(m->quads[kept], m->quads[q], sizeof(int32_t[4]));
        std::memmove(m->quad_tris[kept], m->quad_tris[q], sizeof(int32_t[2]));
        ++kept;
    }
    if (m->quads)
        hvec_set_size(m->quads, uint64_t(kept));
}

void drop_ngons(tri_mesh* m, const lib_array<uint8_t>& gone, lib_array<int32_t>& ngon_map)
{
    const uint64_t ng = shvec_size(m->ngons);
    int32_t kept = 0;
    for (uint64_t g = 0; g < ng; ++g)
    {
        // An n-gon of 5 corners has 3 triangles; fewer than 2 corners would give a negative count,
        // hence the clamp.
        const int64_t nt = std::max<int64_t>(int64_t(shvec_size(m->ngons[g])) - 2, 0);
        int32_t* tris = m->ngon_tris ? m->ngon_tris[g] : nullptr;
        bool drop = false;
        for (int64_t i = 0; tris && i < nt; ++i)
            drop = drop || (tris[i] >= 0 && gone[size_t(tris[i])]);
        ngon_map[g] = drop ? -1 : kept;
        if (drop)
        {
            // drop is set only when tris is there, so no null test is needed here.
            for (int64_t i = 0; i < nt; ++i)
                if (tris[i] >= 0 && !gone[size_t(tris[i])])
                    m->face_flags[tris[i]] = FACE_LIVE;
            shvec_free(m->ngons[g]);
            lib_free(tris);
            continue;
        }
        // Each n-gon owns its two lists, so a kept one only moves its pointers. The stale pointers
        // left behind lie past the size set below.
        m->ngons[kept] = m->ngons[g];
        if (m->ngon_tris)
            m->ngon_tris[kept] = tris;
        ++kept;
    }
    if (m->ngons)
        shvec_set_size(m->ngons, uint64_t(kept));
}

// Keeps the {triangle, index} records whose triangle stays and whose owner
// stays, renumbered; order is kept because the face map is increasing.
void renumber_records(int32_t (*records)[2], uint64_t n, const lib_array<int32_t>& face_map,
                      const lib_array<int32_t>& owner_map, uint64_t* kept)
{
    uint64_t k = 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        // Both values are read before the write below, and k never passes i, so the records can be
        // packed in place.
        const int32_t t = through(face_map, records[i][0]), o = through(owner_map, records[i][1]);
        if (t < 0 || o < 0)
            continue;
        records[k][0] = t;
        records[k++][1] = o;
    }
    *kept = k;
}

} // namespace

int32_t tri_mesh_delete_faces(tri_mesh* mesh, const int32_t* faces, int32_t count, int32_t* face_map)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES, "tri_mesh_delete_faces") || count < 0 ||
        (count > 0 && !faces))
        return -1;
    const int32_t nf = mesh->numf;
    // drop_quads reads quad_tris without testing it, so the table must exist before any quad is
    // looked at.
    if (hvec_size(mesh->quads) > 0 && !mesh->quad_tris)
    {
        tri_mesh_build_quad_tris(mesh);
        if (!mesh->quad_tris)
            return -1;
    }
    // Every allocation comes first, so that running out of memory leaves the mesh as it was.
    lib_array<uint8_t> gone;
    lib_array<int32_t> map, quad_map, ngon_map;
    if (!gone.resize(size_t(nf), 0) || !map.resize(size_t(nf), -1) ||
        !quad_map.resize(hvec_size(mesh->quads), -1) || !ngon_map.resize(shvec_size(mesh->ngons), -1))
        return -1;
    // Setting a byte makes repeated entries harmless and the order of the list irrelevant.
    for (int32_t i = 0; i < count; ++i)
        if (faces[i] >= 0 && faces[i] < nf)
            gone[size_t(faces[i])] = 1;
    // Triangles flagged earlier count as marked too, so their quads and n-gons go with them, even
    // for count 0.
    for (int32_t t = 0; t < nf; ++t)
        gone[size_t(t)] = gone[size_t(t)] || mesh->face_flags[t] == FACE_DELETED;

    drop_quads(mesh, gone, quad_map);
    drop_ngons(mesh, gone, ngon_map);

    // Compact the triangles and everything stored per triangle.
    const bool face_colours = mesh->colors && mesh->face_colors;
    int32_t kept = 0;
    for (int32_t t = 0; t < nf; ++t)
    {
        if (gone[size_t(t)])
            continue;
        // With 5 triangles and 1 and 3 marked, map becomes 0, -1, 1, -1, 2 and numf 3; marked ones
        // keep the -1 the map was filled with.
        map[size_t(t)] = kept;
        std::memmove(mesh->faces[kept], mesh->faces[t], sizeof(int32_t[3]));
        mesh->face_flags[kept] = mesh->face_flags[t];
        if (mesh->face_edges)
            std::memmove(mesh->face_edges[kept], mesh->face_edges[t], sizeof(int32_t[3]));
        if (face_colours)
            mesh->colors[kept] = mesh->colors[t];
        ++kept;
    }
    mesh->numf = kept;
    if (face_map)
        std::copy(map.begin(), map.end(), face_map);

    for (int32_t v = 0; mesh->vert_faces && v < mesh->numv; ++v)
    {
        int32_t* list = mesh->vert_faces[v];
        const uint64_t n = shvec_size(list);
        uint64_t k = 0;
        for (uint64_t i = 0; i < n; ++i)
            if (through(map, list[i]) >= 0)
                list[k++] = through(map, list[i]);
        if (!list)
            continue;
        shvec_set_size(list, k);
        // Only a vertex that loses its last triangle here is flagged; one whose list was already
        // empty keeps its flag.
        if (n > 0 && k == 0 && mesh->vert_flags)
            mesh->vert_flags[v] = VERT_UNUSED;
    }
    for (int32_t e = 0; mesh->edge_faces && e < mesh->nume; ++e)
    {
        int32_t* two = mesh->edge_faces[e];
        two[0] = through(map, two[0]);
        two[1] = through(map, two[1]);
        // Keeps a remaining face in the first slot: {4, 7} with 4 deleted becomes {new 7, -1}. An
        // edge that loses both faces stays in the table as {-1, -1}.
        if (two[0] < 0)
            std::swap(two[0], two[1]);
    }
    // quads now holds just the kept ones, none of which lost a triangle, so their valid entries
    // all map to a new index.
    for (uint64_t q = 0; q < hvec_size(mesh->quads); ++q)
        for (int k = 0; k < 2; ++k)
            mesh->quad_tris[q][k] = through(map, mesh->quad_tris[q][k]);
    for (uint64_t g = 0; mesh->ngon_tris && g < shvec_size(mesh->ngons); ++g)
        for (int64_t i = 0; mesh->ngon_tris[g] && i < int64_t(shvec_size(mesh->ngons[g])) - 2; ++i)
            mesh->ngon_tris[g][i] = through(map, mesh->ngon_tris[g][i]);
    if (mesh->face_quads)
    {
        uint64_t n = 0;
        // quad_map still has the old quad count, which the shrunken quads no longer give. Of 3
        // quads with one dropped, 6 rows remain: up to 4 filled, the rest -1.
        renumber_records(mesh->face_quads, 2 * quad_map.size(), map, quad_map, &n);
        // Two records per quad: the table keeps its size with the -1 records last.
        for (uint64_t i = n; i < 2 * quad_map.size(); ++i)
            mesh->face_quads[i][0] = mesh->face_quads[i][1] = -1;
    }
    if (mesh->ngon_faces)
    {
        uint64_t n = 0;
        // Unlike face_quads, this table has its own size and is cut to the records kept.
        renumber_records(mesh->ngon_faces, shvec_size(mesh->ngon_faces), map, ngon_map, &n);
        shvec_set_size(mesh->ngon_faces, n);
    }
    mesh->flags |= faces_removed_flags;
    return 0;
}
