#pragma once

// OCCT's own B-spline built from a kernel curve's data, so that OCCT can answer the same question
// independently.

#include "platform/kernel/IwBSplineCurve.h"

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <vector>

inline Handle(Geom_BSplineCurve) ToOcct(const IwBSplineCurve* curve)
{
    IwTArray<IwPoint3d> points;
    IwTArray<double> weights, knots;
    curve->GetControlPoints(points);
    curve->GetWeights(weights);
    curve->GetKnots(knots);
    const int n = static_cast<int>(points.GetSize());
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal w(1, n);
    for (int i = 0; i < n; ++i)
    {
        poles(i + 1) = gp_Pnt(points[i].x, points[i].y, points[i].z);
        w(i + 1) = weights[i];
    }
    std::vector<double> distinct;
    std::vector<int> mults;
    for (size_t i = 0; i < knots.GetSize(); ++i)
    {
        if (!distinct.empty() && distinct.back() == knots[i])
            ++mults.back();
        else
        {
            distinct.push_back(knots[i]);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal u(1, static_cast<int>(distinct.size()));
    TColStd_Array1OfInteger m(1, static_cast<int>(distinct.size()));
    for (size_t i = 0; i < distinct.size(); ++i)
    {
        u(static_cast<int>(i) + 1) = distinct[i];
        m(static_cast<int>(i) + 1) = mults[i];
    }
    return new Geom_BSplineCurve(poles, w, u, m, static_cast<int>(curve->GetDegree()));
}
