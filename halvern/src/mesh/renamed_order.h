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
// renumbering (optional): face_edges rows to carry into the sorted mesh
// instead of its own, read where they lie, one per face before the sort,
// each entry e becoming map[e] (map[last] from last on and for a negative
// e): the mesh's face_edges are then those rows renumbered, moved and
// turned with their faces, in a block of its own.
struct row_renumbering
{
    const int32_t (*rows)[3];
    const int32_t* map;
    uint32_t last;

    int32_t operator()(int32_t e) const { return map[uint32_t(e) > last ? last : uint32_t(e)]; }
};
// old_quad_tris (optional), for a mesh without quad_tris of its own: its
// quads' triangles, read where they lie; the moved ones go to a block of
// the mesh's own (the full sort finds them afresh).
int tri_mesh_sort_renamed_faces(tri_mesh* mesh, int32_t old_numv, int32_t* face_map, bool* merged = nullptr,
                                const row_renumbering* renumbering = nullptr,
                                const int32_t (*old_quad_tris)[2] = nullptr);
