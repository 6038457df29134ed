// Bounds on how far a segment's points lie from a plane, so that a search
// can pass over a segment that cannot meet it.
#pragma once

struct cedge;

// The range [*lo, *hi] that n . P(t) + d takes over the segment's own
// parameter range (its points P in world coordinates, plane = n, d): the
// control points of a B-spline span with positive weights, the exact
// extremes of a circular arc.  false when the segment's type or maps give
// no such bound.
bool seg_plane_bound(const cedge* seg, const double plane[4], double* lo, double* hi);
