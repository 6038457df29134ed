// Implicit-polynomial patch surfaces (SFC_IMPLICIT_POLY_PATCH): a blend
// between an implicit polynomial surface F = 0 and the surfaces of
// neighbouring one-face meshes, spanned by a spine and two rails.  The plane
// normal to the spine at relative arc length u cuts the rails in Q1 and Q2;
// the line through Q1 + v (Q2 - Q1) along the strip normal of rail 1 meets
// F = 0 in A and the neighbour in S, and the point is (1 - v) A + v S.
#pragma once

#include "halvern.h"

#include <cstdint>

struct bbox_tree;
struct cedge;

struct implicit_poly_patch_body
{
    double*** poly;         // F in the poly3d layout
    double (*samples)[3];   // one point per item of tree; carried, not read by the evaluation
    bbox_tree* tree;        // over samples; carried, not read by the evaluation
    tri_mesh** meshes;      // hvec of neighbouring one-face meshes, their curves in the parameter plane
    mesh_search** searches; // per mesh, its search (level 0 is read), or null to skip the mesh
    cedge* spine;           // C0
    cedge* rail1;           // C1, on F = 0
    cedge* rail2;           // C2, on the neighbours
    double frame[12];
};
static_assert(sizeof(implicit_poly_patch_body) == 160);

// Point, first partials (d1: S_u, S_v) and second partials (d2: S_uu, S_uv,
// S_vv; only with d1) at (u, v); apply_frame 1 maps them through the
// body's frame.  The infinite point, d1 and d2 not written, when no
// neighbour accepts the line, the line misses F = 0, a rail is not cut or a
// curve is missing.
void implicit_poly_patch_point(double point[3], const implicit_poly_patch_body* body, double* d1, double* d2,
                               int apply_frame, double u, double v);

// The box (x min, x max, y min, y max, z min, z max) of n curves; for n = 0
// (or only null curves) the empty box (+inf, -inf, ...).
void cedges_bbox(double box[6], const cedge* const* cedges, int32_t n);
