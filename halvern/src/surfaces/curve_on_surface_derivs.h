// Derivatives of a curve lying on a surface: a segment with comp set whose
// own curve, through its pre-map, is a curve (u(t), v(t)) in the parameter
// plane of its surface, so that its points are S(u(t), v(t)).  Orders 1 to 4
// by the chain rule through the surface's partial derivatives.
#pragma once

#include "numerics/geom.h"

struct cedge;
struct cedge_point_rec;

// The parameter point (u, v, -) of segment pt.seg of edge's cedge at pt (t,
// or its local point when t is -1) through the segment's pre-map, and its
// derivatives of orders 1 to n (n <= 4) in t into n consecutive 3-vectors:
// the segment's own curve read as a plain curve in the parameter plane.
// false for a segment index outside the cedge or a curve without
// derivatives of that order.
bool surface_param_derivs(const cedge* edge, const cedge_point_rec& pt, int n, point3* uv, double* out);

// Orders 1 to n (n <= 4) in t of S(u(t), v(t)) for segment pt.seg of edge's
// cedge at pt (t, or its local point when t is -1), into n consecutive
// 3-vectors; the segment's implicit scale, map and fixed z are not applied.
// Orders 1 and 2 use the surface's first and second partials, higher orders
// all partials up to order 4 (sfcdata_derivs_uv).  false for a segment
// without a carrier surface (cedge_seg_carrier), a surface that is not
// evaluated, or a parameter curve without derivatives of that order.
bool curve_on_surface_derivs(const cedge* edge, const cedge_point_rec& pt, int n, double* out);

// The same as the curve code's entry: writes nothing when edge's own
// surface data is null or the derivatives cannot be formed; for n = 1 the
// vector is mapped by the linear part of the segment's xform, higher orders
// are left unmapped for the caller.
void sfcdata_derivs(const cedge* edge, int n, double* out, const cedge_point_rec& pt);
