// Curved edges through points: straight segments, or Hermite spans that
// match given tangents (and higher derivatives) at the points.  A span is a
// POLY segment in graph form y = f(x) (z = g(x) in space) in a local frame
// whose x axis balances the two end tangents about the chord.
#pragma once

#include "curves/cedge.h"

#include <cstdint>

// One LIN segment from p0 to p1; null without memory.
cedge* cedge_line(const double p0[3], const double p1[3]);
// LIN segments through 2-D points (z = 0), closing back to the first point
// when closed is set; null for no points, no segment or no memory.
cedge* cedge_polyline_2d(const double (*points)[2], int32_t n, int32_t closed);

// The rotation by -(phi + f) that puts the chord P1 - P0 on the x axis with
// the tangents a and b balanced about it (b is normally the negated end
// tangent).  r = (c, -s, s, c) applies as v.x (c, -s) + v.y (s, c); p1 is
// replaced by the rotated chord, a and b by the rotated tangents.
void rotation2d_balancing_tangents(const double p0[2], double p1[2], double a[2], double b[2], double r[4]);

// The point rotated right-handedly about coordinate axis 0, 1 or 2; quarter
// turns are exact component swaps; another axis or angle 0 copies it.
void point_rotate_about_axis(double out[3], int axis, double angle, const double p[3]);

// Hermite spans in the plane through n points with their tangents:
// cubic, quintic with second derivatives, degree 7 with second and third
// (third alone is not accepted).  Null, with a message, when a tangent is
// perpendicular to its balanced chord or data is missing, and null without
// memory.
cedge* cedge_from_points_tangents_2d(const double (*points)[2], const double (*tangents)[2],
                                     const double (*second)[2], int32_t n, int32_t closed,
                                     const double (*third)[2]);
// The same in space (cubic, or quintic with second derivatives), each span
// in the plane fitted to its ends and tangents; with polyline_only the
// straight polyline through the points.
cedge* cedge_from_points_tangents(const double (*points)[3], const double (*tangents)[3],
                                  const double (*second)[3], int32_t polyline_only, int32_t n, int32_t closed);
