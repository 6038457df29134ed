// Corner, vertex-set and grid-mask routines used while bigpatches are
// turned into surfaces: irregular corners of a grid, the vertices of a face
// list, isolated cells of a mask, and shared rows or columns of a grid.
#pragma once

#include "halvern.h"

#include <cstdint>

// Number of the grid's four corner vertices whose regularity value is not
// 4; *flag is 1 for more than two or for two opposite ones, else 0.  corners
// (optional, room for 4) receives their positions 0-3 (top-left, top-right,
// bottom-right, bottom-left) ascending.  An empty grid gives 0 with flag 0.
int32_t bigpatch_irregular_corners(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                   const int32_t* regularity, int32_t* flag, int32_t* corners);

// The distinct vertices of the listed triangles (an shvec, or null),
// ascending, as an shvec (deleted flags are not consulted); null when
// memory runs out or a triangle is outside the mesh.
int32_t* face_list_vertices(const tri_mesh* mesh, const int32_t* faces);

// 1 when a set cell of the rows x cols byte mask lies in no 2 x 2 block
// whose other three cells are all 1; else 0.
int32_t grid_mask_has_isolated_cell(const uint8_t* mask, int32_t rows, int32_t cols);

// Line flags: 0 in play, 1 taken off, 2 touched (still seen, no candidate).
// Takes off (flag 1) the rows in play that lie wholly in the ascending quad
// set, or failing that the columns; 0 when some were taken off, 1 when none
// could be.
int32_t peel_full_lines(const int32_t* grid, int32_t rows, int32_t cols, uint8_t* row_flags, uint8_t* col_flags,
                        const int32_t* set, int32_t n);

// Flags 2 on the rows in play (when fewer columns than rows are in play,
// else the columns) that hold a quad of the set.
void flag_touched_lines(const int32_t* grid, int32_t rows, int32_t cols, uint8_t* row_flags, uint8_t* col_flags,
                        const int32_t* set, int32_t n);
