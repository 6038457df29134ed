// Derivatives in the segment parameter of a segment's own curve: the curve
// in its definition space, before its pre-map, its surface, the scale of an
// implicit polynomial and its map.  The derivative evaluators of every order
// start here, as the point evaluators start at cedge_seg_point.
#pragma once

struct cedge;
struct cedge_point_rec;

// Orders 1 to n (n <= 4) at pt (segment pt.seg of edge's cedge, its local
// point and parameter) into n consecutive 3-vectors, order 1 first.  false
// (out then undefined) for a segment index outside the cedge, OFFSET, an
// INTERSECTION in space form or beyond order 2, a TRIGCIRCLE without data
// and per-type failures.  A BSPLINE segment without its record stands still:
// zeros.  GSELLIPS gives no fourth order (0), a FUNCTION what its callbacks
// and their differences give.
bool seg_local_derivs(const cedge* edge, const cedge_point_rec& pt, int n, double* out);
