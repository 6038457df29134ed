// The neighbourhood of a boundary vertex completed by its point reflection
// across the boundary, so that the vertex becomes interior.
#pragma once

#include "halvern.h"

#include <cstdint>

// For a boundary vertex v with a fan of k >= 2 quads, each with its second
// ring of quads: a new quad mesh of 12k + 1 vertices and 8k quads in a fixed
// numbering: the outer ring (4k - 3 points), the inner ring (2k + 1), the
// five points of the boundary line (v is vertex 6k), then the reflections of
// the inner and the outer ring.  The real quads around v are quads 3k - 1
// .. 4k - 2.  The result carries its triangles, quads, edge table,
// vertex-face lists and face_quads; the caller frees it with
// tri_mesh_destroy.  Null with a message when a quad the walk needs is
// missing or k is 1; null when the quads at v cannot be listed or memory
// runs out.
tri_mesh* reflect_control_points_at_boundary(const tri_mesh* mesh, int32_t v);
