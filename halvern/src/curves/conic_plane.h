// The plane of a planar conic segment from its end data.
#pragma once

#include "numerics/geom.h"

// The plane N.x + out4[3] = 0 through p0 that contains the chord p0 p1 and
// the sum of the end tangents (N = out4[0..2], unit length).  When the
// tangent sum runs along the chord any plane containing the chord serves.
void conic_plane(double out4[4], point3 p0, point3 p1, point3 t0, point3 t1);
