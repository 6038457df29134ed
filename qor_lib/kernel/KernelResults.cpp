/*
 * Tests points and curves for NaN and infinity; KeepFiniteCurve uses the curve test to pass a
 * curve on or destroy it.
 */
#include "kernel/KernelResults.h"

#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>

bool IsFinitePoint(const BasePoint3D<double>& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

bool IsFiniteCurve(const IwBSplineCurve* curve)
{
    if (!curve)
        return false;
    IwTArray<IwPoint3d> points;
    IwTArray<double> weights;
    IwTArray<double> knots;
    curve->GetControlPoints(points);
    curve->GetWeights(weights);
    curve->GetKnots(knots);
    if (points.GetSize() == 0)
        return false;
    for (unsigned long i = 0; i < points.GetSize(); ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            return false;
    // A weight must also be positive, as the weighted sum is a divisor and could otherwise reach
    // zero; an empty weight list passes.
    for (unsigned long i = 0; i < weights.GetSize(); ++i)
        if (!std::isfinite(weights[i]) || weights[i] <= 0)
            return false;
    for (unsigned long i = 0; i < knots.GetSize(); ++i)
        if (!std::isfinite(knots[i]))
            return false;
    return true;
}

IwBSplineCurve* KeepFiniteCurve(IwBSplineCurve* curve)
{
    if (IsFiniteCurve(curve))
        return curve;
    // Reached with null too, where delete does nothing.
    delete curve;
    return nullptr;
}
