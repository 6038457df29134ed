#include "kernel/BezierSurface.h"

#include "kernel/Bezier.h"

#include <cassert>
#include <utility>

namespace
{
using Point4 = BasePoint4D<double>;
using Point3 = BasePoint3D<double>;

Point4 Lerp(const Point4& a, const Point4& b, double s, double t)
{
    return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w};
}

// Below this squared length a direction counts as collapsed (1e-8 squared).
constexpr double c_DegenerateDirectionSq = 1e-8 * 1e-8;
// How far a parameter moves inward to get away from a collapsed edge.
constexpr double c_NormalNudge = 0.01;

double NudgeInward(double parameter)
{
    return parameter < 0.5 ? parameter + c_NormalNudge : parameter - c_NormalNudge;
}

// Splits the curve of order points (at least two) that starts at first and whose points lie stride
// apart, writing the halves with the same stride. The first level reads the curve's own points (every
// one of them before left, which may be the same array, is written past its first point); the later
// levels work in place. Known is the order when the compiler is to unroll the levels for it, 0 for
// any order.
template <uint32_t Known>
void SubdivideStrided(const Point4* first, uint32_t order, uint32_t stride, double t, Point4* left, Point4* right)
{
    if constexpr (Known != 0)
    {
        order = Known;
    }
    const double s = 1 - t;
    const uint32_t last = order - 1;
    Point4 scratch[Known != 0 ? Known : c_MaxBezierOrder];
    for (uint32_t i = 0; i < last; ++i)
    {
        scratch[i] = Lerp(first[size_t(i) * stride], first[size_t(i + 1) * stride], s, t);
    }
    left[0] = first[0];
    right[size_t(last) * stride] = first[size_t(last) * stride];
    left[stride] = scratch[0];
    right[size_t(last - 1) * stride] = scratch[last - 1];
    for (uint32_t level = 2; level < order; ++level)
    {
        for (uint32_t i = 0; i < order - level; ++i)
        {
            scratch[i] = Lerp(scratch[i], scratch[i + 1], s, t);
        }
        left[size_t(level) * stride] = scratch[0];
        right[size_t(last - level) * stride] = scratch[order - 1 - level];
    }
}

// Splits count curves of order points each, the k-th starting at k · lineStep.
template <uint32_t Known>
void SubdivideLines(const Point4* points, uint32_t order, uint32_t count, size_t lineStep, uint32_t stride,
                    double t, Point4* left, Point4* right)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        const size_t line = k * lineStep;
        SubdivideStrided<Known>(points + line, order, stride, t, left + line, right + line);
    }
}

// The curves split with the order known to the compiler where it is small.
void SubdivideLinesOfOrder(const Point4* points, uint32_t order, uint32_t count, size_t lineStep,
                           uint32_t stride, double t, Point4* left, Point4* right)
{
    switch (order)
    {
    case 1:
        for (uint32_t k = 0; k < count; ++k)
        {
            left[k * lineStep] = right[k * lineStep] = points[k * lineStep];
        }
        return;
    case 2:
        return SubdivideLines<2>(points, order, count, lineStep, stride, t, left, right);
    case 3:
        return SubdivideLines<3>(points, order, count, lineStep, stride, t, left, right);
    case 4:
        return SubdivideLines<4>(points, order, count, lineStep, stride, t, left, right);
    case 5:
        return SubdivideLines<5>(points, order, count, lineStep, stride, t, left, right);
    case 6:
        return SubdivideLines<6>(points, order, count, lineStep, stride, t, left, right);
    case 7:
        return SubdivideLines<7>(points, order, count, lineStep, stride, t, left, right);
    case 8:
        return SubdivideLines<8>(points, order, count, lineStep, stride, t, left, right);
    default:
        return SubdivideLines<0>(points, order, count, lineStep, stride, t, left, right);
    }
}
} // namespace

RationalBezierSurface::RationalBezierSurface(RationalBezierSurface&& other) noexcept
    : points(std::exchange(other.points, nullptr)), orderU(std::exchange(other.orderU, 0)),
      orderV(std::exchange(other.orderV, 0))
{
}

RationalBezierSurface& RationalBezierSurface::operator=(RationalBezierSurface&& other) noexcept
{
    if (this != &other)
    {
        delete[] points;
        points = std::exchange(other.points, nullptr);
        orderU = std::exchange(other.orderU, 0);
        orderV = std::exchange(other.orderV, 0);
    }
    return *this;
}

void RationalBezierSurface::Allocate(uint32_t pointsU, uint32_t pointsV)
{
    Point4* fresh = new Point4[size_t(pointsU) * pointsV];
    delete[] points;
    points = fresh;
    orderU = pointsU;
    orderV = pointsV;
}

