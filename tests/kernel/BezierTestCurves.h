#pragma once

// Kernel curves for the Bezier and linearization tests, made in the thread's
// kernel context and freed by the returned pointer.

#include "platform/kernel/IwBSplineCurve.h"
#include "kernel/KernelContext.h"
#include "runtime/Point.h"

#include <memory>
#include <vector>

inline std::unique_ptr<IwBSplineCurve> MakeCurve(long dimension, long degree,
                                                 const std::vector<double>& knots,
                                                 const std::vector<BasePoint3D<double>>& points,
                                                 const std::vector<double>& weights = {})
{
    IwTArray<double> k, w;
    IwTArray<IwPoint3d> p;
    for (double v : knots)
        k.Add(v);
    for (double v : weights)
        w.Add(v);
    for (const auto& v : points)
        p.Add({v.x, v.y, v.z});
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), dimension, degree, k, p, w, curve);
    return std::unique_ptr<IwBSplineCurve>(curve);
}

// Clamped uniform knots for count points of the degree.
inline std::vector<double> UniformKnots(long count, long degree)
{
    std::vector<double> knots;
    for (long i = 0; i <= degree; ++i)
        knots.push_back(0);
    for (long i = 1; i < count - degree; ++i)
        knots.push_back(double(i));
    for (long i = 0; i <= degree; ++i)
        knots.push_back(double(count - degree));
    return knots;
}

inline BasePoint3D<double> CurvePoint(const IwCurve& curve, double t)
{
    IwPoint3d p;
    curve.EvaluatePoint(t, p);
    return {p.x, p.y, p.z};
}
