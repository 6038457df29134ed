#include "runtime/Line.h"

#include <algorithm>
#include <cmath>

namespace
{

template <typename P, typename T> P Lerp(const P& start, const P& end, T t)
{
    if (t == 0)
    {
        return start;
    }
    if (t == 1)
    {
        return end;
    }
    return start + (end - start) * t;
}

template <typename P, typename T> bool FootParameter(const P& start, const P& end, const P& point, T& t)
{
    const P u = end - start;
    const T lengthSq = u.LengthSq();
    if (lengthSq < T(c_ZeroLengthSq))
    {
        return false;
    }
    t = (point - start).Dot(u) / lengthSq;
    return true;
}

} // namespace

template <typename T> void BaseLine3D<T>::Normalize()
{
    const BasePoint3D<T> u = end - start;
    if (u.LengthSq() < T(c_ZeroLengthSq))
    {
        return;
    }
    end = start + u.Normalized();
}

template <typename T> BasePoint3D<T> BaseLine3D<T>::Evaluate(T t) const
{
    return Lerp(start, end, t);
}

template <typename T> bool BaseLine3D<T>::ParamOfClosestPoint(const BasePoint3D<T>& point, T& t) const
{
    return FootParameter(start, end, point, t);
}

template <typename T> bool BaseLine3D<T>::ClosestPoint(const BasePoint3D<T>& point, BasePoint3D<T>& out) const
{
    T t;
    if (!ParamOfClosestPoint(point, t))
    {
        return false;
    }
    out = Evaluate(t);
    return true;
}

template <typename T> T BaseLine3D<T>::DistanceSq(const BasePoint3D<T>& point) const
{
    BasePoint3D<T> foot;
    if (!ClosestPoint(point, foot))
    {
        return 0;
    }
    return (point - foot).LengthSq();
}

template <typename T> bool BaseLine3D<T>::IsPointOnLine(const BasePoint3D<T>& point, T tol, T* t) const
{
    T param;
    if (!ParamOfClosestPoint(point, param) || !((point - Evaluate(param)).Length() < tol))
    {
        return false;
    }
    if (t)
    {
        *t = param;
    }
    return true;
}

template <typename T> bool BaseLine3D<T>::IsPointOnLineSegment(const BasePoint3D<T>& point, T tol, T* t) const
{
    T param;
    if (!ParamOfClosestPoint(point, param))
    {
        return false;
    }
    param = std::clamp(param, T(0), T(1));
    if (!((point - Evaluate(param)).Length() < tol))
    {
        return false;
    }
    if (t)
    {
        *t = param;
    }
    return true;
}

template <typename T> bool BaseLine3D<T>::ParamOfClosestPoint(const BaseLine3D& other, T& t, T* s) const
{
    const BasePoint3D<T> u = end - start;
    const BasePoint3D<T> v = other.end - other.start;
    const BasePoint3D<T> w = start - other.start;
    const T uu = u.Dot(u);
    const T uv = u.Dot(v);
    const T vv = v.Dot(v);
    const T uw = u.Dot(w);
    const T vw = v.Dot(w);
    const T den = uu * vv - uv * uv;
    if (den < T(c_ParallelLineDenominator))
    {
        return false;
    }
    t = (uv * vw - vv * uw) / den;
    if (s)
    {
        *s = (uu * vw - uv * uw) / den;
    }
    return true;
}

template <typename T>
bool BaseLine3D<T>::Intersect(const BaseLine3D& other, T tol, BasePoint3D<T>* point, T* t, T* s) const
{
    T tt;
    T ss;
    if (!ParamOfClosestPoint(other, tt, &ss))
    {
        return false;
    }
    const BasePoint3D<T> p = Evaluate(tt);
    if ((other.Evaluate(ss) - p).LengthSq() > tol * tol)
    {
        return false;
    }
    if (point)
    {
        *point = p;
    }
    if (t)
    {
        *t = tt;
    }
    if (s)
    {
        *s = ss;
    }
    return true;
}

template <typename T> BasePoint2D<T> BaseLine2D<T>::Evaluate(T t) const
{
    return Lerp(start, end, t);
}

template <typename T> bool BaseLine2D<T>::ParamOfClosestPoint(const BasePoint2D<T>& point, T& t) const
{
    return FootParameter(start, end, point, t);
}

template <typename T> bool BaseLine2D<T>::ClosestPoint(const BasePoint2D<T>& point, BasePoint2D<T>& out) const
{
    T t;
    if (!ParamOfClosestPoint(point, t))
    {
        return false;
    }
    out = Evaluate(t);
    return true;
}

template <typename T>
bool BaseLine2D<T>::Intersect(const BaseLine2D& other, BasePoint2D<T>* point, T* t, T* s) const
{
    const BasePoint2D<T> u = end - start;
    const BasePoint2D<T> g = other.end - other.start;
    const T den = u.y * g.x - u.x * g.y;
    if (std::abs(den) < T(c_ParallelLineDenominator))
    {
        return false;
    }
    const T fy = other.start.y - start.y;
    const T fx = other.start.x - start.x;
    const T tt = (g.x * fy - g.y * fx) / den;
    if (t)
    {
        *t = tt;
    }
    if (s)
    {
        *s = (u.x * fy - u.y * fx) / den;
    }
    if (point)
    {
        *point = Evaluate(tt);
    }
    return true;
}

template struct BaseLine3D<double>;
template struct BaseLine2D<double>;
