// The tables of a mesh after some of its quads are replaced, patched
// instead of rebuilt: a few hundred quads replaced in a large mesh change
// only the entries round them, while a rebuild sorts and walks everything
// again.
#pragma once

#include "halvern.h"

#include <cstddef>
#include <cstdint>

// The mesh's faces after the replacement, as they would be written: quad q
// as its triangles (c0, c1, c2) and (c0, c2, c3), written faces 2q and
// 2q + 1, then the loose triangles.
struct quad_replacement
{
    // The quads after, each starting at its smallest corner, ascending.
    const int32_t (*quads)[4];
    // Per quad after, the quad before that it repeats, or -1.  A quad
    // repeated whose triangles are split the other way is taken as new.
    const int32_t* kept;
    uint64_t nq;
    const int32_t (*tris)[3];
    int32_t nt;
    // The vertices from old_numv on are new; mesh->numv counts them.
    int32_t old_numv;
    // Vertices whose face and neighbour lists may be out of the builds'
    // order (a fan walk reordered them): their lists are made afresh.
    const int32_t* reordered;
    size_t nreordered;
};

// For a mesh of quads alone (no loose triangle) whose faces, quads and
// tables are exactly those the sort and the pruned builds left (no two
// faces alike, no side on a quad's diagonal, vertex lists in the builds'
// order but at the reordered vertices), as the caller vouches.  Replaces
// faces, flags, quads and every table by those the written faces give once
// tri_mesh_order_quad_faces and tri_mesh_carry_quad_tables have run on
// them: face_map[written] = its index after.  1 when done; 0, with nothing
// changed, where that carry would not serve (n-gons, curved edges, an edge
// hash, per-face surface data, a face repeating a corner or two alike, a
// side on a quad's diagonal, a vertex no face names or near the neighbour
// limit); -1 when memory runs out (nothing changed).
int32_t tri_mesh_patch_replaced_quads(tri_mesh* mesh, const quad_replacement& r, int32_t* face_map);
