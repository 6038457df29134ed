#pragma once

// Whether a kernel curve is, within a tolerance, a straight line or a circle or circular arc.  The curve
// is measured at the points of CurveSampleParameters, so deviations between them can pass unnoticed; the
// tolerances used here are far below what a drawn curve would show.

#include "runtime/ParamPlane.h"

#include <vector>

class IwCurve;

// Every sample within tolerance of the chord from the start to the end point, and moving forward along it;
// false when the chord is not longer than the tolerance.
bool IsCurveLine(const IwCurve* curve, double tolerance);
// The curve's points at CurveSampleParameters, for both tests at once; empty when a point does not evaluate
// or there are fewer than three.
std::vector<BasePoint3D<double>> CurveSamplePoints(const IwCurve* curve);
// The tests on those points (empty ones pass neither); the arc test also reads the curve's start tangent.
bool IsCurveLine(const std::vector<BasePoint3D<double>>& samples, double tolerance);
// Every sample within tolerance of one circle (distance from the centre and from its plane).  frame gets
// its origin at the centre, x towards the start point and z such that the curve leaves the start
// counter-clockwise; radius the circle's radius.
bool IsCurveArc(const IwCurve* curve, double tolerance, BaseParamPlane<double>& frame, double& radius);
bool IsCurveArc(const IwCurve* curve, const std::vector<BasePoint3D<double>>& samples, double tolerance,
                BaseParamPlane<double>& frame, double& radius);
// The centre of the circle through three points; false when they are (nearly) collinear.
bool CircleCentreFrom3Points(const BasePoint3D<double>& a, const BasePoint3D<double>& b,
                             const BasePoint3D<double>& c, BasePoint3D<double>& centre);
