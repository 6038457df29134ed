// The mesh record's life cycle: creation, deep copy, destruction, and the
// curved edges it carries.  The record itself is declared in halvern.h.
#pragma once

#include "halvern.h"

#include <cstdint>

// flags bits: which derived tables are current.
enum tri_mesh_flag : uint32_t
{
    TM_PLAIN = 0x1,      // no derived table claimed
    TM_VERT_FACES = 0x2, // vert_faces built
    TM_EDGES = 0x4,      // sorted edge table with edge_faces, face_edges, vert_verts
    TM_EDGE_LIST = 0x8,  // unsorted edges with edge_hash
    TM_REFINED = 0x40,   // set by the quad refinement of the creased-mesh conversion
    TM_EDGE_LIST_AUX = 0x200,
    TM_STALE_NBRS = 0x400, // vert_verts may list removed diagonals; prune before use
};

// Face and vertex flag bytes.
enum : uint8_t
{
    FACE_LIVE = 0,
    FACE_DELETED = 1,
    FACE_IN_POLYGON = 2,
    VERT_UNUSED = 1,
    VERT_KEEP_APART = 2,
};

// Destruction modes.
enum tri_mesh_destroy_mode : int32_t
{
    TM_FREE_ALL = 0,
    TM_KEEP_SFCDATA = 1, // the attached surface belongs to another owner
    TM_KEEP_RECORD = 2,  // contents released, the record itself kept
};

// Releases a mesh's octree and its levels; installed by the octree code,
// which is the only one that builds them.
using tri_octree_free_fn = void (*)(tri_mesh* mesh);
void set_tri_octree_free_fn(tri_octree_free_fn fn);

// A zero-filled record with vertex, normal, face, colour and flag arrays for
// nv vertices and nf faces, flags 0x1; null when memory runs out.
tri_mesh* tri_mesh_new(int32_t nv, int32_t nf);
// A deep copy, or null.
tri_mesh* tri_mesh_clone(const tri_mesh* src);
// The same without the per-vertex lists (vert_faces and vert_verts null,
// TM_VERT_FACES cleared), for a caller that makes its own (copying every
// list costs about as much as the rest of the mesh) and has checked src
// (tri_mesh_check with CHECK_TRIANGLES): it is not walked again.  Without
// side_tables, edges, edge_faces, face_edges, face_quads and quad_tris are
// left out too (null, nume kept), for a caller that reads src's in their
// place until it replaces them.
// Without normals the copy has none (null), for a caller that reads none.
tri_mesh* tri_mesh_clone_checked_without_vertex_lists(const tri_mesh* src, bool side_tables = true,
                                                      bool normals = true);
// Copies src into dst (made by tri_mesh_new with src's counts).  Curve
// option 0 points copied curves that lie on the mesh's surface at dst's
// surface; 1 copies them as they are.  0, or 1 when memory runs out (dst is
// then partly filled and is destroyed by the caller).
int tri_mesh_copy(tri_mesh* dst, const tri_mesh* src, int32_t curve_option);
// Gives dst a copy of src's attached surface, restricted to the listed
// faces (shvec of ints, or null for all); 0, or -1 when memory runs out.
int tri_mesh_copy_sfcdata_subset(tri_mesh* dst, tri_mesh* src, const int32_t* faces);
void tri_mesh_destroy(tri_mesh* mesh, int32_t mode);
// Destroys every mesh of an hvec of meshes, then the hvec; null is ignored.
void tri_meshv_free(tri_mesh** meshes);
// Destroys the mesh in the slot and stores the new one.
void tri_mesh_replace(tri_mesh** slot, tri_mesh* mesh);
void tri_mesh_free_edge_curves(tri_mesh* mesh);
// Index of the edge-curve record joining two vertices (either order), or -1.
int32_t tri_mesh_find_edge_curve(const tri_mesh* mesh, int32_t v, int32_t w);
// Brings the edge curves into normal form after a renumbering: each pair
// ascending (reversing the curve when exchanged), sorted, one per pair.
void tri_mesh_normalize_edge_curves(tri_mesh* mesh);
// A mesh that only carries curves: one edge curve per face, each face's
// first and third corners at one position (kinds 0 to 3).
bool tri_mesh_is_curve_mesh(const tri_mesh* mesh);
// Releases a copy of the edge-curve hvec's curves and the vector.
void edge_curves_free(tri_mesh_edge_curve* curves);
