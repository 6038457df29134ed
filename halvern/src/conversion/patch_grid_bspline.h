// A rectangular grid of bi-degree-6 patches turned into one B-spline surface.
#pragma once

#include "halvern.h"

#include <cstdint>

// grid: rows x cols patch records (patch (r, e) at r cols + e), each with x,
// y and z nets (numerics/bipoly.h) of any degrees: powers above 6 are left
// out, those a net does not have count as 0.  A new non-rational surface of bi-degree 6: S along the
// patches' u (the columns), T along their v (the rows); the first and last
// patch of each direction stay Bezier pieces, the patches between them are
// merged into a C2 spline.  An empty grid gives a surface without control
// points.  Null when memory runs out, rows or cols is negative, or the grid
// is too large.
iges_bspline_sfc* patch_grid_to_bspline_sfc(double** const* grid, int32_t rows, int32_t cols);
