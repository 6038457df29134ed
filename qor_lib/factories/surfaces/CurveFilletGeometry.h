#pragma once

// The geometry of joining two curves by a rounding or a bevel: where it touches each curve, which part of
// each curve stays, and the plane a rounding arc lies in.  Curves A and B are the (possibly extended)
// curves being joined.

#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <vector>

class IwBSplineCurve;

// One candidate: the parameter and point on each curve, and the centre (a bevel's midpoint).
struct CurveFilletInfo
{
    double params[2] = {0, 0};
    BasePoint3D<double> points[2];
    BasePoint3D<double> centre;
};

// Which part of a curve stays: 0 from its start to the candidate's point, 1 from there to its end.
using KeepHalf_Type = int;

using CurvePair = const IwBSplineCurve* const[2];

// The circles of the radius tangent to both curves in the plane they span, touching each within its
// interval; `params` are where the curves meet (or their middles), where the solver starts.
void GetTangentArcCandidates(CurvePair curves, const double params[2], double radius,
                             std::vector<CurveFilletInfo>& candidates);
// For two straight lines meeting at the parameters: the rounding whose ends lie `distance` apart.
void GetConstantDistanceCandidate(CurvePair curves, const double params[2], double distance,
                                  std::vector<CurveFilletInfo>& candidates);
// Every pairing of the points `distanceA` along curve A and `distanceB` along curve B from the corner
// where they meet.
void GetChamferCandidates(CurvePair curves, const double params[2], double distanceA, double distanceB,
                          std::vector<CurveFilletInfo>& candidates);

// A rounding arc's plane (origin at the centre, x towards curve A's point, z its normal) and the part of
// each curve to keep: a curve running towards the rounding keeps its start.  False when the points and
// the centre do not span a plane.
bool GetArcKeepHalf(CurvePair curves, const CurveFilletInfo& candidate, KeepHalf_Type keep[2],
                    BaseParamPlane<double>& plane);

// The unit tangent of the curve at t; zero where it has none.
BasePoint3D<double> UnitTangent(const IwBSplineCurve& curve, double t);
// The length of the curve between two parameters in either order.
double LengthBetween(const IwBSplineCurve& curve, double t0, double t1);
