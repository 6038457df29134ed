#pragma once

// 3DM curves as kernel B-spline curves in the calling thread's kernel context.

#include "fileio/ONParameterMap.h"

#include <vector>

class IwBSplineCurve;
class IwContext;
class ON_Curve;
struct ON_Interval;

// Beyond this degree the kernel takes no B-spline.
constexpr int c_MaxKernelDegree = 28;

// Whether every two different knots lie far enough apart for the kernel to tell them apart: OCCT takes
// knots a few rounding steps apart for one when it clamps or splits, and fails (leaking what it made).
// Damaged files give such knots; their curves and surfaces are refused.
bool AreKnotsDistinguishable(const std::vector<double>& knots);

// Lines, circles and arcs in their exact form, over natural intervals onto which their 3DM domains map
// linearly (an arc's is its angle); null for other curves.
IwBSplineCurve* CreateExactIwCurve(const ON_Curve* curve);

// Lines, circles and arcs keep their exact form over the 3DM curve's domain; any other curve goes through
// its clamped NURBS form. Null when the curve cannot be made (degree above 28, no NURBS form, refused).
IwBSplineCurve* CreateIwBSplineCurveFromOpenNURBS(const ON_Curve* curve);

// The NURBS form of the curve, optionally turned round (reversed), with its control points mapped by `map`
// (a parameter-plane curve onto the kernel surface made from the 3DM one) and over another domain.
// Two-dimensional curves keep dimension 2.
IwBSplineCurve* CreateIwBSplineFromNurbsForm(IwContext& context, const ON_Curve& curve, bool reversed = false,
                                             const ONParameterMap& map = {}, const ON_Interval* domain = nullptr);
