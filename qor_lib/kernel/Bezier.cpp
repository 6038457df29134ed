/*
 * Evaluates and splits Bezier spans by blending homogeneous points linearly and dividing by the
 * weight once the blending is done. A span either owns its array or borrows it; the destructor,
 * the moves and Allocate all go by that flag, so borrowed points are not freed here. The
 * subdivision functions work on raw arrays instead of spans. SubdivideBezierAtMiddle chooses
 * between the closed forms and the general triangle, which destroys its input and therefore gets a
 * copy.
 */
#include "kernel/Bezier.h"

#include <cassert>
#include <utility>

namespace
{
using Point4 = BasePoint4D<double>;

Point4 Lerp(const Point4& a, const Point4& b, double s, double t)
{
    return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w};
}
} // namespace

RationalBezier::~RationalBezier()
{
    if (owned)
    {
        delete[] points;
    }
}

// The loan is copied and not reset in the source, because without a lender it is never compared.
// The source is left with order 0 and no points, so it needs a new array before it can be
// evaluated.
RationalBezier::RationalBezier(RationalBezier&& other) noexcept
    : points(std::exchange(other.points, nullptr)), order(std::exchange(other.order, 0)),
      owned(std::exchange(other.owned, false)), lender(std::exchange(other.lender, nullptr)), loan(other.loan)
{
}

RationalBezier& RationalBezier::operator=(RationalBezier&& other) noexcept
{
    // Without this test a self-move of an owned span would free the array and then go on pointing
    // to it.
    if (this != &other)
    {
        if (owned)
        {
            delete[] points;
        }
        points = std::exchange(other.points, nullptr);
        order = std::exchange(other.order, 0);
        owned = std::exchange(other.owned, false);
        lender = std::exchange(other.lender, nullptr);
        loan = other.loan;
    }
    return *this;
}

void RationalBezier::Allocate(uint32_t pointCount)
{
    // Allocated before the old array is freed, so that a throwing new leaves the span as it was.
    Point4* fresh = new Point4[pointCount];
    if (owned)
    {
        delete[] points;
    }
    points = fresh;
    order = pointCount;
    owned = true;
    // The points no longer lie in scratch, so IsCurrent must hold whatever the old counter does
    // next.
    lender = nullptr;
}

void RationalBezier::Evaluate(double t, BasePoint3D<double>& point) const
{
    assert(IsCurrent());
    const double s = 1 - t;
    const Point4* p = points;
    // Orders 2 to 4 sum the Bernstein weights directly; for order 4 at t = 0.5 these are 1/8, 3/8,
    // 3/8 and 1/8. Other orders run the triangle below, whose arrays limit the order to
    // c_MaxBezierOrder.
    switch (order)
    {
    case 2:
        point = Lerp(p[0], p[1], s, t).Dehomogenize();
        return;
    case 3:
    {
        const double b0 = s * s, b1 = 2 * s * t, b2 = t * t;
        const Point4 q{b0 * p[0].x + b1 * p[1].x + b2 * p[2].x, b0 * p[0].y + b1 * p[1].y + b2 * p[2].y,
                       b0 * p[0].z + b1 * p[1].z + b2 * p[2].z, b0 * p[0].w + b1 * p[1].w + b2 * p[2].w};
        point = q.Dehomogenize();
        return;
    }
    case 4:
    {
        const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        const Point4 q{b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                       b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y,
                       b0 * p[0].z + b1 * p[1].z + b2 * p[2].z + b3 * p[3].z,
                       b0 * p[0].w + b1 * p[1].w + b2 * p[2].w + b3 * p[3].w};
        point = q.Dehomogenize();
        return;
    }
    default:
    {
        // Plain arrays, not points: points start zeroed, and clearing the largest triangle on
        // every call cost more than the evaluation of a curve of moderate degree.
        double x[c_MaxBezierOrder], y[c_MaxBezierOrder], z[c_MaxBezierOrder], w[c_MaxBezierOrder];
        for (uint32_t i = 0; i < order; ++i)
        {
            x[i] = p[i].x;
            y[i] = p[i].y;
            z[i] = p[i].z;
            w[i] = p[i].w;
        }
        for (uint32_t level = order - 1; level > 0; --level)
        {
            // Going upwards, entry i + 1 still holds the previous level when entry i is computed,
            // so one array per coordinate is enough.
            for (uint32_t i = 0; i < level; ++i)
            {
                x[i] = s * x[i] + t * x[i + 1];
                y[i] = s * y[i] + t * y[i + 1];
                z[i] = s * z[i] + t * z[i + 1];
                w[i] = s * w[i] + t * w[i + 1];
            }
        }
        point = Point4{x[0], y[0], z[0], w[0]}.Dehomogenize();
    }
    }
}

