#pragma once

// World-space polylines of rational Bezier spans whose segments each follow the
// curve's tangent within an angle, optionally also within a distance as seen on a
// screen or in a drawing space.

#include "kernel/Bezier.h"
#include "runtime/Buffer.h"
#include "runtime/Matrix.h"
#include "runtime/ViewVolume.h"

struct LinearizeScreenInfo
{
    // Whose perspective flag, near plane and screen projection are used.
    const ViewProjection* view = nullptr;
    // When present it maps points straight into the space in which the deviation is
    // measured (its x and y), and the view's projection is not used.
    const BaseMatrix<double>* transform = nullptr;
    // The largest deviation in that space (pixels for a view projection).
    double tolerance = 0;
};

// Whether a and b lie within the angle whose cosine's signed square is
// cosLimitSigned (cos·|cos|): compared without roots or trigonometry, valid for
// limits above 90°, and true when either vector has zero length. For vectors of
// the plane or of space.
template <typename Vector> bool IsWithinAngle(const Vector& a, const Vector& b, double cosLimitSigned)
{
    const double dot = a.Dot(b);
    return dot * std::abs(dot) >= cosLimitSigned * a.LengthSq() * b.LengthSq();
}

// Appends the polyline of the span to points (and its span parameters 0 … 1 to
// params when given): the start when includeStart, interior points in increasing
// parameter order, then the end. Callers linearizing consecutive spans ask for the
// start of the first only. An order-2 span yields its end points.
void Linearize(const RationalBezier& bezier, double cosMaxAngle, Buffer<BasePoint3D<double>>& points,
               Buffer<double>* params, bool includeStart, const LinearizeScreenInfo* screen);
