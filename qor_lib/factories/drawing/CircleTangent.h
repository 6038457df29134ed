#pragma once

// Circles tangent to picked curves: to three curves, to two curves through a point, or to two parallel
// lines and a line across them.  Shared by the tangent circle and the tangent arc commands, whose inputs 0
// to 4 are laid out alike: "Is radius", "Pt A", "Pt B", "Pt C", "Radius".

#include "commands/GeometryFactory.h"

#include <vector>

// One tangent pick: the curve segment or construction line the pick snapped onto (null for a plain point),
// the curve parameter there, and the picked point.
struct CircleTangentPt
{
    CRefPtr<GeomObjectBase> object;
    double parameter = 0;
    BasePoint3D<double> point;
};

// The picks (A and B snapped onto coplanar curves, C optional), the typed radius (0 when none) and the
// curves' common plane.
bool GetCircleTangentParams(const GeometryFactoryBase& factory, std::vector<CircleTangentPt>& picks, double& radius,
                            BasePoint3D<double>& planePoint, BasePoint3D<double>& planeNormal);
// That plane as a frame whose origin is the foot of the world origin on it.
bool GetCircleTangentPlane(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame);
// That frame as a script coordinate-frame object, or a null object: the "frame" of the tangent commands.
QorVariant GetCircleTangentFrameValue(const GeometryFactoryBase& factory);
// The tangent circle: frame (origin the centre, z the normal) and radius; remembered carries the curve
// parameters of the last two-curves-and-point solution across calculations (may be null); tangentPoints
// receives the points where the circle touches (may be null), each also shown as a labelled guide point.
bool CalculateCircleTangent(GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& radius,
                            std::vector<double>* remembered, std::vector<BasePoint3D<double>>* tangentPoints);
