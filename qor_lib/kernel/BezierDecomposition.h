#pragma once

// Kernel B-splines cut into rational Bezier pieces at their knots.

#include "kernel/Bezier.h"
#include "kernel/BezierSurface.h"

#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;

// Appends one span per non-empty knot span of the curve, in parameter order. With
// copy the spans own their points; without it they borrow the calling thread's
// scratch and stay valid (IsCurrent) only until the thread's next decomposition of
// a curve of the same order. A non-null spanBoundaries receives the thread's
// boundary vector: the start of the first span, then the end of each span, cleared
// first even when nothing is appended. A null curve, an order above 33 or a curve
// without spans appends nothing. Non-rational curves get weight 1 and curves of
// dimension 2 get z = 0.
void CreateBeziers(IwBSplineCurve* curve, std::vector<RationalBezier>& pieces, bool copy,
                   std::vector<double>** spanBoundaries);

// Appends one owned patch per pair of non-empty knot spans; patch (u span i, v span
// j) lands at position j × spansU + i of the appended run. A null surface or an
// order above 33 in either direction appends nothing.
void CreateBeziers(IwBSplineSurface* surface, std::vector<RationalBezierSurface>& patches);
