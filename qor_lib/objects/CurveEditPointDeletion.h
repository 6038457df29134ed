#pragma once

// Removing one edit point (control point) of a curve while keeping the rest of its character: degree,
// uniform or non-uniform knots, periodic closed form, joints between segments and the parameters of
// untouched segments.

#include <cstddef>

class Curve;
class IwBSplineCurve;

// A new curve (count 0, the curve's properties) without the edit point; null for an invalid index, a
// curve of two edit points, or when any part cannot be rebuilt (the original then stays as it is).
Curve* DeleteEditPoint(const Curve* curve, size_t index);

// Removes the control point in place, lowering the degree of a single Bezier span; nothing for an invalid
// index or a curve of two control points.  False when nothing was removed.
bool DeleteControlPoint(IwBSplineCurve* curve, size_t index);
