#pragma once

// Straight extrusions of curves, shared by the extrusion command and the commands that cut or cap with
// extruded profiles (text, the curve booleans, intersections through a box).

#include "platform/kernel/IwTArray.h"
#include "runtime/Point.h"
#include "script/RefCounted.h"

class BRep;
class BoundingBox;
class Curve;
class IwBrep;
class IwCurve;
struct CurveObjectRegion;

// The curves (planar closed loops, or any chains) moved along the unit direction by the signed distance;
// capped into a closed solid when capEnds and the curves are loops of one planar region. With bothSides the
// curves are first moved back by the distance in place and the distance doubled. Null for a distance of
// 1e-12 or less or when the kernel sweep fails; the caller owns one reference.
BRep* CreateExtrusion(IwTArray<IwCurve*>& curves, const BasePoint3D<double>& direction, double distance,
                      bool capEnds, bool bothSides, bool noMeshes);
// The region's outer and inner loops extruded the same way; the caller owns the kernel B-rep.
IwBrep* CreateExtrusion(const CurveObjectRegion& region, const BasePoint3D<double>& direction, double distance,
                        bool capEnds);
// The curves carried along the path without turning, their planar open ends capped when capEnds; null
// when the sweep fails.
CRefPtr<BRep> CreatePathExtrusion(const IwTArray<IwCurve*>& curves, const IwCurve& path, bool capEnds);
// The curves joined to the apex by ruled walls (a circle around the apex's axis gives a cone), their
// planar open ends capped when capEnds; null when the sweep fails.
CRefPtr<BRep> CreateExtrusionToPoint(const IwTArray<IwCurve*>& curves, const BasePoint3D<double>& apex, bool capEnds);
// The loops of one planar region extruded while the region shrinks at the draft angle (degrees; a
// negative angle widens it), capped when capEnds; null for a distance of 1e-12 or less or a failed sweep.
CRefPtr<BRep> CreateDraftExtrusion(const IwTArray<IwCurve*>& curves, const BasePoint3D<double>& direction,
                           double distance, double angleDegrees, bool capEnds);
// The curve, lying in the plane through the point across the direction, extruded far enough along the
// direction to pass right through the box, reaching a tenth of its depth beyond each side.
BRep* ExtrudeThroughBox(const Curve& curve, const BoundingBox& box, const BasePoint3D<double>& point,
                        const BasePoint3D<double>& direction, bool capEnds, bool noMeshes);
