// Positions on the boundary and generator curves of surfaces, addressed by
// relative arc length (0 at the start, 1 at the end, 0.5 halfway along the
// length) or by the normalised parameter of the curve.  Outside [0, 1] the
// first or last segment is continued beyond the curve's end, so that
// surfaces can be evaluated a little outside their parameter square.
#pragma once

#include "curves/cedge_point_rec.h"
#include "numerics/geom.h"

struct cedge;

// The position at s on the cedge (its head): param_mode 1 takes s as the
// normalised parameter, any other value as the fraction of the arc length.
// The point is the final (world) point; spare holds the position's place
// along the curve; deriv_flag is 1 for a position found by parameter and 0
// for one found by arc length (so that its tangent comes back of unit
// length).  Within 1e-13 of 0 or 1 the start or end record is returned
// (deriv_flag 0) whatever param_mode asked.  A position that cannot be
// formed has an infinite first coordinate.
cedge_point_rec patch_boundary_point(cedge* head, int param_mode, double s);

// The point halfway along the curve's arc length.
cedge_point_rec patch_boundary_midpoint(cedge* head);

// The position at g of a surface's generator curve by the surface's mode (1:
// g is the normalised parameter, found by cedge_param_to_segment; otherwise
// the relative arc length, through patch_boundary_point).  *final receives
// the final point; *at the position as derivative routines read it: the
// segment's raw point, its parameter and segment, deriv_flag the mode.
// false (nothing written) when no segment holds the parameter.
bool boundary_position(cedge* head, int mode, double g, point3* final, cedge_point_rec* at);

// boundary_position's final point with boundary_derivs's derivatives (none
// when d1 is null, the second only when d2 is not), found together: on a
// plain polynomial segment found by parameter one sweep gives the point and
// both orders, as surfaces evaluated with derivatives ask at every point.
bool boundary_point_derivs(cedge* head, int mode, double g, point3* final, double* d1, double* d2);

// First (and, when d2 is not null, second) derivative of the final point at
// `at` with respect to the normalised variable of its mode.
void boundary_derivs(cedge* head, const cedge_point_rec& at, double d1[3], double* d2);

// Orders 1 to n (n <= 4) of the same derivative into n consecutive
// 3-vectors.
void boundary_derivs_n(cedge* head, const cedge_point_rec& at, int n, double* out);
