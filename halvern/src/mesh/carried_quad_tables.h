// The vertex and edge tables of a mesh just written from its quads (a few
// replaced, most kept), its kept sides naming their edges of an earlier
// table: the old edges still named keep their order and only the new sides
// are looked up, sorted and merged in, where a build sorts every side again.
#pragma once

#include "halvern.h"

#include <cstdint>

// What the tables are carried from: an earlier edge table of the mesh
// (keys lo < hi, ascending) and hints into it.
struct carried_quad_source
{
    const int32_t (*edges)[2];
    int32_t nume;
    // Per face 2q and 2q + 1 before the order (quad q's triangles) and side,
    // an edge of the table that may join the side's ends, or -1 where none
    // is known; the diagonal sides are not read, nor are the loose
    // triangles'.
    const int32_t (*hints)[3];
};

// For a mesh that tri_mesh_order_quad_faces has just ordered (face_map old
// -> new, quad_tris set).  Every hint is checked against its side, and a
// side without a good hint is looked up in the earlier table.  Leaves the
// mesh as tri_mesh_build_vertex_faces and tri_mesh_build_edge_tables_pruned
// would: 1.  0 where they might not (a vertex no face names, one near the
// neighbour limit, a side joining a vertex to itself, a side on some quad's
// diagonal, curved edges, an edge hash, n-gons); the mesh is then left
// without vertex and edge tables for the full builds.  -1 when memory runs
// out.
int32_t tri_mesh_carry_quad_tables(tri_mesh* mesh, const carried_quad_source& source, const int32_t* face_map);
