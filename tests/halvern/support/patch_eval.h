// Points and normals of patch records (three coefficient nets) for the
// patch tests.
#pragma once

#include "numerics/bipoly.h"
#include "runtime/hvec.h"

#include <array>
#include <cmath>

using vec3 = std::array<double, 3>;

inline vec3 patch_point(double* const* patch, double u, double v)
{
    return {bipoly_eval(patch[0], u, v), bipoly_eval(patch[1], u, v), bipoly_eval(patch[2], u, v)};
}

// The partial derivative in u (direction 0) or v (1).
inline vec3 patch_partial(double* const* patch, int direction, double u, double v)
{
    vec3 d;
    for (int c = 0; c < 3; ++c)
    {
        double* deriv = poly_array_derivative(patch[c], direction);
        d[size_t(c)] = bipoly_eval(deriv, u, v);
        hvec_free(deriv);
    }
    return d;
}

inline vec3 cross(const vec3& a, const vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline double norm(const vec3& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

inline double distance(const vec3& a, const vec3& b)
{
    return norm({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
}

inline vec3 patch_normal(double* const* patch, double u, double v)
{
    const vec3 n = cross(patch_partial(patch, 0, u, v), patch_partial(patch, 1, u, v));
    const double len = norm(n);
    return {n[0] / len, n[1] / len, n[2] / len};
}

// Angle between two unit vectors, accurate for small angles.
inline double angle_between(const vec3& a, const vec3& b)
{
    return std::atan2(norm(cross(a, b)), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}
