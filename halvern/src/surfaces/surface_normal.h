// Unit normals and curvature of parametric surfaces.  The normal is
// (S_u x S_v) / |S_u x S_v| (the zero vector where the cross product
// vanishes), reversed for surfaces placed by a mirrored frame.
#pragma once

#include "numerics/geom.h"

#include <cstdint>

struct typed_data;

// Whether the body of a surface of this code is placed by a mirrored frame
// (negative determinant), for the codes whose normal follows their frame.
bool surface_frame_mirrored(uint32_t code, const void* body);

// The point at (u, v); with normal the unit normal and, with normal and
// curv, a curvature triple: for an ordinary surface the second derivatives
// (h_xx, h_xy, h_yy) of the surface as a height over its tangent plane in
// the frame (e1, e2, normal) (negative where it bends away from the normal);
// for an offset surface its principal curvatures (k_min, 0, k_max),
// positive where it bends away from the normal.  A surface that cannot be
// evaluated gives the infinite point and writes neither.  An offset at a
// focal distance of its base (1 + d k = 0 up to 1e-12) has no finite curvature: its
// triple is (inf, 0, inf) and a warning is printed.
point3 sfcdata_eval(const typed_data* surface, double* normal, double* curv, double u, double v);

// The principal curvatures (lambda1 >= lambda2 when they differ) from the
// first (S_u, S_v) and second (S_uu, S_uv, S_vv) partials, measured along
// the unnormalised-cross-product normal; dirs receives the two principal
// directions in space.  Second derivatives that are not finite give
// (inf, 0) and zero directions.
point2 surface_principal_curvatures(const double d1[6], const double d2[9], double dirs[6]);
