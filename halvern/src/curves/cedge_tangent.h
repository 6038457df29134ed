// The first derivative of a curved edge at a position on it: the one entry
// through which the library asks for tangents.
#pragma once

struct cedge;
struct cedge_point_rec;

// At pos (segment pos.seg of edge's cedge, its local point and parameter t;
// PPOLY and RAT take t = -1 from an end point): with deriv_flag 1 the
// derivative of the final point with respect to t, otherwise that vector
// scaled to unit length (a zero vector stays zero).  The whole placement
// chain applies, the map of LIN and BSPLINE segments included.  Graph-form
// segments (CONIC, BIQUAD, PQUAD, POLY, SELLIPS) point from their start
// towards their end.  An infinite x of the position, a segment index outside
// the cedge and types without a tangent (OFFSET, codes above BSPLINE) give
// (+inf, +inf, +inf).  Returns out.
double* cedge_tangent(double out[3], const cedge* edge, const cedge_point_rec& pos);

// cedge_tangent and cedge_seg_deriv2 at pos in one pass over the segment's
// derivatives: d1 as the first gives it, d2 as the second.
void cedge_tangent_deriv2(double d1[3], double d2[3], const cedge* edge, const cedge_point_rec& pos);
