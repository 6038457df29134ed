#pragma once

// Giving a set of kernel curves one B-spline structure (degree and knots), as
// lofts and skins need of their sections.

#include <vector>

class IwBSplineCurve;

// Re-parameterizes every curve after the first to the first one's interval and,
// unless they then share degree and knots, replaces their data in place by
// curves on one degree and knot vector within the tolerance. False for an empty
// list or when the curves cannot be brought together (they are left
// re-parameterized). A nonzero mode asks for the tighter approximation.
bool MakeCurvesCompatibleByApproximation(std::vector<IwBSplineCurve*>& curves, double tolerance, int mode);
