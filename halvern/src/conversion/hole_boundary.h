// The boundary loop of a hole, walked from one of its edges.
#pragma once

#include "halvern.h"

#include <cstdint>

// The vertices of the boundary loop through boundary edge e, as an shvec,
// running the way of the triangle on its first edge.  Where several holes
// touch at a vertex the walk leaves it by the boundary edge with the smallest
// angle across the hole.  Null for an edge that is not a boundary edge, a
// walk that cannot go on or does not close within numv vertices (with a
// message), or no memory.
int32_t* tri_mesh_hole_vertex_bdry(const tri_mesh* mesh, int32_t e);
