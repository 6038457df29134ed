#pragma once

// Lines given by two points. Parameter t runs along the line: 0 at the start, 1 at
// the end; other values address the infinite line through both points.

#include "runtime/Point.h"

// The line-line denominator under which two lines count as parallel. It is
// absolute and grows with the fourth power of the lines' lengths, so two skew
// lines shorter than about 0.001 already count as parallel.
inline constexpr double c_ParallelLineDenominator = 1e-12;

// Orders doubles as < does, except that NaN sorts after every number and equals
// every other NaN. Keys with NaN so keep ordered sets and maps well defined
// instead of breaking the ordering for every other key.
template <typename T> constexpr bool FiniteFirstLess(T a, T b)
{
    if (a != a)
    {
        return false;
    }
    if (b != b)
    {
        return true;
    }
    return a < b;
}

template <typename T> struct BaseLine3D
{
    BasePoint3D<T> start;
    BasePoint3D<T> end;

    // Unit vector from start to end; zero for a degenerate line.
    BasePoint3D<T> GetDir() const { return (end - start).Normalized(); }
    // Moves the end to unit distance from the start; nothing for a degenerate line.
    void Normalize();
    // The exact start at t = 0 and the exact end at t = 1.
    BasePoint3D<T> Evaluate(T t) const;
    bool IsFinite() const { return start.IsFinite() && end.IsFinite(); }

    // The foot of the perpendicular from point onto the infinite line; false for a
    // degenerate line (outputs untouched).
    bool ParamOfClosestPoint(const BasePoint3D<T>& point, T& t) const;
    bool ClosestPoint(const BasePoint3D<T>& point, BasePoint3D<T>& out) const;
    // Squared distance to the infinite line; 0 for a degenerate line.
    T DistanceSq(const BasePoint3D<T>& point) const;
    // Whether the point is strictly closer than tol to the infinite line or, with
    // the parameter clamped to [0, 1], to the segment. False for a degenerate line.
    bool IsPointOnLine(const BasePoint3D<T>& point, T tol, T* t = nullptr) const;
    bool IsPointOnLineSegment(const BasePoint3D<T>& point, T tol, T* t = nullptr) const;

    // Closest approach of two infinite lines: t on this line, s on the other; false
    // when they are parallel.
    bool ParamOfClosestPoint(const BaseLine3D& other, T& t, T* s = nullptr) const;
    // True when the infinite lines pass within tol of each other (equality counts);
    // point receives the closest point on this line.
    bool Intersect(const BaseLine3D& other, T tol, BasePoint3D<T>* point = nullptr, T* t = nullptr,
                   T* s = nullptr) const;

    // Lexicographic on start then end (x, y, z); see FiniteFirstLess for NaN.
    friend bool operator<(const BaseLine3D& a, const BaseLine3D& b)
    {
        const T lhs[6] = {a.start.x, a.start.y, a.start.z, a.end.x, a.end.y, a.end.z};
        const T rhs[6] = {b.start.x, b.start.y, b.start.z, b.end.x, b.end.y, b.end.z};
        for (int i = 0; i < 6; ++i)
        {
            if (FiniteFirstLess(lhs[i], rhs[i]))
            {
                return true;
            }
            if (FiniteFirstLess(rhs[i], lhs[i]))
            {
                return false;
            }
        }
        return false;
    }
    // Exact: −0 equals 0, a NaN is never equal.
    friend bool operator==(const BaseLine3D&, const BaseLine3D&) = default;
};

template <typename T> struct BaseLine2D
{
    BasePoint2D<T> start;
    BasePoint2D<T> end;

    BasePoint2D<T> Evaluate(T t) const;
    bool ParamOfClosestPoint(const BasePoint2D<T>& point, T& t) const;
    bool ClosestPoint(const BasePoint2D<T>& point, BasePoint2D<T>& out) const;
    // Intersection of the two infinite lines; false when parallel (|cross| < 1e-12).
    bool Intersect(const BaseLine2D& other, BasePoint2D<T>* point = nullptr, T* t = nullptr,
                   T* s = nullptr) const;
};
