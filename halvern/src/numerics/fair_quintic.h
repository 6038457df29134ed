// A fair curve of quintic segments through points on a surface: every span
// between two points becomes a quintic y(t), z(t) over x = L t in a local
// frame, and the curvature vectors at the points, which are not given, are
// chosen to minimise the summed squared third derivatives of the segments.
#pragma once

#include "numerics/geom.h"

#include <cstdint>

struct cedge;

// One segment, in the local frame of its span.
struct fair_quintic_segment
{
    double xform[12];  // local x, y and z axes in world coordinates, then the start point
    double end[3];     // the end point (L, Y1, Z1); the segment starts at the local origin
    double t0[3];      // start tangent (1, y'(0), z'(0)), slopes along x
    double t1[3];      // end tangent (1, y'(L), z'(L))
    double coeffs[12]; // y(t) then z(t), quintics highest power first, t = x / L in [0, 1]
};

// The segments through n points with their curve tangents and surface
// normals: n - 1 for an open curve, n for a closed one, as an hvec.  Null for
// fewer than two points, for a span without length or a tangent without a
// component along its span (the segments are graphs over the span), or when
// memory runs out.
fair_quintic_segment* fair_quintic_segments(const point3* points, const point3* tangents,
                                            const point3* normals, int n, int closed);

// The fair curve as a curved edge: one POLY segment per span, in the span's
// local frame (start at the origin, end at (L, Y1, Z1), tangents (1, y', z'),
// six coefficients of y(t) and then of z(t), t = x / L), with the span's
// frame and start point as its transform.  Null where fair_quintic_segments
// gives null.
cedge* cedge_fair_quintic_through_points(const point3* points, const point3* tangents, const point3* normals,
                                         int n, int closed);

// One entry of a sparse matrix row.
struct sparse_entry
{
    double value;
    int32_t column;
};

// -1, 0 or 1 by ascending column, for qsort.
int sparse_entry_compare(const void* a, const void* b);
