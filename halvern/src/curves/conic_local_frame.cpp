#include "curves/conic_local_frame.h"

#include <cmath>

void conic_local_frame(plane3* out, point3 p0, point3 p1, point3 n0, point3 n1)
{
    point3 chord = point3_normalize(point3_sub(p1, p0));
    if (chord.x == 0 && chord.y == 0 && chord.z == 0)
        chord.z = 1;
    mat3 frame;
    frame_from_axis(&frame, chord.x, chord.y, chord.z);
    // The frame's first two axes (its columns) lie across the chord.
    const point3 x{frame.m[0], frame.m[3], frame.m[6]};
    const point3 y{frame.m[1], frame.m[4], frame.m[7]};
    const point3 sum = point3_add(n0, n1);
    double a = std::atan(point3_dot(sum, y) / point3_dot(sum, x));
    if (std::isnan(a))
        a = 0;
    if (a < 0)
        a += M_PI;
    out->n = point3_sub(point3_scale(std::cos(a), y), point3_scale(std::sin(a), x));
    out->d = -point3_dot(out->n, p0);
}
