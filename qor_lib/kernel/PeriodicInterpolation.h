#pragma once

// The closed cubic that passes exactly through a closed run of points: a periodic B-spline whose knots are
// the points' parameters, its control points found from the cyclic system the interpolation conditions
// form.  The result is a new kernel curve in the calling thread's context, in clamped form, running over
// the parameters; null when fewer than three distinct points are given or the parameters do not increase.

#include "runtime/Point.h"

#include <vector>

class IwBSplineCurve;

// points ends with a repeat of its first point; parameters holds one value per point.
IwBSplineCurve* InterpolatePeriodicCubic(const std::vector<BasePoint3D<double>>& points,
                                         const std::vector<double>& parameters);
