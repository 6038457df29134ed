// Derivatives of orders 1 to 4 of a curved edge at a position on it, with
// respect to the segment parameter or to arc length.
#pragma once

struct cedge;
struct cedge_point_rec;

// Order n of the final point at pos (segment pos.seg of edge's cedge):
// deriv_flag 1 with respect to the segment parameter, otherwise with
// respect to arc length (the derivatives of the unit-speed curve).  Order 1
// is cedge_tangent, order 2 cedge_seg_deriv2.  A straight LIN segment gives
// (0, 0, 0) for every higher order; t = -1 stands for the start when the
// point lies on p0 (within 1e-13 per coordinate), else for the end.  An
// order outside 1..4 prints "cedge_deriv_nth(): invalid order" and gives
// (+inf, +inf, +inf), as does a segment without derivatives of that order
// (OFFSET, INTERSECTION beyond order 2).
void cedge_deriv_nth(double out[3], const cedge* edge, int n, const cedge_point_rec& pos);
