// The canonical frame of a plane conic A x^2 + B x y + C y^2 + D x + E y + F = 1:
// its principal axes, centre or vertex, and the focus that marks the branch
// or side of a segment that starts at a given point.
#pragma once

#include "curves/conic.h"

// Fills out from the six coefficients; (x0, y0) is the start point of the
// segment on the conic.  A degenerate conic (a point, a line pair, no curve)
// gets the straight kind, which the section solver treats as the chord.
void conic_canonical_form(conic_frame* out, const double coeffs[6], double x0, double y0);
