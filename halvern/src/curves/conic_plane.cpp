#include "curves/conic_plane.h"

#include <cmath>
#include <numbers>

void conic_plane(double out4[4], point3 p0, point3 p1, point3 t0, point3 t1)
{
    const point3 d = point3_sub(p1, p0);
    const double w = point3_norm(d);
    mat3 f;
    frame_from_axis(&f, d.x, d.y, d.z);
    const point3 X{f.m[0], f.m[3], f.m[6]}, Y{f.m[1], f.m[4], f.m[7]};
    const point3 v = point3_add(point3_scale(w, point3_add(t0, t1)), d);
    const double vx = point3_dot(v, X), vy = point3_dot(v, Y);
    // The part of v across the chord fixes the plane; without one, the
    // plane through the chord and Y is taken.
    const double across = std::hypot(vx, vy);
    double theta = 0;
    if (across > 1e-13 * std::fmax(1.0, point3_norm(v)))
    {
        theta = std::atan(vy / vx);
        if (theta < 0)
            theta += std::numbers::pi;
    }
    const point3 n = point3_sub(point3_scale(std::cos(theta), Y), point3_scale(std::sin(theta), X));
    out4[0] = n.x;
    out4[1] = n.y;
    out4[2] = n.z;
    out4[3] = -point3_dot(n, p0);
}
