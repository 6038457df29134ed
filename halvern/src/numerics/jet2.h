// Second-order jets: a value with its first and second derivatives in one
// variable, carried exactly through arithmetic.  A construction written once
// over jets yields its value and its exact first and second derivatives;
// inputs whose derivatives are not known are given zero derivatives, which
// leaves every lower order of the result exact.
#pragma once

#include "numerics/geom.h"

#include <cmath>

struct jet2
{
    double v = 0, d = 0, dd = 0;
};

inline jet2 jet_const(double x)
{
    return {x, 0, 0};
}
inline jet2 operator+(jet2 a, jet2 b)
{
    return {a.v + b.v, a.d + b.d, a.dd + b.dd};
}
inline jet2 operator-(jet2 a, jet2 b)
{
    return {a.v - b.v, a.d - b.d, a.dd - b.dd};
}
inline jet2 operator-(jet2 a)
{
    return {-a.v, -a.d, -a.dd};
}
inline jet2 operator*(double s, jet2 a)
{
    return {s * a.v, s * a.d, s * a.dd};
}
inline jet2 operator*(jet2 a, jet2 b)
{
    return {a.v * b.v, a.d * b.v + a.v * b.d, a.dd * b.v + 2 * a.d * b.d + a.v * b.dd};
}
inline jet2 operator/(jet2 a, jet2 b)
{
    const double q = a.v / b.v;
    const double q1 = (a.d - q * b.d) / b.v;
    return {q, q1, (a.dd - 2 * q1 * b.d - q * b.dd) / b.v};
}
inline jet2 jet_sqrt(jet2 a)
{
    const double s = std::sqrt(a.v);
    const double s1 = a.d / (2 * s);
    return {s, s1, (a.dd - 2 * s1 * s1) / (2 * s)};
}
inline jet2 jet_cos(jet2 a)
{
    const double c = std::cos(a.v), s = std::sin(a.v);
    return {c, -s * a.d, -c * a.d * a.d - s * a.dd};
}
inline jet2 jet_sin(jet2 a)
{
    const double c = std::cos(a.v), s = std::sin(a.v);
    return {s, c * a.d, -s * a.d * a.d + c * a.dd};
}
inline jet2 jet_atan2(jet2 y, jet2 x)
{
    const double r2 = x.v * x.v + y.v * y.v;
    const double num = x.v * y.d - y.v * x.d;
    const double num1 = x.v * y.dd - y.v * x.dd;
    const double r21 = 2 * (x.v * x.d + y.v * y.d);
    return {std::atan2(y.v, x.v), num / r2, (num1 * r2 - num * r21) / (r2 * r2)};
}

// A 3-vector of jets.
struct jet3
{
    jet2 x, y, z;
};

// (value, first, second derivative) as three vectors.
inline jet3 jet3_of(point3 p, point3 d, point3 dd)
{
    return {{p.x, d.x, dd.x}, {p.y, d.y, dd.y}, {p.z, d.z, dd.z}};
}
inline point3 jet3_value(const jet3& a)
{
    return {a.x.v, a.y.v, a.z.v};
}
inline point3 jet3_d(const jet3& a)
{
    return {a.x.d, a.y.d, a.z.d};
}
inline point3 jet3_dd(const jet3& a)
{
    return {a.x.dd, a.y.dd, a.z.dd};
}
inline jet3 operator+(const jet3& a, const jet3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline jet3 operator-(const jet3& a, const jet3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline jet3 operator*(jet2 s, const jet3& a)
{
    return {s * a.x, s * a.y, s * a.z};
}
inline jet3 operator*(double s, const jet3& a)
{
    return {s * a.x, s * a.y, s * a.z};
}
inline jet2 jet_dot(const jet3& a, const jet3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline jet3 jet_cross(const jet3& a, const jet3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// a / |a|; a vector of length 0 is returned unchanged.
inline jet3 jet_normalize(const jet3& a)
{
    const jet2 n2 = jet_dot(a, a);
    if (n2.v == 0)
        return a;
    const jet2 inv = jet_const(1) / jet_sqrt(n2);
    return inv * a;
}
