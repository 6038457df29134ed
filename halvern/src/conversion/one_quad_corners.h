// Boundary corners that belong to a single quad.
#pragma once

#include "halvern.h"

#include <cstdint>

// For every boundary vertex with exactly two neighbours that is in neither
// ascending skip list (shvecs, or null) and whose quad has exactly two other
// corners on the boundary, gives up that quad: its two triangles stay as
// plain triangles split along the diagonal through the vertex.  Then faces
// are sorted (face_map, optional, numf entries: old index -> new) and the
// vertex lists, edge table and face-to-quad table rebuilt.  The number of
// quads given up (0: nothing changed, the face map is the identity), or -1.
int32_t split_one_quad_corners(tri_mesh* mesh, const int32_t* skip1, const int32_t* skip2, int32_t* face_map);

// Rebuilds every one-quad corner not in the ascending skip list (an shvec,
// or null) whose opposite corner has four quads, and
// none of whose side neighbours has a one-quad corner of its own, together
// with those two neighbours into two quads meeting along the corner's
// diagonal.  The mesh becomes all quads (faces outside quads go); face_map
// (optional, numf entries) receives per old face its new index or -1.
// Creased edges are found again by their end positions.  0, 1 when some
// crease was lost, -1 on failure (the mesh may then be partly rebuilt).
int32_t merge_one_quad_corners(tri_mesh* mesh, const int32_t* skip, int32_t* face_map);
