// Where a planar conic segment joining two points with given end tangents
// lies in space.
#pragma once

#include <cstdint>

// A 12-value affine map (axis images, then origin P0; lib_malloc, owned by
// the caller) from the conic's local plane to space: the plane fitted to
// the points and their tangents, turned so that the chord lies on the local
// x axis with the tangents balanced about it.  The local plane is z = 0 in
// planar mode (planar set and no normals), else y = 0, the frame then also
// carrying the in-plane normals (given, or the plane normal crossed with
// the tangents).  points: P0, P1; tangents: T0 leaving P0, T1 arriving at
// P1; normals N0, N1 or null.  Null, with a message, for coincident points,
// a zero or non-finite tangent, or non-finite input; null without memory.
double* conic_segment_xform(const double points[6], const double tangents[6], const double* normals,
                            int32_t planar);
