// The grid of a set of quads of a mesh, read off the mesh itself: the
// quads walked row by row from a corner quad (or, for a band or a torus,
// from a quad on the boundary or any quad), each row to the right and the
// rows downwards in the turning order of the quads.
#pragma once

#include "halvern.h"

#include <cstdint>

// Per quad, the quad across each of its four sides (side s from corner s to
// corner s + 1), -1 where there is none; a plain array from the allocator
// hooks, null when memory runs out.  The mesh needs its edge table and
// face_quads.  *sides_exact (optional) is set when the table is side-exact:
// for any two different quads q and r, entry s of q's row is r exactly
// where side s of q is also a side of r (either way round), and no row
// names its own quad.  The side two quads share is then the side of the
// one whose entry names the other.  keys_checked: the caller has found the
// edge keys ascending strictly with lo < hi, which is then not checked again.
int32_t (*quad_adjacency(const tri_mesh* mesh, bool* sides_exact = nullptr, bool keys_checked = false))[4];

// set: n ascending quad indices, connected across sides.  Returns a new
// rows x cols grid of quad indices (from the allocator hooks) with its
// closure (0 open, 1 the rows close on themselves, 2 the columns too);
// null when the quads do not form such a grid (*failed false) or when
// memory runs out (*failed true).
// adjacency: the mesh's quad_adjacency.
int32_t* quad_set_grid(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* set, int32_t n,
                       int32_t* rows, int32_t* cols, int32_t* closure, bool* failed);
