#pragma once

// Points and vectors in two, three and four dimensions. The same types serve as
// points and as vectors; they are plain values (no heap, no virtuals) used on
// every thread. The model uses double; float instances exist for the renderer.

#include <cmath>

// A squared length under this counts as zero: a vector, axis or normal this short
// has no usable direction.
inline constexpr double c_ZeroLengthSq = 1e-24;

template <typename T> struct BasePoint2D
{
    T x = 0;
    T y = 0;

    friend constexpr BasePoint2D operator+(const BasePoint2D& a, const BasePoint2D& b)
    {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr BasePoint2D operator-(const BasePoint2D& a, const BasePoint2D& b)
    {
        return {a.x - b.x, a.y - b.y};
    }
    friend constexpr BasePoint2D operator-(const BasePoint2D& a) { return {-a.x, -a.y}; }
    friend constexpr BasePoint2D operator*(const BasePoint2D& a, T s) { return {a.x * s, a.y * s}; }
    friend constexpr BasePoint2D operator*(T s, const BasePoint2D& a) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(const BasePoint2D&, const BasePoint2D&) = default;

    constexpr T Dot(const BasePoint2D& o) const { return x * o.x + y * o.y; }
    // The z component of the 3D cross product: positive when o lies counter-clockwise of this.
    constexpr T Cross(const BasePoint2D& o) const { return x * o.y - y * o.x; }
    constexpr T LengthSq() const { return x * x + y * y; }
    T Length() const
    {
        const T sq = LengthSq();
        return sq > 0 ? std::sqrt(sq) : T(0);
    }
};

template <typename T> struct BasePoint3D
{
    T x = 0;
    T y = 0;
    T z = 0;

    friend constexpr BasePoint3D operator+(const BasePoint3D& a, const BasePoint3D& b)
    {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr BasePoint3D operator-(const BasePoint3D& a, const BasePoint3D& b)
    {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr BasePoint3D operator-(const BasePoint3D& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr BasePoint3D operator*(const BasePoint3D& a, T s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr BasePoint3D operator*(T s, const BasePoint3D& a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr BasePoint3D operator/(const BasePoint3D& a, T s) { return {a.x / s, a.y / s, a.z / s}; }
    friend constexpr bool operator==(const BasePoint3D&, const BasePoint3D&) = default;

    constexpr BasePoint3D& operator+=(const BasePoint3D& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr BasePoint3D& operator-=(const BasePoint3D& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr BasePoint3D& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    constexpr T Dot(const BasePoint3D& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: x axis × y axis = z axis.
    constexpr BasePoint3D Cross(const BasePoint3D& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr T LengthSq() const { return x * x + y * y + z * z; }
    T Length() const
    {
        const T sq = LengthSq();
        return sq > 0 ? std::sqrt(sq) : T(0);
    }
    T DistanceTo(const BasePoint3D& o) const { return (o - *this).Length(); }

    // Makes the vector unit length; a zero vector stays zero, so this never fails
    // and never produces NaN from a zero length.
    BasePoint3D& Normalize()
    {
        const T length = Length();
        if (length > 0)
        {
            x /= length;
            y /= length;
            z /= length;
        }
        return *this;
    }
    BasePoint3D Normalized() const
    {
        BasePoint3D result = *this;
        return result.Normalize();
    }

    // True when none of x, y, z is NaN or infinite.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

// A homogeneous point: the Euclidean point is (x/w, y/w, z/w). Rational control
// points are stored weighted, (w·x, w·y, w·z, w).
template <typename T> struct BasePoint4D
{
    T x = 0;
    T y = 0;
    T z = 0;
    T w = 0;

    friend constexpr bool operator==(const BasePoint4D&, const BasePoint4D&) = default;

    // The Euclidean point, divided by w without a guard: callers pass w ≠ 0.
    constexpr BasePoint3D<T> Dehomogenize() const { return {x / w, y / w, z / w}; }
};

inline constexpr BasePoint3D<double> c_Origin{0, 0, 0};
inline constexpr BasePoint3D<double> c_XAxis{1, 0, 0};
inline constexpr BasePoint3D<double> c_YAxis{0, 1, 0};
inline constexpr BasePoint3D<double> c_ZAxis{0, 0, 1};
inline constexpr BasePoint2D<double> c_Origin2D{0, 0};
inline constexpr BasePoint2D<double> c_XAxis2D{1, 0};
inline constexpr BasePoint2D<double> c_YAxis2D{0, 1};
