// The boundary loop of a hole, walked from one of its edges.
#pragma once

#include "halvern.h"
#include "runtime/lib_array.h"

#include <cstdint>

// The vertices of the boundary loop through boundary edge e, as an shvec,
// running the way of the triangle on its first edge.  Where several holes
// touch at a vertex the walk leaves it by the boundary edge with the smallest
// angle across the hole.  Null for an edge that is not a boundary edge, a
// walk that cannot go on or does not close within numv vertices (with a
// message), or no memory.  *edges (optional) then receives, per loop vertex
// i, the edge from it to vertex i + 1 (the last to the first), as
// tri_mesh_find_edge gives it.
int32_t* tri_mesh_hole_vertex_bdry(const tri_mesh* mesh, int32_t e, lib_array<int32_t>* edges = nullptr);
