// The local point of one segment at its own parameter t: the point in the
// segment's definition space, before its pre-map, its surface, the scale of
// an implicit polynomial and its map.  Every point evaluator of the curve
// code starts here.
#pragma once

struct cedge;

// Writes (x, y, z) for any of the fifteen segment types and returns out.
// t is not clamped: other values extrapolate, and the polynomial forms take
// an infinite t by the sign of their leading coefficients.  What cannot be
// solved is (+inf, +inf, +inf).
double* cedge_seg_point(double out[3], const cedge* seg, double t);

// The point of four polynomials X, Y, Z, W of degree d stored one after the
// other: (X/W, Y/W, Z/W) at t.
void seg_poly_eval(double out[3], const double* coeffs, int d, double t);
