#pragma once
// Interpolating B-splines through points (with corners at flagged points, closed, with given parameters
// and end tangents), finite lines spanning a box for an infinite line or ray, and Laplacian smoothing of
// points and of a curve's control points.  Runs on the calling thread; new kernel curves belong to its
// kernel context and to the caller.
#include "platform/kernel/IwBase.h"
#include "runtime/BoundingBox.h"
#include "runtime/Line.h"
#include "runtime/Point.h"
#include <cstdint>
#include <vector>
class IwBSplineCurve;
class IwCurve;

// The fitted line's interval (start, end), then the parameters on the given line (0 at its first point,
// 1 at its second) of the fitted line's start and end.
struct FitLineParameterization
{
    double fitStart = 0, fitEnd = 0, lineStart = 0, lineEnd = 0;
};

// Null for fewer than 2 points (4 when closed); 2 points give a straight line.  The result has at least
// the degree asked for.
IwBSplineCurve* CreateInterpolatedSpline(const BasePoint3D<double>* points, size_t count, long degree, bool closed,
                                         IwCurveParameterizationType type);
// Optionally with corner flags (non-zero: a corner at that point), one parameter per point and the start
// and end tangents (two vectors).  A closed input needs equal flags at its first and last point.
IwBSplineCurve* CreateInterpolatedSpline(const BasePoint3D<double>* points, const uint8_t* corners,
                                         const double* parameters, size_t count, long degree, bool closed,
                                         IwCurveParameterizationType type, const BasePoint3D<double>* tangents);

// A degree-3 kernel line along the line (from its start only, for a ray) that spans the box with a margin
// of the given fraction; null for a line shorter than 1e-12 or a ray pointing away from the box.
IwBSplineCurve* FitLineAroundBox(const BaseLine3D<double>& line, bool ray, const BoundingBox& box,
                                 FitLineParameterization& parameterization, double margin);
IwBSplineCurve* FitLineAroundCurveBox(const BaseLine3D<double>& line, bool ray, const IwCurve* curve,
                                      FitLineParameterization& parameterization, double margin);
double ConvertParameterFromFitLineToOriginalLine(double t, const FitLineParameterization& parameterization);
double ConvertParameterFromOriginalLineToFitLine(double t, const FitLineParameterization& parameterization);

// Moves each point a fraction of the way toward the mean of its neighbours, pass after pass; the ends of
// an open run stay (and with keepEndTangents the second and second-last points stay on the end legs).  A
// run whose ends meet is smoothed round its seam when closedSmoothing is set.  Fewer than 4 points stay.
void SmoothPoints(std::vector<BasePoint3D<double>>& points, double factor, int passes, bool keepEndTangents,
                  bool closedSmoothing);
// SmoothPoints over the curve's control points, written back in place.
void SmoothCurve(IwBSplineCurve* curve, double factor, int passes, bool keepEndTangents, bool closedSmoothing);
