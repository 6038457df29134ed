#pragma once

// Conics as rational quadratic Bezier spans: telling their type, recognising a run
// of spans as one ellipse, the weight of a conic through a point, and conic arcs.

#include "kernel/Bezier.h"
#include "runtime/ParamPlane.h"

class IwBSplineCurve;

enum ConicType : int32_t
{
    c_ConicDegenerate = 0,
    c_ConicEllipse = 1,
    c_ConicParabola = 2,
    c_ConicHyperbola = 3,
};

// Conic weights are valid up to this absolute value.
inline constexpr double c_MaxConicWeight = 1e8;

// The type of a quadratic span: an ellipse, parabola or hyperbola by its normalised
// middle weight, degenerate when its control points are collinear. False for a span
// that is not quadratic or whose end weights differ in sign.
bool GetConicType(const RationalBezier& span, ConicType& type);

// Whether the quadratic spans form one ellipse: every span an ellipse whose centre
// lies within tolerance of the first span's and whose radii match the first span's
// within tolerance, in either order. On success frame has its origin at the centre
// and x and y along the axes, turned so that the ellipse runs counter-clockwise
// about z, and radius1 and radius2 are the radii along x and y.
bool IsEllipse(const RationalBezier* spans, uint64_t count, double tolerance, BaseParamPlane<double>& frame,
               double& radius1, double& radius2);

// The middle weight of the conic from start to end whose end tangents meet at apex
// and that passes through shoulder. False when there is no such conic (collinear
// points, a shoulder beyond the lines from the ends through the apex) or its weight
// exceeds c_MaxConicWeight.
bool NLibGetConicWeight(const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                        const BasePoint3D<double>& apex, const BasePoint3D<double>& shoulder, double& weight);

// That conic as a new kernel curve of dimension 3 in the calling thread's context
// (parameters 0 … 1), or null when there is none or its weight is not positive.
IwBSplineCurve* NLibCreateConic(const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                                const BasePoint3D<double>& apex, const BasePoint3D<double>& shoulder);
