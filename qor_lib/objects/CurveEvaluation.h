#pragma once

// Evaluation and searches on one kernel curve: unit tangents with a side at knots, point and tangent,
// the closest point, the point-on-curve test, the periodic-structure test, transforms, the point count of
// an arc approximation and tight boxes in a frame.  Any thread; kernel objects made here belong to the
// calling thread's context.

#include "runtime/BoundingBox.h"
#include "runtime/Matrix.h"
#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <functional>
#include <vector>

class IwBSplineCurve;
class IwCurve;

// The point and first derivative at t; false when the kernel cannot evaluate.
bool EvaluateCurve(const IwCurve* curve, double t, BasePoint3D<double>& point,
                   BasePoint3D<double>& derivative);
bool EvaluateCurvePoint(const IwCurve* curve, double t, BasePoint3D<double>& point);
// The B-spline's point at t, as the kernel evaluates it.
BasePoint3D<double> PointAt(const IwBSplineCurve& curve, double t);

// The unit tangent at t; at a knot where the curve is not tangent-continuous, fromBelow takes the limit
// from lower parameters (the end of a curve is evaluated with true, its start with false).  The zero
// vector when no tangent exists.
BasePoint3D<double> EvaluateTangent(const IwCurve* curve, double t, bool fromBelow);
// Point and unit tangent; at the exact first (last) knot of a B-spline the first (last) control point and
// the direction of its control leg.  False when nothing could be evaluated.
bool EvaluatePointAndTangent(const IwCurve* curve, double t, BasePoint3D<double>& point,
                             BasePoint3D<double>& tangent, bool fromBelow);

// The parameter of the curve point nearest to the point, the nearest of all local solutions (equidistant
// points give the first in parameter order); the start of the interval when nothing can be evaluated.
double GetClosestPoint(const IwCurve* curve, const BasePoint3D<double>& point);
// True when the point lies within the tolerance of the curve (0: the curve's relative tolerance / 100),
// with the parameter of the nearest curve point written to t when asked.
bool IsPointOnCurve(const IwCurve* curve, const BasePoint3D<double>& point, double* t = nullptr,
                    double tolerance = 0);

// Parameters spread over the natural interval: the knots of the B-spline form where they lie on the
// curve's own parameters, each span cut into at least 8 pieces.
std::vector<double> CurveSampleParameters(const IwCurve* curve);

// The parameters in [t0, t1] where the function (continuous in t, given the point and derivative there)
// crosses zero from below; sampled densely between the curve's knots and refined to full precision.
std::vector<double> FindRisingZeros(
    const IwCurve* curve,
    const std::function<double(const BasePoint3D<double>& point, const BasePoint3D<double>& derivative)>& f);

// Whether the curve has the structure of a periodic curve: smooth across its ends, control points and knot
// spans wrapping round, no interior knot of full multiplicity.
bool IsPeriodic(const IwBSplineCurve* curve);

// Transforms the curve in place by a matrix that maps row vectors; a projective matrix makes the curve
// rational.  Nothing for a null curve.
void TransformCurve(IwBSplineCurve* curve, const BaseMatrix<double>& matrix);

// The control-point count of a cubic approximation of the arc from a0 to a1 degrees.
int GetApproximateArcNumPoints(double a0, double a1);

// The box of a fine polyline of the curve, in the frame's coordinates.
BoundingBox GetTightBoundingBox(const IwBSplineCurve* curve, const BaseParamPlane<double>& frame);
// The exact box of the curve in the frame's coordinates, from the curve's extremes along each axis.
bool CalculateAccurateTightBoundingBox(const IwBSplineCurve* curve, BoundingBox& box,
                                       const BaseParamPlane<double>& frame);
