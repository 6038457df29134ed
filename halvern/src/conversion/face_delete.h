// Removing triangles with the quads and n-gons they belong to.
#pragma once

#include "halvern.h"

#include <cstdint>

// Deletes the listed triangles (ascending, count entries; indices outside
// the mesh are ignored) and every quad and n-gon that loses a triangle,
// including those whose triangles were already flagged deleted; the other
// triangles of such a quad or n-gon become plain triangles.  Compacts the
// triangles (order kept) and renumbers every table that names them: vertex
// face lists, quad and n-gon triangles, the face-to-quad and face-to-n-gon
// tables, the edges' faces and per-face colours.  Count 0 only compacts away
// triangles already flagged deleted.  face_map (optional, the old numf
// entries): old index -> new, -1 for a deleted triangle.  Vertices left
// without triangles get vertex flag 1.  0, or -1 for a refused mesh or when
// memory runs out (the mesh is then unchanged).
int32_t tri_mesh_delete_faces(tri_mesh* mesh, const int32_t* faces, int32_t count, int32_t* face_map);
