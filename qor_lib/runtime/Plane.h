#pragma once

// The plane a·x + b·y + c·z + d = 0. The normal (a, b, c) is normally unit length,
// so that n·p + d reads as a signed distance.

#include "runtime/Line.h"

// A plane-line denominator under this counts as parallel (absolute).
inline constexpr double c_ParallelPlaneDenominator = 1e-6;

template <typename T> struct BasePlane
{
    T a = 0;
    T b = 0;
    T c = 0;
    T d = 0;

    constexpr BasePlane() = default;
    constexpr BasePlane(T a_, T b_, T c_, T d_) : a(a_), b(b_), c(c_), d(d_) {}
    // Through point with the given (unit) normal: (n, −n·p).
    constexpr BasePlane(const BasePoint3D<T>& point, const BasePoint3D<T>& normal)
        : a(normal.x), b(normal.y), c(normal.z), d(-normal.Dot(point))
    {
    }

    constexpr BasePoint3D<T> Normal() const { return {a, b, c}; }
    // n·p + d: the signed distance for a unit normal.
    constexpr T Value(const BasePoint3D<T>& p) const { return a * p.x + b * p.y + c * p.z + d; }
    bool IsFinite() const { return Normal().IsFinite() && std::isfinite(d); }

    // Parameter on the infinite line where it meets the plane; false when the line
    // runs parallel to the plane.
    bool IntersectLine(const BaseLine3D<T>& line, T& t) const
    {
        const T den = (line.end - line.start).Dot(Normal());
        if (!(std::abs(den) >= T(c_ParallelPlaneDenominator)))
        {
            return false;
        }
        t = -Value(line.start) / den;
        return true;
    }

    bool IntersectLine(const BaseLine3D<T>& line, BasePoint3D<T>& point) const
    {
        T t;
        if (!IntersectLine(line, t))
        {
            return false;
        }
        point = MeetingPoint(line, t);
        return true;
    }

    // As IntersectLine, and false when the meeting point lies behind the start.
    bool IntersectRay(const BaseLine3D<T>& ray, BasePoint3D<T>& point) const
    {
        T t;
        if (!IntersectLine(ray, t) || t < 0)
        {
            return false;
        }
        point = MeetingPoint(ray, t);
        return true;
    }

    // On a plane normal to a world axis, sets that coordinate exactly, so a ray that
    // hits a world construction plane lands on it with no rounding left.
    void CleanupWorldPlaneIntersections(BasePoint3D<T>& point) const
    {
        if (std::abs(a) == 1 && b == 0 && c == 0)
        {
            point.x = -d / a;
        }
        else if (a == 0 && std::abs(b) == 1 && c == 0)
        {
            point.y = -d / b;
        }
        else if (a == 0 && b == 0 && std::abs(c) == 1)
        {
            point.z = -d / c;
        }
    }

    // Lexicographic on a, b, c, d; see FiniteFirstLess for NaN.
    friend bool operator<(const BasePlane& l, const BasePlane& r)
    {
        const T lhs[4] = {l.a, l.b, l.c, l.d};
        const T rhs[4] = {r.a, r.b, r.c, r.d};
        for (int i = 0; i < 4; ++i)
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

private:
    BasePoint3D<T> MeetingPoint(const BaseLine3D<T>& line, T t) const
    {
        BasePoint3D<T> point = line.start + (line.end - line.start) * t;
        CleanupWorldPlaneIntersections(point);
        return point;
    }
};
