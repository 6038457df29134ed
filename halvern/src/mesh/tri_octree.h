// The triangle octree: the faces of a large mesh filed into the cells of a
// regular grid (the octree's finest level), with the occupied cells of every
// coarser level, so that spatial queries start from the few faces near a
// point.
//
// The cell code at level L (2^L cells per axis; the finest level is the
// depth D) is i + (j << L) + (k << 2L) for the cell indices i, j, k along x,
// y and z; an index is floor((c - min) / (max - min) x 2^L) over the box.
// Occupancy bits: bit (code mod 8) of byte code / 8.
#pragma once

#include "halvern.h"

#include <cstdint>

struct tri_octree_cell_slot
{
    int32_t key;      // cell code + 1
    int32_t position; // the cell's index in cell_faces
    uint32_t hash;    // 0: empty slot
};

struct tri_octree
{
    int32_t** cell_faces;        // shvec, per occupied cell an shvec of its faces, ascending
    tri_octree_cell_slot* cells; // table_size + 1 slots, slot 0 unused
    uint32_t table_size;
    uint32_t table_count;
    int32_t cell_count; // occupied cells
    int32_t depth;      // 3 to 10
    double box[6];      // x min, x max, y min, y max, z min, z max
    uint8_t* occupied;  // 8^depth bits
};

// Level L (1 to depth - 1) is entry L - 1 of the mesh's octree_levels hvec.
struct tri_octree_level
{
    int32_t* codes;    // shvec of the occupied cell codes, ascending
    uint8_t* occupied; // (2^L)^3 bits
};

// Smallest depth at which the faces of a mesh are filed: 3 to 10 from the
// face count (2^depth cells per axis, at or above sqrt(numf / 12)).
int32_t tri_octree_depth(int32_t numf);
// Builds (or rebuilds) the octree and levels of a triangle mesh with 1000 to
// 10^9 vertices; other meshes keep what they have.  0 when built or left
// alone; -1 when the faces need too many cells ("triangle sizes vary too
// widely or depth is too high") or memory runs out, the mesh then having no
// octree.
int32_t tri_mesh_octree_create(tri_mesh* mesh);
// Releases the mesh's octree and levels and clears both fields.
void tri_mesh_octree_free(tri_mesh* mesh);
// The position of the cell in cell_faces, or -1 when it holds no face.
int32_t tri_octree_find_cell(const tri_octree* tree, int32_t code);

// Refreshes the derived data of a mesh (tri_mesh_rebuild_derived with
// normals a, merge option b, twins removed, no tolerance) and rebuilds an
// existing octree.  The rebuild's result; 0 for a wire mesh, left alone.
int32_t tri_mesh_prepare_search(tri_mesh* mesh, int32_t a, int32_t b);

// The smallest of n (at least 2) doubles, NaN values passed over.
double fmin_va(int n, ...);
