// Surfaces of bigpatches and patches: the uniform bicubic B-spline over a
// bigpatch's vertices and one ring of vertices around it (reflected where
// the ring would leave the mesh), the orientation of a bigpatch's quads,
// and a polynomial patch as a Bezier record.
#pragma once

#include "conversion/bigpatch_cover.h"

#include <cstdint>

// A zeroed record with knot and control arrays for (K1 + 1) x (K2 + 1)
// points of degrees (M1, M2); null when memory runs out.
iges_bspline_sfc* bspline_sfc_new(int32_t K1, int32_t K2, int32_t M1, int32_t M2);

// The position (0 to 3) of the grid-oriented top-left corner of the quad at
// (r, c) of the grid: its right side faces the next quad of its row (its
// left side the previous one for the last quad), or, in a grid of one
// column, its bottom side the next quad (its top side the previous one).
// -1 when the neighbours share no side.
int32_t grid_quad_orientation(const tri_mesh* mesh, const bigpatch& b, int32_t r, int32_t c);

// The bicubic record of a bigpatch whose vertices are all regular.  Null
// with *invalid set (and a message) when its sides or its ring do not fit
// the mesh; null without it when memory runs out.  adjacency: the cover's
// quad_adjacency, which orients the cells of a bigpatch whose sides were
// checked against it (null: every cell is oriented by its shared side).
iges_bspline_sfc* bigpatch_bicubic_record(const tri_mesh* mesh, const bigpatch& b, int32_t index,
                                          bool* invalid, const int32_t (*adjacency)[4] = nullptr);

// A polynomial (three nets) or rational (four) patch of degrees (m, n) as
// a clamped Bezier record; null when memory runs out.
iges_bspline_sfc* bezier_record(double* const* patch);
// A polynomial Bezier record of degrees (m, n) whose control point (i, j)
// has its coordinates at entry i + (m + 1) j of the three nets; null when
// memory runs out.
iges_bspline_sfc* bezier_record_of_points(double* const* nets, int32_t m, int32_t n);

// The value of the first quad of the grid, row by row, whose first
// triangle has a value of at least 0; -1 with a message when none has.
int32_t bigpatch_value(const tri_mesh* mesh, const bigpatch& b, int32_t index, const int32_t* face_values);
