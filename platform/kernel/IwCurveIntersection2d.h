#pragma once

#include "platform/kernel/IwBase.h"

class IwCurve;

// The number of points where two curves of a parameter plane (dimension 2)
// meet within `tolerance` over their natural intervals, overlapping stretches
// counted once each. An error for curves that are not both 2D.
IwStatus IwIntersectCurves2d(const IwCurve& a, const IwCurve& b, double tolerance, long& solutions);
