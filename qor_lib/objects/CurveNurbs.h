#pragma once

// The B-spline data of a kernel curve as plain values, for the curve functions that read, rebuild or
// rewrite a curve's control points and knots: the full knot vector (control-point count + degree + 1
// values) and homogeneous control points (w·x, w·y, w·z, w), w = 1 for non-rational curves.

#include "runtime/Point.h"

#include <vector>

class IwBSplineCurve;

struct CurveNurbs
{
    long dimension = 3;
    long degree = 0;
    bool rational = false;
    std::vector<double> knots;
    std::vector<BasePoint4D<double>> points;

    size_t Count() const { return points.size(); }
    // True when the counts fit together (degree ≥ 1, at least degree + 1 points).
    bool IsConsistent() const;
};

// False, leaving data untouched, for a null or empty curve.
bool ReadCurveNurbs(const IwBSplineCurve* curve, CurveNurbs& data);
// Replaces the curve's shape in place (object and attributes stay); false, curve unchanged, when the data
// is not a valid curve.
bool WriteCurveNurbs(IwBSplineCurve* curve, const CurveNurbs& data);
// A new curve in the calling thread's context, or null.
IwBSplineCurve* NewCurveFromNurbs(const CurveNurbs& data);

// The point and first derivative at t from the data itself.  At a knot, fromBelow evaluates the span that
// ends there (the limit from lower parameters), otherwise the span that starts there.  False for
// inconsistent data or a zero weight.
bool EvaluateCurveNurbs(const CurveNurbs& data, double t, bool fromBelow, BasePoint3D<double>& point,
                        BasePoint3D<double>& derivative);
// The point and its derivatives up to order (at most 2) into values[0 … order].
bool EvaluateCurveNurbs(const CurveNurbs& data, double t, bool fromBelow, int order,
                        BasePoint3D<double>* values);
// Inserts the knot once (Boehm's algorithm), keeping the shape; false outside the clamped interval.
bool InsertCurveKnot(CurveNurbs& data, double knot);
// Removes the knot up to `times` times where the shape moves by at most `tolerance` (Tiller's algorithm on
// the homogeneous points); the number of copies removed.
int RemoveCurveKnot(CurveNurbs& data, double knot, int times, double tolerance);
