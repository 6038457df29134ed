// Growth of face regions ring by ring through shared vertices, and the
// split of a mesh into its connected parts.
#pragma once

#include "halvern.h"

#include <cstdint>

struct face_growth_params
{
    int32_t min_rings;    // the size limit ends the growth only after this many rings
    const int32_t* stop;  // per face, non-zero: never entered; or null
    const double* box;    // x min, x max, y min, y max, z min, z max; or null
    const double* matrix; // nine values applied to corners before the box test; or null
    int32_t target;       // the growth stops when it reaches this face; -1 for none
};

// Grows *region (an shvec of ascending faces, replaced as it grows and owned
// by the caller) from the seeds (ascending, or null) over vert_faces.
// Returns the target face when reached, a face next to the region when a
// positive size limit stopped the growth, or -1 (exhausted, or out of memory).
int32_t grow_face_regions(const tri_mesh* mesh, const int32_t* seeds, int32_t** region, int32_t size_limit,
                          const face_growth_params* params);
// The same for a caller that has checked the mesh (triangles and
// vert_faces) itself: the walk round one vertex of a large mesh then costs
// its neighbourhood, not a pass over the whole mesh.
int32_t grow_face_regions_in_checked_mesh(const tri_mesh* mesh, const int32_t* seeds, int32_t** region,
                                          int32_t size_limit, const face_growth_params* params);
// The faces of each connected part (limit numf - 1), or patches of about
// limit faces; an shvec of face-list shvecs, null when memory runs out.
int32_t** tri_mesh_face_components(const tri_mesh* mesh, int32_t limit);
// The same for a caller that has checked the mesh (triangles and
// vert_faces) itself and kept it sound since; with lists_current its
// vert_faces are as tri_mesh_build_vertex_faces leaves them, not compared
// with the faces again.
int32_t** tri_mesh_face_components_of_checked_mesh(const tri_mesh* mesh, int32_t limit, bool lists_current = false);
// The connected parts as separate meshes, the part holding face 0 first; an
// hvec of meshes (count 0 when no part list could be made), null when its
// own vector cannot be allocated.  The options serve a caller that knows
// more of the mesh or wants more of the parts.
enum split_option : uint32_t
{
    SPLIT_FACE_LISTS_CURRENT = 0x1, // the mesh's vert_faces are current: not rebuilt
    SPLIT_PRUNED_NEIGHBOURS = 0x2,  // the parts' neighbour lists come pruned (tri_mesh_build_edges_pruned)
    // The mesh is the caller's own, sound (tri_mesh_check with CHECK_TRIANGLES
    // | CHECK_VERT_FACES | CHECK_QUAD_TABLES) since it was made: not walked again.
    SPLIT_MESH_CHECKED = 0x4,
    // With SPLIT_MESH_CHECKED, for a mesh without vert_faces whose faces are
    // all live: the parts are the faces joined through shared corners, as
    // current lists would join them, and each part builds its own lists
    // (the mesh's are not built first).  A mesh with lists or a deleted
    // face is split as without the option.
    SPLIT_WITHOUT_FACE_LISTS = 0x8,
    // The mesh's edge tables are ones tri_mesh_build_carried_edges_pruned
    // read off (its *carried), unchanged since (see
    // tri_mesh_extract_parts_of_checked_mesh).
    SPLIT_TABLES_READ = 0x10,
};
// *tables_known (optional) receives an shvec with a byte per part: 1 where
// its tables came from ones SPLIT_TABLES_READ vouches for, its faces and
// quads in canonical order (tri_mesh_build_part_edges_pruned's
// *tables_known); null where it cannot be made.
tri_mesh** tri_mesh_split_components(tri_mesh* mesh, uint32_t options = 0, uint8_t** tables_known = nullptr);
