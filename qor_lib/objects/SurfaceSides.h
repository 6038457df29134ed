#pragma once

// The control net of a kernel surface and the form of each side of its
// parameter domain (0 u-min, 1 u-max, 2 v-min, 3 v-max): collapsed to a point,
// closed against the opposite side, periodic, or open.

#include "runtime/Point.h"

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBSplineSurface;
class IwSurface;

// The control points of a B-spline surface (rows of constant v, u running
// fastest; rational points divided by their weights). The list is sized to the
// net, or with growOnly only grown when too small (to twice the size needed, at
// least 500). Any other surface: counts 0 and the list untouched.
void GetControlPoints(const IwSurface* surface, std::vector<BasePoint3D<double>>& points, bool growOnly,
                      long* countU, long* countV);

// The first and last column (direction 0) or row (direction 1) coincide in homogeneous coordinates.
bool IsClosed(const IwBSplineSurface* surface, int direction);
// Point and first and second derivatives match across the direction's ends,
// and the unclamped net and knot spans wrap round.
bool IsPeriodic(const IwBSplineSurface* surface, int direction);
// The point lies on a side of the extent flagged singular.
bool IsOnSingularEdge(const IwPoint2d& uv, const IwExtent2d& extent, const bool singular[4]);
