// The plane of a curve joining two points with given normals.
#pragma once

#include "numerics/geom.h"

// The plane through p0 that holds the chord p1 - p0 and the part of
// n0 + n1 across the chord: with X and Y two unit axes across the chord,
// a = atan(((n0 + n1) . Y) / ((n0 + n1) . X)) taken into [0, pi) gives the
// unit normal cos(a) Y - sin(a) X and the offset -normal . p0.  A zero
// chord is taken along z.
void conic_local_frame(plane3* out, point3 p0, point3 p1, point3 n0, point3 n1);
