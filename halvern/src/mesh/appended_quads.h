// The tables of a mesh after quads are appended, patched instead of
// rebuilt: a few hundred quads added to a large mesh change only the
// entries round them, while a rebuild sorts and walks everything again.
#pragma once

#include "halvern.h"

#include <cstdint>

// Quads old_nq .. of mesh->quads were appended, each with its triangles
// (q0, q1, q2) and (q0, q2, q3) as faces old_nf + 2 i and old_nf + 2 i + 1,
// and the vertices from old_nv on are new (no old face names them).  The
// old faces and quads are in canonical order, and the edge table,
// face_edges and quad_tris are those the edge build of option 1 left for
// them: the patch keeps their entries (the tests compare its tables with a
// rebuild's).  Leaves the mesh as
// tri_mesh_sort_faces, the vertex-face build, the edge build of option 1,
// the prune and their face flags would: face_map[f] = the new index of face
// f (as appended); face_quads as tri_mesh_tri_to_quad_sound builds it
// where every face lies in exactly one quad, else released.
// 1 when done; 0, with nothing changed, for a mesh the patch does not
// cover (n-gons, curved edges, per-face surface data, deleted or repeated
// faces, tables out of order, an appended quad that names a vertex twice
// or whose diagonal is a side, a vertex near the neighbour limit, an old
// quad without its triangles or with its diagonal in the table), which the
// rebuild then takes; -1 when memory runs out.
// With built_tables the caller vouches that the old faces, quads and every
// table are exactly those the sort and the builds left (no two faces
// alike, no side on a quad's diagonal, neighbour lists in the build's
// order): the walk that checks the old tables is left out and the
// neighbour lists are carried over instead of built again.
int32_t tri_mesh_patch_appended_quads(tri_mesh* mesh, int32_t old_nf, uint64_t old_nq, int32_t old_nv,
                                      int32_t* face_map, bool built_tables = false);
