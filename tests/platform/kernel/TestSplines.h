#pragma once

// B-spline curves for kernel tests: `spans` spans of one degree, clamped or
// periodic, inner knots repeated `knotMult` times; where the knots and poles
// lie is the caller's choice, weights (when rational) vary between 0.4 and 2.5.

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_XYZ.hxx>

#include <cmath>
#include <type_traits>

struct SplineShape
{
    int degree;
    int spans;
    bool rational;
    int knotMult = 1;
    bool periodic = false;
};

// knotAt(i) gives knot i and poleAt(i) pole i (both from 1); a plane curve
// takes the pole's x and y.
template <class Spline, class Poles, class KnotAt, class PoleAt>
Handle(Spline) MakeTestSpline(const SplineShape& shape, KnotAt knotAt, PoleAt poleAt)
{
    const int ends = shape.spans + 1;
    TColStd_Array1OfReal knots(1, ends);
    TColStd_Array1OfInteger mults(1, ends);
    for (int i = 1; i <= ends; ++i)
    {
        knots(i) = knotAt(i);
        mults(i) =
            shape.periodic ? shape.knotMult : (i == 1 || i == ends ? shape.degree + 1 : shape.knotMult);
    }
    const int count =
        shape.periodic ? shape.spans * shape.knotMult : shape.degree + 1 + (shape.spans - 1) * shape.knotMult;
    Poles poles(1, count);
    TColStd_Array1OfReal weights(1, count);
    for (int i = 1; i <= count; ++i)
    {
        const gp_XYZ c = poleAt(i);
        if constexpr (std::is_same_v<Spline, Geom2d_BSplineCurve>)
            poles(i) = gp_Pnt2d(c.X(), c.Y());
        else
            poles(i) = gp_Pnt(c);
        weights(i) = shape.rational ? 1.45 + 1.05 * std::sin(1.7 * i) : 1.0;
    }
    return new Spline(poles, weights, knots, mults, shape.degree, shape.periodic);
}
