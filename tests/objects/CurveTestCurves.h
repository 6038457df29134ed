#pragma once

// Kernel curves built as NURBS from known shapes, for the curve tests.

#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/ParamPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

// A B-spline from its full knot vector, points and (optional) weights; null when the kernel refuses it.
inline IwBSplineCurve* MakeSpline(long degree, std::vector<double> knots,
                                  std::vector<BasePoint3D<double>> points, std::vector<double> weights = {})
{
    IwTArray<double> k, w;
    IwTArray<IwPoint3d> p;
    for (double v : knots)
        k.Add(v);
    for (const BasePoint3D<double>& q : points)
        p.Add({q.x, q.y, q.z});
    for (double v : weights)
        w.Add(v);
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, degree, k, p, w, curve);
    return curve;
}

// A rational quadratic arc of a circle or ellipse (radii rx, ry) on the frame, from a0 to a1 radians, in
// `pieces` Bezier spans joined by double knots.
inline IwBSplineCurve* MakeConicArc(const BaseParamPlane<double>& frame, double rx, double ry, double a0,
                                    double a1, int pieces)
{
    std::vector<double> knots = {0, 0, 0};
    std::vector<BasePoint3D<double>> points;
    std::vector<double> weights;
    const double step = (a1 - a0) / pieces;
    const double w = std::cos(step / 2);
    for (int i = 0; i < pieces; ++i)
    {
        const double s = a0 + i * step, m = s + step / 2;
        if (i == 0)
        {
            points.push_back(frame.Evaluate(rx * std::cos(s), ry * std::sin(s), 0));
            weights.push_back(1);
        }
        points.push_back(frame.Evaluate(rx * std::cos(m) / w, ry * std::sin(m) / w, 0));
        weights.push_back(w);
        points.push_back(frame.Evaluate(rx * std::cos(s + step), ry * std::sin(s + step), 0));
        weights.push_back(1);
        knots.push_back(i + 1);
        knots.push_back(i + 1);
    }
    knots.push_back(pieces);
    return MakeSpline(2, knots, points, weights);
}

inline IwBSplineCurve* MakeCircle(double radius = 2, int pieces = 4)
{
    return MakeConicArc(c_WorldPlane, radius, radius, 0, 2 * std::numbers::pi, pieces);
}

// A clamped uniform B-spline of the degree through `spans` spans, wiggling in 3D.
inline IwBSplineCurve* MakeWiggle(long degree, int spans)
{
    const int count = spans + static_cast<int>(degree);
    std::vector<double> knots(degree + 1, 0.0);
    for (int i = 1; i < spans; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), degree + 1, spans);
    std::vector<BasePoint3D<double>> points;
    for (int i = 0; i < count; ++i)
        points.push_back({i * 1.0, std::sin(i * 0.7) * 2, std::cos(i * 0.3)});
    return MakeSpline(degree, knots, points);
}
