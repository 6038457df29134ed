#pragma once

// The object edit frame as one viewport shows it, and the sprite squares of its grips.  Grips are numbered
// 0 = corner (0, 0), 1 = corner (width, 0), 2 = corner (0, height), 3 = corner (width, height) and
// 4 = the rotation grip above the middle of the top edge; the corner opposite corner g is 3 − g.

#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <cstdint>

inline constexpr int c_GripCount = 5;
inline constexpr int c_RotationGrip = 4;

struct GripData
{
    // Origin at grip 0's corner; x along the width, y along the height, z the normal.
    BaseParamPlane<double> frame;
    double width = 0;
    double height = 0;
    // Per grip: 1 when highlighted.
    uint8_t selected[c_GripCount] = {};
    // 1: scaling works from the opposite corner; 0: about the centre.
    uint32_t fromCorner = 0;

    // The world point of grip i's anchor; the origin of the world for any other i.
    BasePoint3D<double> EvaluateCorner(int i) const;
};

// One grip's sprite: a square of side `size` (world units) spanning plane.xaxis and plane.yaxis from
// plane.origin, its lower-left corner.
struct GripFrame
{
    BaseParamPlane<double> plane;
    double size = 0;
};
