// Patches around an extraordinary vertex computed from linear constraints:
// tangent-plane continuity between the patches around the vertex, position
// and cross derivative of the bicubic patches beyond them, and in boundary
// mode the cubic B-spline curves of the boundary polygon; the patch set of
// least third-order energy among those that satisfy them.
#pragma once

#include "halvern.h"

#include <cstdint>

// mode 0: the n quads around vertex of mesh (an interior vertex whose 2-ring
// exists), patch degree 5 for n >= 10, else 4.  mode 1: a neighbourhood
// built by reflect_control_points_at_boundary for a fan of n quads; the
// vertex argument is not used and the degree is 4.  Returns a patch set of n
// records (record i belongs to sector i; nets of degrees (d, d), the vertex
// at parameter (0, 0)), or null: n below 3, a missing quad, no memory, a
// singular system.
// The patch degree and the number of constraint rows for n quads in a mode.
int32_t ex_patch_degree(int32_t n, int32_t mode);
int64_t ex_patch_constraint_rows(int32_t n, int32_t mode);

double*** ex_patch_constraint_system(const tri_mesh* mesh, int32_t vertex, int32_t n, int32_t mode);
