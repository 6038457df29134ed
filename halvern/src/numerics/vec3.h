// Small value-type vector arithmetic for the mesh and conversion code.
#pragma once

#include <cmath>

struct vec3
{
    double x, y, z;
};

inline vec3 vec3_of(const double* p)
{
    return {p[0], p[1], p[2]};
}
inline vec3 operator-(vec3 a, vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double dot(vec3 a, vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline vec3 cross(vec3 a, vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm(vec3 a)
{
    return std::sqrt(dot(a, a));
}
// a scaled to length 1; a zero vector stays zero.
inline vec3 unit(vec3 a)
{
    const double n = norm(a);
    return n > 0 ? vec3{a.x / n, a.y / n, a.z / n} : a;
}
