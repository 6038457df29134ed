// Canonical face order of a mesh just written from its quads, read off the
// way it was written instead of sorted: its quads already ascend, so only
// the few faces that start at the same vertex need ordering among
// themselves.
#pragma once

#include "halvern.h"

#include <cstdint>

// For a mesh whose quads start at their smallest corner and ascend, whose
// faces 2q and 2q + 1 are quad q's triangles (c0, c1, c2) and (c0, c2, c3),
// and whose other faces are loose triangles: leaves faces, face flags and
// face_map (old -> new) as tri_mesh_sort_faces would, quad_tris as the
// edge build would find them and face_quads as tri_mesh_tri_to_quad would
// then give.  1 when done; 0, with the mesh unchanged (face_map may be
// partly written), for a mesh not of that form, with n-gons or per-face
// surface data, with a quad repeating a corner or two faces alike (the
// sort orders those by their old index and the triangle search may find
// either); -1 when memory runs out (the mesh unchanged).
int32_t tri_mesh_order_quad_faces(tri_mesh* mesh, int32_t* face_map);
