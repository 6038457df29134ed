// The 12-value affine map of the curve code: the images of the x, y and z
// axes, then the origin; (x, y, z) maps to x a0 + y a1 + z a2 + o.
#pragma once

#include "numerics/geom.h"

inline point3 affine_linear(const double* m, point3 v)
{
    return {v.x * m[0] + v.y * m[3] + v.z * m[6], v.x * m[1] + v.y * m[4] + v.z * m[7],
            v.x * m[2] + v.y * m[5] + v.z * m[8]};
}

inline point3 affine_point(const double* m, point3 p)
{
    const point3 r = affine_linear(m, p);
    return {r.x + m[9], r.y + m[10], r.z + m[11]};
}
