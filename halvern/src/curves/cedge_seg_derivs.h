// Derivatives of a segment's final point: its own curve's derivatives
// carried through the chain that places its points (pre-map, surface,
// implicit scale, map, fixed z), and their conversion to derivatives with
// respect to arc length.
#pragma once

#include "curves/cedge_point_rec.h"

struct cedge;

// Orders 1 to n (n <= 4) in the segment parameter at pt (segment pt.seg of
// edge's cedge; t as given, -1 settled only by the per-type evaluators that
// read the point) into n consecutive 3-vectors.  The maps are linear on
// vectors, so each order is mapped alike; a fixed z clears every z.  An
// INTERSECTION segment in space form serves orders 1 and 2 from its own
// derivatives (already mapped).  0; -1 with infinite vectors when the
// segment has no derivatives of that order (seg_local_derivs,
// curve_on_surface_derivs).
int cedge_seg_derivs_n(const cedge* edge, const cedge_point_rec& pt, int n, double* out);

// The n-th derivative (n = 1..4) with respect to arc length of a curve whose
// parameter derivatives of orders 1..n are the consecutive vectors of table.
// A zero speed gives a zero first derivative and non-finite higher ones.
void arclength_deriv(const double* table, int n, double out[3]);

// pt with t = -1 settled for segment seg: the start (t and spare 0) when
// its point lies on p0 within 1e-13 per coordinate, else the end (1).
cedge_point_rec settle_end_param(const cedge* seg, const cedge_point_rec& pt);
