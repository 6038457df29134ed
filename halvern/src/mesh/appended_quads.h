// The tables of a mesh after quads are appended, patched instead of
// rebuilt: a few hundred quads added to a large mesh change only the
// entries round them, while a rebuild sorts and walks everything again.
#pragma once

#include "halvern.h"

#include <array>
#include <cstdint>

// Appends count quads to the mesh, each with its triangles (q0, q1, q2)
// and (q0, q2, q3), numbered as faces numf + 2 i and numf + 2 i + 1 after
// the old ones; the vertices from old_nv on are new (numv counts them, no
// old face names them).  The old faces and quads are in canonical order,
// and the edge table, face_edges and quad_tris are those the edge build of
// option 1 left for them: the patch keeps their entries (the tests compare
// its tables with a rebuild's).  Leaves the mesh as appending the quads
// and their triangles, then tri_mesh_sort_faces, the vertex-face build,
// the edge build of option 1, the prune and their face flags would:
// face_map[f] = the new index of face f (numbered as above); face_quads as
// tri_mesh_tri_to_quad_sound builds it where every face lies in exactly one
// quad, else released.  The faces, quads and face flags are written once,
// merged into blocks of their final size, instead of being appended and
// then moved up.
// 1 when done; 0, with nothing changed (the quads not appended), for a
// mesh the patch does not cover (n-gons, curved edges, per-face surface
// data, deleted or repeated faces, tables out of order, an appended quad
// that names a vertex twice or whose diagonal is a side, a vertex near the
// neighbour limit, an old quad without its triangles or with its diagonal
// in the table), which the caller then appends and rebuilds; -1 when
// memory runs out.
// With built_tables the caller vouches that the old faces, quads and every
// table are exactly those the sort and the builds left (no two faces
// alike, no side on a quad's diagonal, neighbour lists in the build's
// order): the walk that checks the old tables is left out and the
// neighbour lists are carried over instead of built again.
int32_t tri_mesh_patch_appended_quads(tri_mesh* mesh, const std::array<int32_t, 4>* quads, uint64_t count,
                                      int32_t old_nv, int32_t* face_map, bool built_tables = false);
