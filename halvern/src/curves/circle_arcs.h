// Circular arcs as curved edges: exactly, as one TRIGCIRCLE segment, or as
// a chain of rational quadratic (RAT) segments of at most a quarter turn
// (the last up to 5 degrees longer).  Arc kind 0 is rational, 1 TRIGCIRCLE.
#pragma once

#include "curves/cedge.h"

#include <cstdint>

// k quarter circles of radius r about (cx, cy, 0), the i-th from angle
// i pi/2 to (i + 1) pi/2; null for k below 1 or no memory.
cedge* rational_quarter_arcs(int32_t k, double cx, double cy, double r);
// RAT segments for the arc of radius r about (cx, cy, 0) from angle 0
// through theta: whole quarter turns, then the remainder (a remainder below
// 5 degrees takes a quarter turn back; no whole quarter turn: one segment).
// theta 0 gives one segment of zero length; a negative theta is reported
// and gives null.
cedge* rational_circle_small_arc(double cx, double cy, double r, double theta);
// Counter-clockwise arc about the origin, radius |A|, from the direction of
// A to that of B: RAT segments, or one TRIGCIRCLE segment (a full circle
// when B points along A).
cedge* circle_arc_cedge(const double A[2], const double B[2]);
cedge* arc_cedge_from_points(const double A[2], const double B[2]);
// The shorter arc about C from P1 towards P2 in the plane of the three
// points.
cedge* circle_arc_about_centre(int32_t kind, const double C[3], const double P1[3], const double P2[3]);
// The arc from P1 to P2 about C projected into the plane n.x + d = 0; null
// when the sphere about C through P1 misses the plane.
cedge* circle_arc_in_plane(int32_t kind, const double P1[3], const double P2[3], const double C[3],
                           const double n[3], double d);
// circle_arc_in_plane about P3 in a plane chosen from the points: the plane
// of the three when P1 and P2 share x and y, else the vertical plane
// through P1 and P2.
cedge* circle_arc_3pt(int32_t kind, const double P1[3], const double P2[3], const double P3[3]);
// The centre of the arc of opening angle alpha through P1 and P2 in the
// plane with normal N.
void arc_centre_from_chord(double out[3], double alpha, const double P1[3], const double P2[3],
                           const double N[3]);
