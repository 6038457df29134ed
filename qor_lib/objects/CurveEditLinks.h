#pragma once

// The curve edits that deleting selected edit points relies on and that are installed by the code that
// implements them.  Until one is installed its default reports that the edit is not available: a failure
// result and a line in the log, never a changed curve.

#include <cstddef>
#include <functional>

class Curve;

struct CurveEditLinks
{
    // A new curve (count 0) without the edit point at that index of the curve's edit-point list, or null.
    std::function<Curve*(const Curve* curve, size_t index)> deleteEditPoint;
};

CurveEditLinks& GetCurveEditLinks();
