#include "kernel/Spiral.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "kernel/KernelContext.h"
#include "runtime/Point.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Point3 = BasePoint3D<double>;

// Segments per turn of the first attempt, and the most segments ever tried.
constexpr double c_FirstSegmentsPerTurn = 8;
constexpr uint64_t c_MaxSegments = uint64_t(1) << 20;

struct ExactSpiral
{
    double height;
    double startRadius;
    double radiusChange;
    double sweep; // signed total angle

    Point3 Point(double s) const
    {
        const double r = startRadius + radiusChange * s, a = sweep * s;
        return {r * std::cos(a), r * std::sin(a), height * s};
    }
    Point3 Derivative(double s) const
    {
        const double r = startRadius + radiusChange * s, a = sweep * s;
        return {radiusChange * std::cos(a) - r * sweep * std::sin(a),
                radiusChange * std::sin(a) + r * sweep * std::cos(a), height};
    }
};

// The C1 piecewise cubic that interpolates the spiral's points and tangents at
// segments + 1 even parameters, as B-spline control points over doubled interior
// knots: the start, then the two inner Bezier points of every segment, then the end
// (each shared Bezier end is the middle of its neighbours).
std::vector<Point3> HermiteControlPoints(const ExactSpiral& spiral, uint64_t segments)
{
    const double step = 1.0 / double(segments);
    std::vector<Point3> points;
    points.reserve(2 * segments + 2);
    points.push_back(spiral.Point(0));
    for (uint64_t i = 0; i < segments; ++i)
    {
        const double s0 = double(i) * step, s1 = i + 1 == segments ? 1 : double(i + 1) * step;
        points.push_back(spiral.Point(s0) + spiral.Derivative(s0) * (step / 3));
        points.push_back(spiral.Point(s1) - spiral.Derivative(s1) * (step / 3));
    }
    points.push_back(spiral.Point(1));
    return points;
}

// The largest distance between the cubics and the spiral, sampled inside every segment.
double LargestDeviation(const ExactSpiral& spiral, const std::vector<Point3>& points, uint64_t segments)
{
    double largest = 0;
    for (uint64_t i = 0; i < segments; ++i)
    {
        const Point3 b0 = spiral.Point(double(i) / double(segments));
        const Point3 b3 = spiral.Point(double(i + 1) / double(segments));
        const Point3& b1 = points[2 * i + 1];
        const Point3& b2 = points[2 * i + 2];
        for (double u : {0.25, 0.5, 0.75})
        {
            const double v = 1 - u;
            const Point3 cubic =
                b0 * (v * v * v) + b1 * (3 * v * v * u) + b2 * (3 * v * u * u) + b3 * (u * u * u);
            largest = std::max(largest, cubic.DistanceTo(spiral.Point((double(i) + u) / double(segments))));
        }
    }
    return largest;
}
} // namespace

IwBSplineCurve* NLibCreateSpiral(double axisLength, double startRadius, double endRadius, double pitch,
                                 bool reverse, double tolerance)
{
    const double turns = axisLength / pitch;
    if (!(axisLength > 0) || !(pitch > 0) || !(startRadius >= 0) || !(endRadius >= 0) ||
        !(startRadius + endRadius > 0) || !(tolerance > 0) || !std::isfinite(turns) ||
        !std::isfinite(startRadius + endRadius))
    {
        return nullptr;
    }
    const ExactSpiral spiral{axisLength, startRadius, endRadius - startRadius,
                             (reverse ? -2 : 2) * std::numbers::pi * turns};
    uint64_t segments = std::max<uint64_t>(4, uint64_t(std::ceil(turns * c_FirstSegmentsPerTurn)));
    for (; segments <= c_MaxSegments; segments *= 2)
    {
        const std::vector<Point3> points = HermiteControlPoints(spiral, segments);
        if (LargestDeviation(spiral, points, segments) > tolerance)
        {
            continue;
        }
        IwTArray<double> knots(2 * segments + 6);
        for (int i = 0; i < 4; ++i)
        {
            knots.Add(0);
        }
        for (uint64_t i = 1; i < segments; ++i)
        {
            knots.Add(double(i) / double(segments));
            knots.Add(double(i) / double(segments));
        }
        for (int i = 0; i < 4; ++i)
        {
            knots.Add(1);
        }
        IwTArray<IwPoint3d> poles(points.size());
        for (const Point3& p : points)
        {
            poles.Add({p.x, p.y, p.z});
        }
        IwBSplineCurve* curve = nullptr;
        IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, knots, poles, {}, curve);
        return curve;
    }
    return nullptr;
}
