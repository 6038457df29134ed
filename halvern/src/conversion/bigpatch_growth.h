// Growth of a bigpatch, a rectangle of quads that becomes one B-spline
// surface, from a seed quad: a square around the seed, for bigpatch type 1
// cut to line its far corners up with irregular vertices, then whole rows
// or whole columns along one axis.  When growth runs into the rectangle
// itself, the result is the grid from two growth steps before.
#pragma once

#include "halvern.h"

#include <cstdint>

// Grows the bigpatch of the seed quad: its quad grid (rows x cols quad
// indices, row-major, see bigpatch_grid.h) and its counts.  Type 0 takes fully regular quads
// only; type 1 starts at a quad at an irregular vertex and keeps that vertex
// at a corner.  regularity holds one value per vertex (4: regular); the
// excluded vertices (ascending shvec) and the barrier edges (ascending shvec
// of edge indices, never inside a bigpatch) may be null.  Returns the grid
// (from the allocator hooks, owned by the caller) with its counts in *rows
// and *cols; null with counts 0 for an empty bigpatch; null with counts -1
// on failure (arguments that do not fit the mesh, or no memory).
int32_t* grow_bigpatch(const tri_mesh* mesh, const int32_t* regularity, int32_t seed, const int32_t* excluded,
                       int32_t bigpatch_type, int32_t* rows, int32_t* cols, const int32_t* barriers);
