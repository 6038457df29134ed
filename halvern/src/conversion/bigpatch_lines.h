// Whether a whole row or column of quads may be added to one side of a
// bigpatch's quad grid, and the checks the growth steps share.
//
// Regularity values: one per vertex, 4 for a regular vertex.  A quad is
// fully regular when its four corners are regular and usable when none of
// them is in the excluded list (an ascending shvec, or null).  Barrier
// edges: an ascending shvec of edge indices (or null) with one use count per
// entry, the number of quads of the growing bigpatch that have that edge as
// a side; a barrier edge may be a side of one of its quads only.
#pragma once

#include "conversion/bigpatch_grid.h"

class quad_hash_set;

#include <cstdint>

// Line types: what the candidate quads must be beyond usable.
enum bigpatch_line_type : int32_t
{
    LINE_REGULAR = 0,       // all fully regular
    LINE_REGULAR_INNER = 1, // all but the first and the last fully regular
    LINE_ANY = 2,           // no regularity demanded
};

// Overlap flag values.
enum bigpatch_overlap : int32_t
{
    OVERLAP_NONE = 0,
    OVERLAP_FULL = 1,    // the line is the grid's opposite line: the grid would close into a band
    OVERLAP_PARTIAL = 2, // some candidates lie on the opposite line, or one on an adjacent line
};

// The one-line test of the given side of a rows x cols grid.  Returns 1
// when the line beyond the side may be added, 0 when it may not, -1 on
// failure (arguments that do not fit the mesh, no memory).  line_out
// (side_length entries, or null) receives the candidates, -1 where a cell
// has none, even when the test fails; overlap (or null) receives the
// overlap flag, 0 on entry; repeat (or null) receives, for line type 1 and a
// line still valid, whether two candidates share their first irregular
// corner.  The barrier counts are only read.
int32_t bigpatch_next_line(grid_side side, const tri_mesh* mesh, const int32_t* grid, int32_t rows,
                           int32_t cols, const int32_t* regularity, const int32_t* excluded,
                           int32_t line_type, int32_t* line_out, int32_t* overlap, int32_t* repeat,
                           const int32_t* barriers, const int32_t* barrier_counts);

// The same for a grid grown from the mesh's quads, whose cells are not
// tested again.  members (or null) holds at least the grid's quads: a line
// none of whose candidates is in it cannot overlap the grid, and its
// comparisons with the grid's lines are left out.  pitch as for
// side_candidates.  meets (or null) receives whether some candidate is in
// members (false without them), once the arguments are accepted.
// candidates_valid (or null) receives, with a result of 0 or 1, whether the
// candidates are all there and may be taken before they are compared with
// the grid: a verdict that holds while the side's cells and the barrier
// counts stand.
int32_t bigpatch_next_line_of_grown_grid(grid_side side, const tri_mesh* mesh, const int32_t* grid,
                                         int32_t rows, int32_t cols, const int32_t* regularity,
                                         const int32_t* excluded, int32_t line_type, int32_t* line_out,
                                         int32_t* overlap, int32_t* repeat, const int32_t* barriers,
                                         const int32_t* barrier_counts, const quad_hash_set* members,
                                         int32_t pitch = 0, bool* meets = nullptr,
                                         bool* candidates_valid = nullptr);
// Its comparisons of the side's candidates (line, side_length entries) with
// the grid, the candidates and their verdict valid as it gave them: for a
// growth asking again about a side whose cells stood since.  The result,
// overlap and meets as there.
int32_t line_against_grid(grid_side side, const int32_t* grid, int32_t rows, int32_t cols,
                          const int32_t* line, bool valid, int32_t* overlap, const quad_hash_set* members,
                          int32_t pitch, bool* meets);

// The four sides by name.
int32_t bigpatch_next_row_below(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                const int32_t* regularity, const int32_t* excluded, int32_t line_type,
                                int32_t* line_out, int32_t* overlap, int32_t* repeat, const int32_t* barriers,
                                const int32_t* barrier_counts);
int32_t bigpatch_next_column_left(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                  const int32_t* regularity, const int32_t* excluded, int32_t line_type,
                                  int32_t* line_out, int32_t* overlap, int32_t* repeat,
                                  const int32_t* barriers, const int32_t* barrier_counts);
int32_t bigpatch_next_row_above(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                const int32_t* regularity, const int32_t* excluded, int32_t line_type,
                                int32_t* line_out, int32_t* overlap, int32_t* repeat, const int32_t* barriers,
                                const int32_t* barrier_counts);
int32_t bigpatch_next_column_right(const tri_mesh* mesh, const int32_t* grid, int32_t rows, int32_t cols,
                                   const int32_t* regularity, const int32_t* excluded, int32_t line_type,
                                   int32_t* line_out, int32_t* overlap, int32_t* repeat,
                                   const int32_t* barriers, const int32_t* barrier_counts);

// 1 when no two of the n quads share their first irregular corner (a fully
// regular quad has none), 0 otherwise; repeat (or null) receives 1 for a
// repeat.  -1 for a quad outside the mesh or no memory.
int32_t first_irregular_vertices_distinct(const tri_mesh* mesh, const int32_t* quads, int32_t n,
                                          const int32_t* regularity, int32_t* repeat);

// 1 when adding the n quads would make a barrier edge a side of two quads
// of the bigpatch (counts unchanged), else 0; with store set the counts then
// take the quads' barrier sides.  0 without a barrier list; -1 for a quad
// outside the mesh, missing counts or no memory (counts unchanged).
int32_t barrier_edge_conflict(const tri_mesh* mesh, const int32_t* quads, int32_t n, const int32_t* barriers,
                              int32_t* barrier_counts, int32_t store);

// Adds one to the count of every barrier edge that is a side of one of the
// n quads; nothing without a barrier list or counts, or for n below 1.
// Quads outside the mesh are skipped.
void bigpatch_count_barrier_edges(const tri_mesh* mesh, const int32_t* quads, int32_t n,
                                  const int32_t* barriers, int32_t* barrier_counts);
