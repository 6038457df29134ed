// The canonical face order of a mesh after the corners of a few faces were
// renamed to new vertices: faces and quads that kept their corners keep
// their order, so only the renamed ones are sorted and merged in.
#pragma once

#include "halvern.h"

#include <cstdint>

// tri_mesh_sort_faces for a mesh (passing tri_mesh_check with
// CHECK_TRIANGLES) whose faces and quads were in canonical order before
// some of their corners were renamed to vertices from old_numv on: the
// same order, face map (face_map[old] = new, every entry written) and quad
// order.  Its face_edges rows, where it has them, move with their faces
// and turn as they turn; its quad_tris move with their quads and are
// renumbered through the map (stale ones stay stale, as they are only
// hints for the edge build, which checks them).  Where the faces or quads
// without such a corner are not in that order, a corner is out of range,
// or the mesh has n-gons or per-face surface data, tri_mesh_sort_faces
// itself runs.  0, or -1 when memory runs out.  *merged (optional) is set
// where the renamed faces were merged in, not sorted in full: every corner
// of every face, deleted ones too, was then found to name a vertex of the
// mesh.
int tri_mesh_sort_renamed_faces(tri_mesh* mesh, int32_t old_numv, int32_t* face_map, bool* merged = nullptr);
