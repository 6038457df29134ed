#pragma once

// Point-to-curve and curve-to-curve distances of kernel curves, found by
// sampling, narrowed by golden-section search between the nearest samples and
// polished by Newton steps on the curve's first derivative.

#include "platform/kernel/IwBase.h"

class IwCurve;

// The parameter of the point of the curve nearest to `point` within `interval`
// and the distance to it. False for an empty curve or interval.
bool ClosestPointOnCurve(const IwCurve& curve, const IwPoint3d& point, const IwExtent1d& interval, double& parameter,
                         double& distance);

// The largest distance from `count` + 1 evenly spaced points of `a` over
// `intervalA` to `b` over `intervalB`. False when either curve is empty or
// `count` is below 1.
bool CurveMaxDistanceBetween(const IwCurve& a, const IwExtent1d& intervalA, const IwCurve& b,
                             const IwExtent1d& intervalB, long count, double& distance);
