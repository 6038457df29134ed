// INTERSECTION segments: arcs of the intersection curve of two parametric
// surfaces, stored by their end points and the surface parameters at both
// ends.  The point at t is where the curve crosses the plane perpendicular
// to the chord p0 p1 at p0 + t (p1 - p0).
#pragma once

struct cedge;
struct cedge_point_rec;

// (u1, v1, u2, v2) on the first and second surface at t: a predictor step
// from the nearer end, then Newton's method.  Every failure (no step of the
// wanted sign, a surface point that cannot be evaluated, divergence, no
// convergence) gives +infinity four times.
void intersection_seg_uv(double out[4], const cedge* seg, double t);

// First and second derivatives in t of the segment named by pt.seg (edge is
// any segment of the cedge), at pt.t (-1: taken from the point when it is
// an end point).  planar 1 or 2: the parameter-plane derivatives (u', v', 0)
// of that surface; otherwise the space derivatives, mapped through the
// linear part of the segment's xform.  0; -1 with (+inf, +inf, +inf) when
// pt.seg is not an INTERSECTION segment of the cedge.
int intersection_seg_deriv1(double out[3], const cedge* edge, const cedge_point_rec& pt);
int intersection_seg_deriv2(double out[3], const cedge* edge, const cedge_point_rec& pt);
// The curvature vector of that segment at pt, in the same frame as its
// derivatives: planar 1 or 2 in the parameter plane (z = 0), otherwise in
// space after the segment's xform.  0, or -1 as above.
int intersection_seg_curvature(double out[3], const cedge* edge, const cedge_point_rec& pt);
