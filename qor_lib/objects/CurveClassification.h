#pragma once

// Whether a kernel curve is, within a tolerance, a straight line or a circle or circular arc.  The curve
// is measured at the points of CurveSampleParameters, so deviations between them can pass unnoticed; the
// tolerances used here are far below what a drawn curve would show.

#include "runtime/ParamPlane.h"

#include <vector>

class IwCurve;

// The curve's points at CurveSampleParameters, taken once for both tests below; empty when a point does not
// evaluate or there are fewer than three. Empty samples pass neither test.
std::vector<BasePoint3D<double>> CurveSamplePoints(const IwCurve* curve);
// Every sample within tolerance of the chord from the start to the end point, and moving forward along it;
// false when the chord is not longer than the tolerance.
bool IsCurveLine(const std::vector<BasePoint3D<double>>& samples, double tolerance);
// Every sample within tolerance of one circle (distance from the centre and from its plane); the curve's
// start tangent is read too.  frame gets its origin at the centre, x towards the start point and z such that
// the curve leaves the start counter-clockwise; radius the circle's radius.
bool IsCurveArc(const IwCurve* curve, const std::vector<BasePoint3D<double>>& samples, double tolerance,
                BaseParamPlane<double>& frame, double& radius);
// The centre of the circle through three points; false when they are (nearly) collinear.
bool CircleCentreFrom3Points(const BasePoint3D<double>& a, const BasePoint3D<double>& b,
                             const BasePoint3D<double>& c, BasePoint3D<double>& centre);
