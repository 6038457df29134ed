// One step of the square growth of a bigpatch: an n x n quad grid becomes
// (n + 1) x (n + 1) by a new column, a new row and the corner quad between
// them.  The direction names the corner of the square that keeps its place:
// 0 top-left (grows right and down), 1 top-right (left and down),
// 2 bottom-right (left and up), 3 bottom-left (right and up).
#pragma once

#include "conversion/bigpatch_lines.h"

#include <cstdint>

// The new grid (from the allocator hooks, owned by the caller), or null
// when the square cannot grow.  Bigpatch type 0 tries the directions in
// turn and demands fully regular quads; type 1 takes the one direction that
// keeps the square's irregular corner fixed.  *flag is 0, or 1 when growth
// ran into the square itself (or, type 1, two corners meet at one irregular
// vertex): the caller then steps back; -1 on failure (arguments that do not
// fit the mesh, no memory).  The barrier counts take the new quads' barrier
// sides when a step succeeds.  direction (or null) receives the direction
// taken.
int32_t* bigpatch_grow_square_step(const tri_mesh* mesh, const int32_t* grid, int32_t n,
                                   const int32_t* regularity, const int32_t* excluded, int32_t bigpatch_type,
                                   int32_t* flag, const int32_t* barriers, int32_t* barrier_counts,
                                   int32_t* direction);

// The same test for a square grown from the mesh's quads, whose cells are
// not tested again, read in place (pitch as for side_candidates), and left
// for the caller to grow: returns the direction taken, with the new column
// (n cells, top to bottom), the new row (n, left to right) and the corner
// quad in added (2n + 1 cells), or -1 when the square cannot grow (*flag as
// above).  members (or null) holds at least the square's quads and takes the
// new ones when the step succeeds: a new column and row none of whose quads
// is in it cannot overlap the square, and their comparisons with the
// square's lines are left out.
int32_t bigpatch_square_step_of_grown_grid(const tri_mesh* mesh, const int32_t* grid, int32_t n, int32_t pitch,
                                           const int32_t* regularity, const int32_t* excluded,
                                           int32_t bigpatch_type, int32_t* flag, const int32_t* barriers,
                                           int32_t* barrier_counts, quad_hash_set* members, int32_t* added);

// Where the step of the given direction puts the old square and the new
// lines in the (n + 1) x (n + 1) grid: the old square's top-left cell, the
// new column's index and the new row's index.
struct square_step_places
{
    int32_t square_row;
    int32_t square_col;
    int32_t column;
    int32_t row;
};
square_step_places square_step_places_of(int32_t direction, int32_t n);

// The step without reporting its direction.
int32_t* bigpatch_grow_square(const tri_mesh* mesh, const int32_t* grid, int32_t n, const int32_t* regularity,
                              const int32_t* excluded, int32_t bigpatch_type, int32_t* flag,
                              const int32_t* barriers, int32_t* barrier_counts);

// 1 when two different corner quads of the grid (first and last cell of its
// first and last row) touch the same irregular vertex, else 0; -1 when the
// grid does not fit the mesh.
// pitch as for side_candidates.
int32_t bigpatch_corners_share_irregular_vertex(const tri_mesh* mesh, const int32_t* grid, int32_t rows,
                                                int32_t cols, const int32_t* regularity, int32_t pitch = 0);
