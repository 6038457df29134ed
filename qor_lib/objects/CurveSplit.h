#pragma once

// Cutting curve objects into fragments at parameters.  The parameters are cleaned first: snapped to knots,
// sorted, and merged when the stretch between two of them is too short to keep.  A closed curve first has
// its seam moved to the first cut, so that the fragment across the old seam stays whole.  Runs on the
// calling thread; the fragments are new curves that are not in any document yet.

#include "objects/Curve.h"

#include <vector>



// Appends the fragments in parameter order; nothing when the parameters split nothing.
void SplitCurve(const Curve* curve, const std::vector<double>& params, std::vector<CRefPtr<Curve>>& fragments);
// Cleans the parameters in place; true when they describe a real split.
bool SanitizeSplitParams(const Curve* curve, std::vector<double>& params);
// A new curve of the same shape with a segment break at t (an unchanged copy at the ends).
Curve* SplitCurveSegment(const Curve* curve, double t);
