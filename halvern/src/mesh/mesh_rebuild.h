// The normalising rebuild of a mesh: coincident vertices merged, degenerate,
// duplicate and deleted faces and unused vertices dropped, faces, quads and
// n-gons in canonical order, derived tables reset.
#pragma once

#include "halvern.h"

#include <cstdint>

// Merge options.
enum : int32_t
{
    MERGE_NONE = -1, // keep every vertex; only the renumbering runs
    MERGE_EXACT = 0, // merge equal (or, with a tolerance, close) points
    MERGE_SNAP = 1,  // first snap coordinates closer than 1.1 x tolerance, then merge
};

// Returns the number of faces that have their reversed twin; with
// remove_twins set both faces of every such pair are removed.  -1 for a
// mesh that cannot be walked (bad counts or indices, a grid, positions
// that are not finite when merging) or when memory runs out.
int32_t tri_mesh_rebuild_derived(tri_mesh* mesh, int32_t normals, int32_t merge_option, int32_t remove_twins,
                                 double tolerance);
// Merges coincident vertices (within tolerance on every axis when it is
// positive, chains of close points included); vertices flagged 2 and
// vertices with different texture coordinates stay apart.  New vertex 0 has
// the largest (x, y, z).  0, or -1 for a bad mesh or tolerance or when
// memory runs out (only snapped positions may then have changed).
int32_t tri_mesh_merge_vertices(tri_mesh* mesh, int32_t merge_option, double tolerance);
// Drops vertices no face names; the number removed, or -1 when memory runs out.
int32_t tri_mesh_remove_unused_vertices(tri_mesh* mesh);
