// The tables of a mesh after some of its quads are replaced, patched
// instead of rebuilt: a few hundred quads replaced in a large mesh change
// only the entries round them, while a rebuild sorts and walks everything
// again.
#pragma once

#include "halvern.h"

#include <cstddef>
#include <cstdint>

// What replaces what.  The faces after are the quads that stay and the new
// ones, each as its triangles (c0, c1, c2) and (c0, c2, c3), and the loose
// triangles.
struct quad_replacement
{
    // Per old quad, whether it is gone; the others stay as they are.
    const uint8_t* replaced;
    // The new quads, each starting at its smallest corner, ascending.
    const int32_t (*quads)[4];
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
// faces, flags, quads and every table by those that writing the faces
// after, tri_mesh_sort_faces and tri_mesh_carry_quad_tables would leave.
// *sources (optional) receives an shvec with, per face after, the old quad
// it lies in when that quad stays, else old nq + its index among the new
// faces as written: new quad i's triangles are 2i and 2i + 1, loose
// triangle t is 2 nq + t.  1 when done; 0, with nothing changed, where that
// carry would not serve or the quads are out of order (n-gons, curved edges, an edge hash, per-face
// surface data, a face repeating a corner or two alike, a side on a quad's
// diagonal, a vertex no face names or near the neighbour limit); -1 when
// memory runs out (nothing changed).
int32_t tri_mesh_patch_replaced_quads(tri_mesh* mesh, const quad_replacement& r, int32_t** sources);
