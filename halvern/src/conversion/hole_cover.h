// Closing the holes of a quad mesh with one ring of quads, so that every
// old vertex gets a full ring of quads: the ring's outer vertices are the
// interior neighbours reflected through the boundary vertices.
#pragma once

#include "halvern.h"

#include <cstdint>

// Most holes a mesh may have.
constexpr int32_t max_mesh_holes = 10000;

// Grows one ring of quads out of every boundary loop of an all-quad mesh
// (with its edge table, vertex lists and quad tables); the new vertices
// follow the old ones, hole by hole.  Faces and quads are then in canonical
// order and the tables as a rebuild leaves them, patched round the rings
// where the mesh allows (not the normals: the new vertices' are 0); creased
// edges keep their vertex pairs.
// *face_map (optional) receives an shvec with, per triangle of the result,
// its index before the call or -1 for a new one.  The number of triangles
// added (0 for a closed mesh, which is left as it was), or -1 on failure.
int32_t tri_mesh_hole_boundaries(tri_mesh* mesh, int32_t** face_map);
// The same for a mesh the caller has made or checked itself (tri_mesh_check
// with CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES)
// and kept sound since: the walk over the whole mesh is left out.  With
// built_tables the caller also vouches that faces and quads are in
// canonical order, no two faces alike, no side on a quad's diagonal and
// every table exactly what the builds leave (as the crease layers leave
// them when they carry them), which spares checking and rebuilding them.
// *adjacency (optional) receives, where the rings were patched in, the
// result's quad_adjacency table (lib_free), side-exact (see
// quad_adjacency), read off the patched tables; else null, and the caller
// builds its own.  *valences (optional, only along with adjacency)
// receives the result's quad_valences (lib_free) with that table, else null.
int32_t tri_mesh_hole_boundaries_of_checked_mesh(tri_mesh* mesh, int32_t** face_map, bool built_tables = false,
                                                 int32_t (**adjacency)[4] = nullptr,
                                                 int32_t** valences = nullptr);
