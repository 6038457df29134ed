// Small routines of the lofted-surface sections: the C2 piecewise cubic of
// three pieces on [0, 1] and the derivative of a frame product.
#pragma once

// Coefficients of three cubics in powers of the global t on [0, 1/3],
// [1/3, 2/3] and [2/3, 1] (each in order t^3, t^2, t, 1) with value y0,
// slope d0 and second derivative e0 at 0, the same y1, d1, e1 at 1, and
// equal value, slope and second derivative where they meet.  The inverse of
// the 12 x 12 system is made once per process (safe against concurrent
// first calls); each call is one product with it.  false, out unwritten,
// when that inverse could not be made (no memory).
bool c2_cubic_spline3_coeffs(double y0, double d0, double e0, double y1, double d1, double e1, double out[12]);

// a and b: a 3 x 3 matrix (row by row) followed by its derivative, 18
// doubles each; out: the derivative of the product b a by the product rule,
// b' a + b a'.
void frame_product_derivs(const double a[18], const double b[18], double out[9]);
