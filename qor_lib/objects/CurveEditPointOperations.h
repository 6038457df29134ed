#pragma once

// Edit-point operations over a whole curve: deleting every selected edit point, and an editable copy whose
// segments can be moved by their control points.  Neither changes the curve it is given; new curves have
// reference count 0 and are not in any document yet.

#include "script/RefCounted.h"

class Curve;

// Removes the selected edit points one at a time, from the last to the first, so that the lower indices stay
// valid.  result is emptied first and stays empty when no point is selected.  When one removal fails the
// curve is kept whole: result is emptied again, the failure is logged and the answer is false.
bool DeleteSelectedEditPoints(const Curve* curve, CRefPtr<Curve>& result);

// A copy whose segments are their edit curves: the clamped substitute of a periodic segment or a rational
// conic, else a plain copy of the segment's kernel curve.  Null when a copy cannot be made.
Curve* MakeDeformable(const Curve* curve);
