// Soundness of a mesh record before the library walks it.  Meshes come from
// files and from hosts, so every entry point that follows indices checks
// them first and returns its failure value instead of reading out of bounds.
#pragma once

#include "halvern.h"

#include <cstddef>
#include <cstdint>

// What a caller needs beyond the basic checks.
enum tri_mesh_check_option : uint32_t
{
    CHECK_TRIANGLES = 0x1,      // a triangle mesh (kind 0 to 3), not a grid
    CHECK_FINITE = 0x2,         // every vertex position finite
    CHECK_ALL_FACES_LIVE = 0x4, // deleted faces also name vertices of the mesh
    // The derived tables a caller reads without rebuilding them:
    CHECK_QUAD_TABLES = 0x8, // quad_tris and face_quads
    CHECK_VERT_FACES = 0x10, // vert_faces
    CHECK_EDGES = 0x20,      // edges, edge_faces, face_edges, vert_verts and creases
};

// True when the record can be walked safely: counts not negative; a known
// kind (0 to 7); vertex, face and flag arrays present for positive counts;
// every live face naming vertices of the mesh (deleted ones may hold -1);
// quads and n-gon lists naming vertices or -1; quad and n-gon triangles
// naming faces or -1; and the derived tables the options name, when
// present, of the right size and naming vertices, faces and edges of the
// mesh.  Derived tables go stale when faces or vertices change, so only
// their readers ask for them.  Otherwise prints
// "<caller>(): invalid mesh: ..." and returns false.
bool tri_mesh_check(const tri_mesh* mesh, uint32_t options, const char* caller);
// tri_mesh_check(mesh, CHECK_VERT_FACES, caller) for a mesh that has passed
// it without that option and a caller that reads only the face lists of
// the count vertices listed (each a vertex of the mesh): the table's size
// and those lists are walked.
bool tri_mesh_check_vertex_faces(const tri_mesh* mesh, const int32_t* vertices, size_t count,
                                 const char* caller);
