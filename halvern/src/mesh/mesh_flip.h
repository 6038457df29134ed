// Reversing the orientation of meshes: faces, quads and n-gons run the other
// way round, normals point the other way, and an attached surface is
// re-parametrised so that its normal turns with them.
#pragma once

#include "halvern.h"

#include <cstdint>

// Flips one mesh: its surface record with the vertex (u, v) and the edge
// curves on it (sfcdata_flip_orientation), negated normals, reversed faces,
// quads and n-gons (per-face colours and corner (u, v) follow their faces),
// then the faces re-sorted and the vertex-face lists, edge table and quad
// tables that were present rebuilt.  0, or -1 for a bad mesh, a grid, or
// when memory runs out (the mesh may then be partly flipped only when a
// rebuild failed).
int32_t tri_mesh_flip(tri_mesh* mesh);
// tri_mesh_flip on every mesh of an hvec (null entries and vectors are
// skipped); -1 when one of them failed, else 0.
int32_t tri_meshv_flip(tri_mesh** meshes);
