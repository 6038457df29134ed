#pragma once
// Intersections of a curve with another curve (also as seen along a frame's z axis), with itself, with a
// plane, or with any document object.  Parameters are appended to caller-owned lists; curve-object
// parameters are those of the curve's chained segment intervals.  Failures add nothing.  Runs on the
// calling thread in its kernel context.
#include "objects/CurvePairSolver.h"
#include "runtime/BoundingBox.h"
#include "runtime/ParamPlane.h"
#include "runtime/Plane.h"
#include <memory>
#include <vector>
class Curve;
class GeomObjectBase;
class IwBSplineCurve;
class IwCurve;

// The intersection tolerance from the relative tolerances of the valid boxes (the model tolerance when
// neither is valid), times 2.01 when enlarged.
double GetCurveIntersectionTolerance(const BoundingBox& a, const BoundingBox& b, bool enlarge);
// The box form over the objects' boxes, always enlarged; either object may be null.
double GetCurveIntersectionTolerance(const GeomObjectBase* a, const GeomObjectBase* b);

// Appends, in order, an overlap's start and end on the first curve to listA (and on the second to listB
// when given), and a single point's parameters.
void HarvestCurveSolutions(const std::vector<CurvePairSolution>& solutions, std::vector<double>& listA,
                           std::vector<double>* listB);

// Nothing when a and b are the same curve; a tolerance of 0 is derived from the curves' boxes.
void IntersectCurveCurve(const IwCurve* a, const IwCurve* b, std::vector<double>& paramsA,
                         std::vector<double>* paramsB, double tolerance);
// Segment by segment; with the apparent flag, curves that do not meet inside a segment and do not both lie
// in the frame's xy plane also get the crossings seen along the frame's z axis.
void IntersectCurveCurve(const Curve* a, const Curve* b, bool apparent, const BaseParamPlane<double>& frame,
                         std::vector<double>& paramsA);
// The curve flattened along the frame's z axis onto the frame's xy plane; null when it cannot be copied.
std::unique_ptr<IwBSplineCurve> ProjectAlongZ(const IwBSplineCurve* curve,
                                              const BaseParamPlane<double>& frame);
// Crossings of the curves seen along the frame's z axis, as parameters of a.
void IntersectCurveCurveProjected(const IwBSplineCurve* a, const IwBSplineCurve* b,
                                  const BaseParamPlane<double>& frame, std::vector<double>& paramsA);
// Where the curve crosses or overlaps itself; the seam of a closed curve does not count.
void SelfIntersectCurve(const Curve* curve, std::vector<double>& params);
// Dispatch on the object's type: curves as curves; other objects add nothing.
void IntersectCurveObject(const Curve* curve, const GeomObjectBase* object, bool apparent,
                          const BaseParamPlane<double>& frame, std::vector<double>& params);
// Where the curve crosses the plane; a stretch lying in the plane gives its start and end.
void IntersectCurvePlane(const IwCurve* curve, const BasePlane<double>& plane, std::vector<double>& params);
void IntersectCurvePlane(const Curve* curve, const BasePlane<double>& plane, std::vector<double>& params);