namespace
{
// The evaluator of DeCasteljauEvaluate. KnownU is the u order when the compiler is to unroll the
// rows for it, 0 for any order.
template <uint32_t KnownU>
void DeCasteljauNet(const Point4* points, uint32_t orderU, uint32_t orderV, Point4* scratch, double u, double v,
                    Point3& point, Point3* uDirection, Point3* vDirection)
{
    if constexpr (KnownU != 0)
    {
        orderU = KnownU;
    }
    const size_t stride = orderU;
    // The first pass reads the patch's own points into the scratch; the later ones work in place.
    const Point4* from = points;
    const double su = 1 - u, sv = 1 - v;
    uint32_t rows = orderV, columns = orderU;
    while (rows > 2 || columns > 2)
    {
        if (rows > 2)
        {
            --rows;
            for (uint32_t j = 0; j < rows; ++j)
            {
                for (uint32_t i = 0; i < columns; ++i)
                {
                    scratch[j * stride + i] = Lerp(from[j * stride + i], from[(j + 1) * stride + i], sv, v);
                }
            }
            from = scratch;
        }
        if (columns > 2)
        {
            --columns;
            for (uint32_t j = 0; j < rows; ++j)
            {
                for (uint32_t i = 0; i < columns; ++i)
                {
                    scratch[j * stride + i] = Lerp(from[j * stride + i], from[j * stride + i + 1], su, u);
                }
            }
            from = scratch;
        }
    }
    // Orders of 1 in a direction leave a single row or column: it stands for both.
    const Point4 p00 = from[0];
    const Point4 p10 = from[columns > 1 ? 1 : 0];
    const Point4 p01 = from[rows > 1 ? stride : 0];
    const Point4 p11 = from[(rows > 1 ? stride : 0) + (columns > 1 ? 1 : 0)];
    const Point4 a = Lerp(p00, p10, su, u);
    const Point4 b = Lerp(p01, p11, su, u);
    point = Lerp(a, b, sv, v).Dehomogenize();
    if (vDirection)
    {
        *vDirection = b.Dehomogenize() - a.Dehomogenize();
    }
    if (uDirection)
    {
        *uDirection = Lerp(p10, p11, sv, v).Dehomogenize() - Lerp(p00, p01, sv, v).Dehomogenize();
    }
}

} // namespace

void RationalBezierSurface::DeCasteljauEvaluate(BasePoint4D<double>* scratch, double u, double v,
                                                BasePoint3D<double>& point, BasePoint3D<double>* uDirection,
                                                BasePoint3D<double>* vDirection) const
{
    switch (orderU)
    {
    case 2:
        return DeCasteljauNet<2>(points, orderU, orderV, scratch, u, v, point, uDirection, vDirection);
    case 3:
        return DeCasteljauNet<3>(points, orderU, orderV, scratch, u, v, point, uDirection, vDirection);
    case 4:
        return DeCasteljauNet<4>(points, orderU, orderV, scratch, u, v, point, uDirection, vDirection);
    case 5:
        return DeCasteljauNet<5>(points, orderU, orderV, scratch, u, v, point, uDirection, vDirection);
    case 6:
        return DeCasteljauNet<6>(points, orderU, orderV, scratch, u, v, point, uDirection, vDirection);
    default:
        return DeCasteljauNet<0>(points, orderU, orderV, scratch, u, v, point, uDirection, vDirection);
    }
}

void RationalBezierSurface::DeCasteljauEvaluateLowOrder(double u, double v, BasePoint3D<double>& point,
                                                        BasePoint3D<double>* uDirection,
                                                        BasePoint3D<double>* vDirection) const
{
    assert(orderU <= 6 && orderV <= 6);
    Point4 scratch[36];
    DeCasteljauEvaluate(scratch, u, v, point, uDirection, vDirection);
}

void RationalBezierSurface::DeCasteljauEvaluateHighOrder(double u, double v, BasePoint3D<double>& point,
                                                         BasePoint3D<double>* uDirection,
                                                         BasePoint3D<double>* vDirection) const
{
    // Left uninitialised: only orderU · orderV entries are used, each written
    // before it is read, and zeroing the whole 35 KB cost more than the evaluation.
    alignas(Point4) unsigned char storage[sizeof(Point4) * c_MaxBezierOrder * c_MaxBezierOrder];
    DeCasteljauEvaluate(reinterpret_cast<Point4*>(storage), u, v, point, uDirection, vDirection);
}

bool RationalBezierSurface::Evaluate(double u, double v, BasePoint3D<double>& point) const
{
    DeCasteljauEvaluateHighOrder(u, v, point, nullptr, nullptr);
    return true;
}

bool RationalBezierSurface::Evaluate(double u, double v, BasePoint3D<double>& point,
                                     BasePoint3D<double>& normal) const
{
    Point3 du, dv;
    DeCasteljauEvaluateHighOrder(u, v, point, &du, &dv);
    const bool duDegenerate = du.LengthSq() < c_DegenerateDirectionSq;
    const bool dvDegenerate = dv.LengthSq() < c_DegenerateDirectionSq;
    if (duDegenerate || dvDegenerate)
    {
        const double movedU = dvDegenerate ? NudgeInward(u) : u;
        const double movedV = duDegenerate ? NudgeInward(v) : v;
        Point3 unused, du2, dv2;
        DeCasteljauEvaluateHighOrder(movedU, movedV, unused, &du2, &dv2);
        if (duDegenerate)
        {
            du = du2;
        }
        if (dvDegenerate)
        {
            dv = dv2;
        }
        if ((duDegenerate && du.LengthSq() < c_ZeroLengthSq) ||
            (dvDegenerate && dv.LengthSq() < c_ZeroLengthSq))
        {
            return false;
        }
    }
    normal = du.Cross(dv);
    if (normal.LengthSq() < c_ZeroLengthSq)
    {
        return false;
    }
    normal.Normalize();
    return true;
}

void RationalBezierSurface::SubdivideU(double u, RationalBezierSurface& left,
                                       RationalBezierSurface& right) const
{
    SubdivideLinesOfOrder(points, orderU, orderV, orderU, 1, u, left.points, right.points);
}

void RationalBezierSurface::SubdivideV(double v, RationalBezierSurface& left,
                                       RationalBezierSurface& right) const
{
    SubdivideLinesOfOrder(points, orderV, orderU, 1, orderU, v, left.points, right.points);
}
