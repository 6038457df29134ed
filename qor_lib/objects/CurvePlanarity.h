#pragma once
// Whether curves lie in a plane (one curve, or two together), curves in a frame's coordinates (in place in
// 3D, or as a new 2D curve), the winding of a closed 2D curve and whether a 2D point lies inside it.  Runs
// on the calling thread; new kernel curves belong to its kernel context.
#include "runtime/ParamPlane.h"
#include "runtime/Plane.h"
#include "runtime/Point.h"
class GeomObjectBase;
class IwBSplineCurve;

// Winding of a closed 2D curve.
enum WindingDirection_Type
{
    WindingDirection_Clockwise = 0,
    WindingDirection_CounterClockwise = 1
};

// True when both objects (curve segments, curves, construction lines) lie in one plane, with its point and
// normal; a plane of one object's own is preferred, the one with more axis-aligned normal components.
bool AreCurvesCoplanar(const GeomObjectBase* a, const GeomObjectBase* b, BasePoint3D<double>& point,
                       BasePoint3D<double>& normal);
bool AreCurvesCoplanar(IwBSplineCurve* a, IwBSplineCurve* b, BasePoint3D<double>& point,
                       BasePoint3D<double>& normal);
// Whether the control points form a planar polygon.
bool IsPlanar(const IwBSplineCurve* curve, BasePoint3D<double>& point, BasePoint3D<double>& normal);
bool IsPlanar(const IwBSplineCurve* curve);
// Whether every control point lies on the plane within half the model tolerance.
bool IsOnPlane(const IwBSplineCurve* curve, const BasePlane<double>& plane);
// Moves the curve, in place, into the frame's coordinates.
void ConvertCoordinateBasis(IwBSplineCurve* curve, const BaseParamPlane<double>& frame);
// A new 2D curve in the frame's x and y coordinates (weights kept); null for a null curve.
IwBSplineCurve* ProjectCurveTo2D(const IwBSplineCurve* curve, const BaseParamPlane<double>& frame);
// The winding of the 2D control polygon.
WindingDirection_Type GetClosed2DCurveWindingDirection(const IwBSplineCurve* curve);
// Whether the 2D point lies strictly inside the closed 2D curve; points on the curve are outside.
bool IsPointInsideClosedCurve(const IwBSplineCurve* curve, WindingDirection_Type winding,
                              const BasePoint2D<double>& point);
