// Cutting a creased mesh open along its hard creases.
#pragma once

#include "halvern.h"

#include <cstdint>

// A working copy of the mesh (which needs its edge table, and has passed
// tri_mesh_check with CHECK_TRIANGLES | CHECK_EDGES) cut open along its
// hard creases: every vertex on hard crease lines gets one vertex per wedge
// of faces between them (a boundary vertex also counts its two boundary
// edges as cuts; a crease that ends inside the mesh leaves its end whole).
// The hard crease records are gone, the semi-sharp ones are found again on
// the new edges by their end positions (dropped when none is found).  Faces
// are in canonical order with vertex lists and edge table rebuilt; a new
// vertex has the normal of the one it was cut from (no sector step reads
// normals before making its own).  A mesh without hard creases comes back
// as it was, its face lists (vert_faces) made afresh all the same.
// A vertex whose creases or boundary edges do not match is reported and
// left whole.  Without vertex_lists, for a caller that reads none (the
// split into sectors), a mesh that was cut has no vert_faces and, unless
// the full edge build had to run, no vert_verts and no edge_faces.  *tables_read (optional)
// is set where the cut mesh's edge tables were carried through the cut
// and passed every check (tri_mesh_build_carried_edges_pruned's *carried).
// Without normals the cut mesh has none (null), for a caller that makes
// the ones it reads.  Null when memory runs out.
tri_mesh* cut_along_hard_creases(const tri_mesh* mesh, bool vertex_lists = true, bool* tables_read = nullptr,
                                 bool normals = true);
