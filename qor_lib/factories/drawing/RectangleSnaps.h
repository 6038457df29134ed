#pragma once

// The snap points the rectangle, plane and box commands offer while their points are picked: the corners
// that make the rectangle a square once one side is typed, the far corners of the squares on the first
// side of the three-point form, and the heights above and below a box's base that make it a cube or give
// it a square side.  Inputs are laid out as the rectangle's tables lay them out.  Main thread only.

#include "commands/GeometryFactory.h"

class MethodArgs;

// To the waiting point picker: the square's corner under its cursor once exactly one of the width and the
// height (inputs 2 and 3) is typed, from the frame of input 0 (its origin the centre in the centre form).
void RectSquareSnap(const GeometryFactoryBase& factory, bool centre);
// To the waiting point picker, while "Pt C" of the three-point form is picked without a typed height: the
// far corner under its cursor of a square on the side from "Pt A" to "Pt B" (of the typed width).
void Rect3ptCustomSnap(const GeometryFactoryBase& factory);
// To the point picker that is the first argument: the points straight above and below the far corner of
// the base rectangle at the heights of GetBoxSnapHeights.
void SetupBoxSnaps(const BaseParamPlane<double>& frame, double width, double height, MethodArgs& args);
