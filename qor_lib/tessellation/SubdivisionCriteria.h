#pragma once

// The screen-space flatness test of a display cell's patch.

#include "kernel/BezierSurface.h"

struct LinearizeScreenInfo;

// Whether the patch's middle rows and columns lie within the screen tolerance of
// the chords through their ends (nine points of the 3 × 3 grid of parameters 0,
// ½, 1). When only the rows fail splitU is set, when only the columns fail
// splitV. A perspective view with a point behind its near plane counts as within.
bool TestIsInScreenSpaceTolerance(const RationalBezierSurface& patch, const LinearizeScreenInfo* info,
                                  bool& splitU, bool& splitV);
