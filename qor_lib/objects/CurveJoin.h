#pragma once

// One B-spline for a chain of curves: every curve is cut into rational Bezier spans, raised to the highest
// degree among them and laid end to end, the knots at the joints of full multiplicity.  Each curve keeps
// its own parameter length, placed after the previous one's end.

#include <vector>

class IwBSplineCurve;

// A new curve in the calling thread's context; null for no curves, a null or empty curve, or ends that
// are further apart than the tolerance.  The degree is raised to at least minimumDegree.
IwBSplineCurve* JoinCurves(const std::vector<const IwBSplineCurve*>& curves, double tolerance,
                           long minimumDegree = 1);

// A new curve of the shape and at least the degree; knots the raise leaves stay only where the shape needs
// them.  Null for a null or empty curve.
IwBSplineCurve* ElevateDegree(const IwBSplineCurve* curve, long degree);
