// Second derivative of a curved edge's final point, with respect to the
// segment parameter or to arc length (the curvature vector).
#pragma once

struct cedge;
struct cedge_point_rec;

// At the curve point pt (local point, parameter t or -1, segment pt.seg of
// edge's cedge): deriv_flag 1 gives d2/dt2, 0 the curvature vector.  Both
// follow the segment's whole map chain: pre-map, surface (curves in a
// parameter plane), implicit scale, map and fixed z.  LIN and OFFSET give
// zero; a segment index outside the cedge or a point that cannot be
// evaluated gives infinite values.
void cedge_seg_deriv2(double out[3], const cedge* edge, const cedge_point_rec& pt);

// The curvature vector at the start (flag 0) or end (flag not 0) of a
// curved edge; infinite for a null cedge.
void cedge_end_curvature(double out[3], const cedge* c, int flag);
