#pragma once

// Size-relative tolerances of kernel geometry (the rule of GetRelativeTolerance(BoundingBox)).

#include "platform/kernel/IwTArray.h"

#include <vector>

class IwBrep;
class IwBSplineCurve;
class IwBSplineSurface;
class IwCurve;
class IwEdge;
class IwSurface;
struct RationalBezier;

// Of the B-rep's box; with useEdges lowered to its smallest edge, but never
// below a hundredth of the box's value. 0.001 when there is no box.
double GetRelativeTolerance(const IwBrep* brep, bool useEdges);
// The same for a B-rep whose box's value (useEdges false) is known: finding it costs a tight box.
double GetRelativeTolerance(const IwBrep* brep, bool useEdges, double whole);
// Of the box of the edge's trimmed curve (its 10002 attribute), else of the
// edge's stretch of its curve.
double GetRelativeTolerance(const IwEdge* edge);
double GetRelativeTolerance(const IwSurface* surface);
double GetRelativeTolerance(const IwCurve* curve);
// Of the box of the span's homogeneous control points, each at its weighted position.
double GetRelativeTolerance(const RationalBezier& bezier);
// Of the union of the curves' boxes; with perCurve lowered to the smallest
// curve's own value. Null entries are skipped.
double GetRelativeTolerance(const std::vector<IwBSplineCurve*>& curves, bool perCurve);
double GetRelativeTolerance(const IwTArray<IwCurve*>& curves, bool perCurve);
// Of the smallest non-degenerate row or column of the surface's control points.
double GetRelativeToleranceBySmallestControlPointRow(const IwBSplineSurface* surface);
