// The grid quad_set_grid would walk over the quads of a grid a growth has
// just built, read off the grid itself: checking each cell's four sides in
// one pass costs a fraction of the walk, which looks every neighbour up in
// the set and turns twice per cell.
#pragma once

#include "halvern.h"

#include <cstddef>
#include <cstdint>

// The quarter turns (0 to 3) that take the rows x cols grid (two or more
// distinct quads, row-major) to the grid quad_set_grid walks from its
// quads, which is then open; -1 where the walk must decide: a cell's side
// leads to a quad of the grid other than its neighbour there, neighbours
// name different vertices where they meet, or a quad names a corner twice.
// ascending: the grid's quads in ascending order; adjacency: the mesh's
// quad_adjacency, sides_exact when its maker found it side-exact (the check
// then reads fewer sides, the answer the same).  *failed is set when memory
// runs out.
int32_t grown_grid_turn(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* grid,
                        int32_t rows, int32_t cols, const int32_t* ascending, bool* failed,
                        bool sides_exact = false);

// Which quads are in a grid: a table naming each quad's grid, owner[q] ==
// mark for the grid's own (count entries, one per quad of the mesh).
struct grid_owners
{
    const uint32_t* owner;
    size_t count;
    uint32_t mark;

    bool holds(int32_t q) const { return q >= 0 && size_t(q) < count && owner[q] == mark; }
};
// The same, the grid's quads told by a table of owners: for a cover whose
// grids share no quad, which then need no sorted copies.
int32_t grown_grid_turn(const tri_mesh* mesh, const int32_t (*adjacency)[4], const int32_t* grid,
                        int32_t rows, int32_t cols, const grid_owners& owners, bool* failed,
                        bool sides_exact = false);

// The grid turned by quarter turns as grown_grid_turn counts them: a new
// grid (from the allocator hooks, null when memory runs out) of *out_rows x
// *out_cols cells whose first cell is the grid's top-left (turn 0),
// top-right (1), bottom-right (2) or bottom-left (3) cell.
int32_t* grid_turned(const int32_t* grid, int32_t rows, int32_t cols, int32_t turn, int32_t* out_rows,
                     int32_t* out_cols);
