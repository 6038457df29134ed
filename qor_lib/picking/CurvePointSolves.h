#pragma once

// The solves behind the tangent and perpendicular snaps: where a line from a point touches a curve or
// meets it at a right angle, and a local solve for a line tangent to two curves in a plane.  Each global
// solve samples the curve as densely as its knots ask (CurveSampleParameters) and refines every sign change
// of its condition by bisection to full precision, so its cost is fixed by the curve; answers are in
// parameter order and still to be checked by the caller (a sign change of the tangent condition on a curve
// that leaves the point's plane need not be a tangent).  Any thread.

#include "runtime/Point.h"

#include <vector>

class IwCurve;

// Parameters where the line from the point runs along the curve: (P − point) × P′ changes direction.
std::vector<double> SolveTangentsFromPoint(const IwCurve* curve, const BasePoint3D<double>& point);
// Parameters where the line from the point meets the curve at a right angle: (P − point) · P′ = 0.
std::vector<double> SolvePerpendicularsFromPoint(const IwCurve* curve, const BasePoint3D<double>& point);
// Refines (s, t) to a line that touches both curves, their tangents and the line lying in the plane with
// the normal; false when Newton's method does not settle inside both intervals.
bool SolveCommonTangent(const IwCurve* a, const IwCurve* b, const BasePoint3D<double>& normal, double& s,
                        double& t);
