// Height fields z(x, y) given implicitly by a trivariate polynomial
// F(x, y, z) = 0, over a grid of patches that supply the start value of the
// root search; (x, y) follow the surface parameters linearly.
#pragma once

#include "runtime/bbox_tree.h"

#include <cstdint>

struct patch_grid_body
{
    double sx, ox; // x = ox + sx u (v when swapped)
    double sy, oy; // y = oy + sy v (u when swapped)
    double frame[12];
    double*** poly;  // F in the poly3d layout
    bbox_tree* tree; // over the patches, searched at (x, y, 0)
    double* seeds;   // shvec: per patch, the start value of z
    double tol;      // scale of the root-search step tolerance
    int32_t swap;    // non-zero: the first parameter drives y
};
static_assert(sizeof(patch_grid_body) == 168);

// The partial derivative of order (i, j, k) in (x, y, z) of F at (x, y, z).
double poly_patch_grid_eval(double*** f, int i, int j, int k, double x, double y, double z);

// The root z of F(x, y, .) refined from z0 by Newton steps scaled by the
// body's tolerance; +inf when it does not converge.
double implicit_poly_height(const patch_grid_body* body, double x, double y, double z0);

// Point, first and second partials (d2 only with d1); apply_frame 1 maps
// them through the frame, other values keep the local (x, y, z).  No root,
// no seed or a vertical tangent (F_z = 0, where z has no derivatives) give
// the infinite point with d1 and d2 untouched.
void eval_prm_implicit_poly(double point[3], const patch_grid_body* body, double* d1, double* d2,
                            int apply_frame, double u, double v);

// Calls of eval_prm_implicit_poly since the process started.
long eval_prm_implicit_poly_calls();
