// Fan order of the faces and neighbours around each vertex.
#pragma once

#include "halvern.h"
#include "runtime/lib_array.h"

#include <cstddef>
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

// The same order at the given vertices only, for a caller that walks the
// fans of a few: their neighbour lists come out as the whole-mesh call
// leaves them on current lists (edge neighbours in fan order), every other
// list as it was, stale or not, and the stale flag as it was.  For a mesh
// that passed the whole-mesh call's check (triangles, face lists, edges).
// edges (optional) receives, list after list in the order of vertices, the
// edge tri_mesh_find_edge gives for each neighbour kept, so that a caller
// walking those edges next need not look them up again.
// 0, or -1 for a vertex outside the mesh or when memory runs out (the lists
// are then marked stale).
int32_t order_vertex_fans_at(tri_mesh* mesh, const int32_t* vertices, size_t count,
                             lib_array<int32_t>* edges = nullptr);
