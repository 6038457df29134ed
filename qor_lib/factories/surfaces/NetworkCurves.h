#pragma once

// Distances and closest points between the curves of a network, on their joined splines.

#include "runtime/Point.h"

#include <utility>

class Curve;
class IwBSplineCurve;

// The parameters of the closest points on a and b.
std::pair<double, double> ClosestParameters(const Curve& a, const Curve& b);
// The distance between the closest points of the curves.
double CurveDistance(const Curve& a, const Curve& b);
// The parameter of the curve's point closest to the other curve.
double ParameterNearest(const Curve& curve, const Curve& other);
