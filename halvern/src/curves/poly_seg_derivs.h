// Derivatives of orders 1 to k in the segment parameter for the segment
// types defined by coordinate polynomials (PPOLY, RAT) or by callbacks
// (FUNCTION).  out receives k consecutive 3-vectors, order 1 first.
#pragma once

struct cedge;
struct cedge_point_rec;

// pt.seg names the segment within the cedge of edge; pt.t is its parameter,
// -1 asking for it from the point (0 or 1 when the point is an end).  0;
// -1 with infinite vectors when pt.seg is not a segment of that type or
// scratch memory runs out.  Orders above the degree are 0; at an infinite t
// a polynomial takes the sign of its leading coefficient.
int ppoly_seg_derivs(const cedge* edge, int k, double* out, const cedge_point_rec& pt);
// The point and orders 1 to k (1 or 2) of a PPOLY segment's own curve at a
// finite t from one Horner sweep: point first, then the k derivatives.  Bit
// for bit what cedge_seg_point and ppoly_seg_derivs give apart.  The segment
// must have its data.
void ppoly_point_derivs(const cedge* seg, int k, double t, double* out);
// The quotient rule of X/W, Y/W, Z/W; a zero weight gives non-finite values.
int rat_seg_derivs(const cedge* edge, int k, double* out, const cedge_point_rec& pt);
// The segment's own callbacks serve the orders they have; one and two orders
// beyond the last callback come from central differences of it (step 1e-4),
// higher orders are 0.  -1 with infinite vectors without callbacks.
int function_seg_derivs(const cedge* seg, int k, double* out, double t);

// The segment pt.seg of edge's cedge and the parameter of pt, -1 left as it
// is when the point is at neither end; null for an index outside the cedge.
const cedge* cedge_seg_at(const cedge* edge, const cedge_point_rec& pt, double* t);
