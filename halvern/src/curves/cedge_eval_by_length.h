// Second derivative of a curved edge with respect to its normalised
// variable: the global parameter or the relative arc length, both over
// [0, 1], as the surfaces built from curved edges parametrise them.
#pragma once

struct cedge;
struct cedge_point_rec;

// out = L^2 cedge_seg_deriv2(seg, pos).  deriv_flag 0: L is the total arc
// length (the curvature vector scaled); 1: the global parameter's scale, the
// last t_end minus the head's t_start for explicit ranges, else the chained
// parameter lengths' sum over the position's segment's own.  seg is any
// segment of the cedge; the length caches of its segments are filled.
void cedge_eval_by_length(double out[3], cedge* seg, const cedge_point_rec& pos);

// That L: the derivative of the position's own variable (arc length for
// deriv_flag 0, the segment parameter otherwise) with respect to the
// normalised one.
double cedge_normalised_scale(cedge* seg, const cedge_point_rec& pos);
