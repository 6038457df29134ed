#pragma once

// Face-level questions over the kernel's topology: which faces point against
// their surface, whether a face is its surface's rectangle, and which sides of
// a surface collapse to a point.

#include "runtime/Point.h"

#include "platform/kernel/IwBase.h"

#include <map>
#include <vector>

class IwBrep;
class IwBSplineSurface;
class IwFace;

// For every face of the B-rep, whether its normal points against its surface's
// normal. A face between material and void points into the void; the faces of
// open sheets are oriented consistently across each sheet, the sheet's first
// face use deciding.
void CalculateReversedFlags(const IwBrep* brep, std::map<IwFace*, bool>& reversed);

// Whether the face has one loop of at most four isoparametric trims at no more
// than two distinct values of u and of v; the extent is then what they enclose.
bool IsNaturallyTrimmed(const IwFace* face, IwExtent2d& extent);

// Whether every control point on the side (0 u-min, 1 u-max, 2 v-min, 3 v-max)
// lies within tolerance of the side's first one. Without `points` the surface's
// control points are used (rows of constant v, u running fastest).
bool IsSingular(const IwBSplineSurface* surface, const std::vector<BasePoint3D<double>>* points, int side,
                double tolerance);
// The same on control points read already with their counts, so that a caller
// testing every side reads the net once.
bool IsSingular(const std::vector<BasePoint3D<double>>& points, long countU, long countV, int side,
                double tolerance);