void SubdivideBezier(BasePoint4D<double>* points, uint32_t order, double t, BasePoint4D<double>* left,
                     BasePoint4D<double>* right, uint32_t stride)
{
    const double s = 1 - t;
    const uint32_t last = order - 1;
    left[0] = points[0];
    right[size_t(last) * stride] = points[last];
    for (uint32_t level = 1; level < order; ++level)
    {
        for (uint32_t i = 0; i < order - level; ++i)
        {
            points[i] = Lerp(points[i], points[i + 1], s, t);
        }
        // After each level the first remaining entry belongs to the left half and the last one to
        // the right. For order 3, level 1 gives left[1] and right[1], and level 2 gives the shared
        // split point as left[2] and right[0].
        left[size_t(level) * stride] = points[0];
        right[size_t(last - level) * stride] = points[order - 1 - level];
    }
}

void SubdivideCubicBezier(const BasePoint4D<double>* points, double t, BasePoint4D<double>* left,
                          BasePoint4D<double>* right, uint32_t stride)
{
    const double s = 1 - t;
    // All the points are read before anything is written, so either half may be written over the
    // input.
    const Point4 p0 = points[0], p1 = points[stride], p2 = points[2 * size_t(stride)],
                 p3 = points[3 * size_t(stride)];
    const Point4 a = Lerp(p0, p1, s, t), b = Lerp(p1, p2, s, t), c = Lerp(p2, p3, s, t);
    const Point4 d = Lerp(a, b, s, t), e = Lerp(b, c, s, t);
    const Point4 m = Lerp(d, e, s, t);
    left[0] = p0;
    left[stride] = a;
    left[2 * size_t(stride)] = d;
    left[3 * size_t(stride)] = m;
    right[0] = m;
    right[stride] = e;
    right[2 * size_t(stride)] = c;
    right[3 * size_t(stride)] = p3;
}

void SubdivideQuadraticBezier(const BasePoint4D<double>* points, double t, BasePoint4D<double>* left,
                              BasePoint4D<double>* right, uint32_t stride)
{
    // At t = 0.5, x coordinates 0, 2, 4 give a = 1, b = 3, m = 2: the left half is 0, 1, 2 and the
    // right half 2, 3, 4.
    const double s = 1 - t;
    const Point4 p0 = points[0], p1 = points[stride], p2 = points[2 * size_t(stride)];
    const Point4 a = Lerp(p0, p1, s, t), b = Lerp(p1, p2, s, t);
    const Point4 m = Lerp(a, b, s, t);
    left[0] = p0;
    left[stride] = a;
    left[2 * size_t(stride)] = m;
    right[0] = m;
    right[stride] = b;
    right[2 * size_t(stride)] = p2;
}

void SubdivideBezierAtMiddle(const BasePoint4D<double>* points, uint32_t order, BasePoint4D<double>* left,
                             BasePoint4D<double>* right, BasePoint4D<double>* scratch)
{
    switch (order)
    {
    case 2:
        left[0] = points[0];
        // Here points[1] is read again after left[1] is written, so left must not be the same
        // array as points. Scratch is not touched for orders 2 to 4.
        left[1] = right[0] = Lerp(points[0], points[1], 0.5, 0.5);
        right[1] = points[1];
        return;
    case 3:
        SubdivideQuadraticBezier(points, 0.5, left, right, 1);
        return;
    case 4:
        SubdivideCubicBezier(points, 0.5, left, right, 1);
        return;
    default:
        for (uint32_t i = 0; i < order; ++i)
        {
            scratch[i] = points[i];
        }
        SubdivideBezier(scratch, order, 0.5, left, right, 1);
    }
}

BasePoint3D<double> ComputeInterpolatingQuadraticControlPoint(const BasePoint3D<double>& p0,
                                                              const BasePoint3D<double>& p1,
                                                              const BasePoint3D<double>& p2)
{
    const double d0 = (p1 - p0).Length();
    const double d1 = (p1 - p2).Length();
    // With p1 on an end, t would be 0 or 1 and the division below would be by zero. The midpoint
    // of the ends gives a straight span instead.
    if (d0 < 1e-12 || d1 < 1e-12)
    {
        return (p0 + p2) * 0.5;
    }
    const double t = d0 / (d0 + d1);
    const double s = 1 - t;
    // Solves p1 = s²·p0 + 2st·c + t²·p2 for c. For p0 = (0, 0, 0), p1 = (1, 1, 0), p2 = (2, 0, 0)
    // the distances are equal, t is 0.5 and c is (1, 2, 0).
    return (p1 - p0 * (s * s) - p2 * (t * t)) / (2 * t * s);
}
