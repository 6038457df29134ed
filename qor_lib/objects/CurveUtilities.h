#pragma once

// Free functions over one kernel curve: end points and tangents, control points in homogeneous, 3D and 2D
// form, knot vectors (the full vector with its two outermost "superfluous" knots, periodic vectors, moving
// the seam of a periodic curve, uniformity), boxes and the length of the control polygon.  No state; any
// thread, on kernel objects of that thread's context.  Functions that change a curve do so in place and
// keep the kernel object (and its attributes).

#include "runtime/BoundingBox.h"
#include "runtime/Point.h"

#include <vector>

class IwBSplineCurve;
struct CurveNurbs;
class IwCurve;
struct IwExtent1d;

BasePoint3D<double> GetStartPoint(const IwCurve* curve);
BasePoint3D<double> GetEndPoint(const IwCurve* curve);
// Unit tangents at the ends of the natural interval, each the one-sided limit from inside the curve.
BasePoint3D<double> GetStartTangent(const IwCurve* curve);
BasePoint3D<double> GetEndTangent(const IwCurve* curve);

// Each clears the list and fills it; a null curve leaves it untouched.  Homogeneous points are
// (w·x, w·y, w·z, w) with w = 1 for non-rational curves; 3D and 2D points are divided by their weights.
void GetControlPoints(const IwBSplineCurve* curve, std::vector<BasePoint4D<double>>& points);
void GetControlPoints(const IwBSplineCurve* curve, std::vector<BasePoint3D<double>>& points);
void GetControlPoints(const IwBSplineCurve* curve, std::vector<BasePoint2D<double>>& points);

// False, curve unchanged, unless the curve is 3D and the count equals its control-point count.  The
// homogeneous form writes the weights only for rational curves; the 3D form keeps a rational curve's
// weights (each point is stored times the weight already there).
bool SetControlPoints(IwBSplineCurve* curve, const BasePoint4D<double>* points, size_t count);
bool SetControlPoints(IwBSplineCurve* curve, const std::vector<BasePoint4D<double>>& points);
bool SetControlPoints(IwBSplineCurve* curve, const BasePoint3D<double>* points, size_t count);
bool SetControlPoints(IwBSplineCurve* curve, const std::vector<BasePoint3D<double>>& points);
// Moves every control point onto the point (weights kept); false unless the curve is 3D.
bool SetControlPoints(IwBSplineCurve* curve, const BasePoint3D<double>& point);
bool CollapseToPoint(IwBSplineCurve* curve, const BasePoint3D<double>& point);
// Gives a non-rational curve weights of 1 (its shape stays); nothing for null or rational curves.
void ConvertToRational(IwBSplineCurve* curve);

// The full knot vector: control-point count + degree + 1 values.
void GetKnots(const IwBSplineCurve* curve, std::vector<double>& knots);
// Changes nothing unless the list has exactly as many values as the curve's knot vector.
bool SetKnots(IwBSplineCurve* curve, const std::vector<double>& knots);
// Puts k0 − (k1 − k0) in front and appends kn + (kn − kn−1); needs at least two knots.
void AddSuperfluousKnots(std::vector<double>& knots);
// Makes the last 2d − 2 spans of a full vector repeat its first 2d − 2 (the knot vector of a periodic
// curve of degree d).
void MakeKnotVectorPeriodic(std::vector<double>& knots, long degree);
// Whether the first degree + 1 knots are equal, and the last degree + 1.
bool IsClamped(const IwBSplineCurve* curve);
bool IsClamped(const CurveNurbs& data);
// Whether all knot spans are equal (within 1e-6), ignoring the clamped end knots.
bool IsUniform(const IwBSplineCurve* curve);
// Reduces every interior knot to multiplicity 1 where the shape moves by at most the tolerance; a knot
// that cannot be reduced so far keeps its remaining copies, and the answer is then false (also for a null
// curve).
bool RemoveAllInteriorMultipleKnots(IwBSplineCurve* curve, double tolerance);
// Moves the start of a closed periodic curve to the parameter, keeping its shape; the interval becomes
// [s, s + length].  Nothing at or outside the ends of the interval.
void ChangePeriodicSeam(IwBSplineCurve* curve, double parameter);

// The curve's box over its natural interval; an invalid box for a null curve or when the kernel cannot
// box it.
BoundingBox GetBoundingBox(const IwCurve* curve);
// The summed distances between consecutive (Euclidean) control points, of the part of the curve inside
// interval when given; 0 for fewer than two points.
double GetControlPolygonLength(const IwBSplineCurve* curve, const IwExtent1d* interval = nullptr);
