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

// The plane n . p + d = 0 (plane = n, d) in the local coordinates of the
// map m: a local point q lies on the result exactly when its image does on
// the plane.  No normalisation; a null map leaves the plane as it is.
inline void plane_to_xform_frame(double out[4], const double plane[4], const double* m)
{
    const double a = plane[0], b = plane[1], c = plane[2], d = plane[3];
    if (!m)
    {
        out[0] = a, out[1] = b, out[2] = c, out[3] = d;
        return;
    }
    out[0] = m[0] * a + m[1] * b + m[2] * c;
    out[1] = m[3] * a + m[4] * b + m[5] * c;
    out[2] = m[6] * a + m[7] * b + m[8] * c;
    out[3] = d + m[9] * a + m[10] * b + m[11] * c;
}
