#pragma once

// Circles, ellipses and their arcs as plain (non-rational) cubic Bezier pieces of at most 90 degrees each,
// for places where rational conics are to be replaced by light-weight curves.  Each piece is a degree-3
// kernel B-spline of four control points on the knots 0,0,0,0,1,1,1,1, made in the calling thread's kernel
// context and appended to the caller's array; the caller owns it.

#include "runtime/ParamPlane.h"

#include <vector>

class CurveSegment;
class IwBSplineCurve;

// One cubic per quarter, counter-clockwise from the plane's x axis: quarter q runs from 90q to 90(q + 1)
// degrees on the ellipse with radii rx along x and ry along y.  Nothing for fewer than 1 quarter; at most 4.
void Create90DegreeArcSegs(const BaseParamPlane<double>& plane, double radiusX, double radiusY, int quarters,
                           std::vector<IwBSplineCurve*>& pieces);

// Pieces covering the segment's open arc of the ellipse (rx, ry) centred on the plane, taken
// counter-clockwise about the plane's normal whichever way the segment runs.  Nothing when a radius is
// below 1e-12 or when the segment closes.
void CreateArcSegs(const CurveSegment* segment, const BaseParamPlane<double>& plane, double radiusX,
                   double radiusY, std::vector<IwBSplineCurve*>& pieces);
