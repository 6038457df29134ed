#include "kernel/ClosedCurve2d.h"

#include "kernel/CurveDistance.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/PolylineAlgorithms.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double kEpsilon = 1e-12;
constexpr double kTinySquared = 1e-24;

// The unit first derivative just after (side > 0) or just before (side < 0) t,
// so that a corner shows both of its directions.
bool SideTangent(const IwCurve& curve, double t, int side, IwPoint3d& point, IwVector3d& tangent)
{
    const IwExtent1d interval = curve.GetNaturalInterval();
    const double step = 1e-9 * std::max(1.0, interval.GetLength());
    double at = t + side * step;
    if (at < interval.min)
        at = interval.max - (interval.min - at); // across the closing joint
    if (at > interval.max)
        at = interval.min + (at - interval.max);
    IwPoint3d unused;
    if (curve.Evaluate(at, unused, tangent) != IW_SUCCESS || tangent.Dot(tangent) < kTinySquared)
        return false;
    tangent = tangent.Unitized();
    return curve.EvaluatePoint(t, point) == IW_SUCCESS;
}
}

WindingDirection_Type GetClosed2DCurveWindingDirection(const IwBSplineCurve& curve)
{
    IwTArray<IwPoint3d> points;
    curve.GetControlPoints(points);
    std::vector<BasePoint2D<double>> polygon;
    for (const IwPoint3d& p : points)
        polygon.push_back({p.x, p.y});
    return GetPolygonWindingDirection(polygon.data(), polygon.size()) ? WindingDirection_CounterClockwise
                                                                       : WindingDirection_Clockwise;
}

bool IsPointInsideClosedCurve(const IwBSplineCurve& curve, WindingDirection_Type winding, double x, double y)
{
    IwExtent3d box;
    if (curve.CalcBoundingBox(box) != IW_SUCCESS || box.min.x > x + kEpsilon || y - kEpsilon > box.max.y ||
        x - kEpsilon > box.max.x || box.min.y > y + kEpsilon)
        return false;
    const IwPoint3d q{x, y, 0};
    double t = 0;
    double distance = 0;
    if (!ClosestPointOnCurve(curve, q, curve.GetNaturalInterval(), t, distance))
        return false;
    IwPoint3d p;
    IwVector3d before;
    IwVector3d after;
    if (!SideTangent(curve, t, -1, p, before) || !SideTangent(curve, t, +1, p, after))
        return false;
    const IwVector3d sum = before + after;
    const bool corner = (after - before).Dot(after - before) >= kTinySquared;
    // At a cusp the curve comes back along itself: its incoming direction points inwards.
    if (corner && sum.Dot(sum) < kTinySquared)
        return (q - p).Dot(before) > kEpsilon;
    const IwVector3d direction = corner ? sum.Unitized() : before; // the bisector at a corner
    const IwVector3d normal = winding == WindingDirection_CounterClockwise ? IwVector3d{-direction.y, direction.x, 0}
                                                                           : IwVector3d{direction.y, -direction.x, 0};
    return (q - p).Dot(normal) > kEpsilon;
}
