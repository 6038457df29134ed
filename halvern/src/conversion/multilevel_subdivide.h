// Cutting a crease sector into submeshes that convert without
// extraordinary-vertex patches: the part round irregular vertices and
// non-quad faces is cut out with a ring of neighbours, subdivided once and
// examined again; the rest becomes a submesh of its own.
#pragma once

#include "halvern.h"

#include <cstdint>

// Levels of subdivision before the part still irregular is handed on as it
// is (its irregular vertices then get extraordinary-vertex patches).
constexpr int32_t multilevel_max_depth = 8;

// Per vertex 1 when it is irregular: not in the ascending seam list (shvec,
// or null) and with other than 4 edge neighbours (3 on the boundary).  An
// shvec of bytes; null when memory runs out.
uint8_t* irregular_vertex_flags(const tri_mesh* mesh, const int32_t* seams);

// Per triangle 1 when it lies in the irregular region: round every triangle
// outside a quad, every n-gon, and every face with two irregular corners.
// An shvec of bytes; null when memory runs out.
uint8_t* irregular_region_faces(const tri_mesh* mesh, const uint8_t* vertex_flags);

// Splits pinched vertices (when split is set) and closes the holes of the
// mesh; *face_data (optional shvec, one int per triangle) follows the
// triangles, -1 for new ones; the vertices added are merged into the
// ascending *vertices (shvec, may be null).  *holes receives the new
// triangles (null when none).  0, or -1 on failure.
int32_t split_and_cover_holes(tri_mesh* mesh, bool split, int32_t** face_data, int32_t** vertices, int32_t** holes);

// The submeshes of a sector (an hvec of new meshes, null on failure) with,
// per submesh, its seam list, its face data (when face_data is given) and
// its hole list (null when none), as shvecs of shvecs in *seam_lists,
// *face_data_lists and *hole_lists (freed with shvecv_free).  The mesh needs its edge table, vertex lists and quad tables;
// its one-quad corners outside the corner and seam lists are given up in
// place.  corners, seams: ascending shvecs or null; level: 0 at the top.
// A subdivided part is handed on as it is once a step of a part that is
// all quads leaves its irregular region no smaller, or at the last level.
tri_mesh** multilevel_subdivide(tri_mesh* mesh, const int32_t* corners, int32_t level, const int32_t* seams,
                                int32_t*** seam_lists, const int32_t* face_data, int32_t*** face_data_lists,
                                int32_t*** hole_lists);
