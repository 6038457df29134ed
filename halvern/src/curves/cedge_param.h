// The global parameter of a curved edge, normalised to [0, 1]: mapped onto
// the segments' own ranges when the head has an explicit range, otherwise
// shared out over the segments in proportion to their parameter lengths.
#pragma once

#include <cstdint>

struct cedge;
struct cedge_point_rec;

// (head t_start, last t_end) when they differ, else (0, 1); either output may
// be null.
void cedge_param_domain(const cedge* c, double* lo, double* hi);

// A segment and its local parameter for the global value x.  Values before
// the start or past the end extrapolate in the first or last segment; an
// explicit-range value that no segment holds gives (-1, -1).
struct cedge_seg_param
{
    int32_t seg;
    double t;
};
cedge_seg_param cedge_param_to_segment(cedge* head, double x);

// The global parameter of the foot of P on the curve, found by Newton's
// method segment by segment from the position of the global value x on; +inf
// when no segment yields a foot inside its range.
double cedge_foot_param(cedge* head, double x, const double P[3]);

// The point of the cedge nearest to P, refined on its own segment unless it
// lies at an end of the domain.
void cedge_distance_query_range(cedge_point_rec* out, const cedge* c, double tol1, double tol2, const double P[3]);
