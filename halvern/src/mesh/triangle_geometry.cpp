/*
 * Measures angles of triangles and between triangles that share an edge, in radians or as cosines.
 * Degenerate input is reported through non-finite values, so callers must test for them.
 */
#include "mesh/triangle_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
} // namespace

void triangle_angle_cosines(double cosines[3], const double p0[3], const double p1[3], const double p2[3],
                            double sides[3])
{
    const double* p[3] = {p0, p1, p2};
    double e[3][3]; // e[i] = p[i + 1] - p[i]
    double len[3];
    for (int i = 0; i < 3; ++i)
    {
        for (int k = 0; k < 3; ++k)
            e[i][k] = p[(i + 1) % 3][k] - p[i][k];
        len[i] = std::sqrt(dot(e[i], e[i]));
    }
    // With a right angle at p0 and both legs 1, the cosines are 0, 0.707 and 0.707.
    for (int i = 0; i < 3; ++i)
    {
        // The corner between side i (to the next corner) and the reversed
        // side i + 2 (to the previous corner).
        const int j = (i + 2) % 3;
        const double c = -dot(e[i], e[j]) / (len[i] * len[j]);
        // Rounding can push a cosine just past 1, where acos gives NaN. A corner on a zero-length
        // side stays NaN.
        cosines[i] = std::isfinite(c) ? std::clamp(c, -1.0, 1.0) : c;
    }
    if (sides)
        std::copy(len, len + 3, sides);
}

double triangle_min_angle(const double p0[3], const double p1[3], const double p2[3])
{
    double c[3];
    triangle_angle_cosines(c, p0, p1, p2, nullptr);
    // Stays infinite when no corner has a finite cosine, as when all three points coincide.
    double smallest = std::numeric_limits<double>::infinity();
    for (const double x : c)
        if (std::isfinite(x))
            smallest = std::min(smallest, std::acos(x));
    return smallest;
}

// Angle between the parts of pr and ps perpendicular to edge pq: pi for coplanar triangles on
// opposite sides, 0 when folded together.
double edge_dihedral_angle(const double p[3], const double q[3], const double r[3], const double s[3])
{
    double e[3], pr[3], ps[3];
    for (int k = 0; k < 3; ++k)
    {
        e[k] = q[k] - p[k];
        pr[k] = r[k] - p[k];
        ps[k] = s[k] - p[k];
    }
    const double ee = dot(e, e);
    const double fr = dot(pr, e) / ee, fs = dot(ps, e) / ee;
    double a[3], b[3];
    for (int k = 0; k < 3; ++k)
    {
        a[k] = pr[k] - fr * e[k];
        b[k] = ps[k] - fs * e[k];
    }
    const double la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b));
    // Negated so that the NaN from a zero-length edge is caught too.
    if (!(la >= 1e-13) || !(lb >= 1e-13))
        return std::numeric_limits<double>::quiet_NaN();
    return std::acos(std::clamp(dot(a, b) / (la * lb), -1.0, 1.0));
}
