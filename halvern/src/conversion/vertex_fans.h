// Fan order of the faces and neighbours around each vertex.
#pragma once

#include "halvern.h"

#include <cstdint>

// Puts every vertex's vert_faces list in walking order (each face shares
// with the next the side from v to the corner preceding v in it; a boundary
// vertex's list runs from one boundary edge to the other) and rewrites its
// vert_verts list in the same order, keeping its length.  When the
// neighbour lists were current on entry they are first rebuilt from the
// faces (diagonals included) and pruned back to edge neighbours at the end.
// Faces of a second fan at a non-manifold vertex follow the first fan in
// their old order.  0, or -1 for a bad mesh or when memory runs out (lists
// already ordered stay ordered).
int32_t tri_mesh_order_vertex_fans(tri_mesh* mesh);
