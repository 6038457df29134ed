// Inside test of a closed planar curve by the side of its nearest point.
#pragma once

#include <cstdint>

struct cedge;

// 1 when (x, y) lies on the left of the closed planar curve (inside a
// counter-clockwise curve) or on it; 0 outside, for a non-finite point, and
// with a message for a curve with a non-planar segment.  At a corner where
// two segments are equally near, the point is inside only when it is on the
// left of both.
int32_t point_in_closed_planar_curve(const cedge* c, double x, double y);
