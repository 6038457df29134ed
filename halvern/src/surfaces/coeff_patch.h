// Polynomial and rational patches in the power basis: one bipoly per
// coordinate (x, y, z, and for a rational patch the weight w), all of the
// degrees of the x array.  The patch itself is an hvec of 3 or 4 bipoly
// pointers.  Nothing here allocates.
#pragma once

// Degrees above this are refused: the power tables live on the stack.
constexpr int coeff_patch_max_degree = 31;

// The point of a polynomial patch, with (S_u, S_v) in d1 and, together with
// d1, (S_uu, S_uv, S_vv) in d2.  A patch without three arrays, with y or z
// arrays of other degrees than x, or of degrees above the limit gives the
// point (inf, inf, inf) with d1 and d2 untouched.
void coeff_patch_eval(double point[3], const double* const* patch, double* d1, double* d2, double u,
                      double v);

// The same for a patch of three arrays (polynomial) or four (rational, the
// fourth the weight); other counts use the first three arrays.
void implicit_blend_point(double point[3], const double* const* patch, double* d1, double* d2, double u,
                          double v);

// dF/dv and d2F/dv2 of one array; 0 for a null array or too low a degree in
// v.  At an infinite u each row stands for the sign of its leading
// coefficient.
double poly2d_array_eval(const double* f, double u, double v);
double poly2d_array_eval_vv(const double* f, double u, double v);

// The partial derivative of order (a, b) in (u, v) of one array at a finite
// (u, v); 0 for a null array.
double bipoly_partial(const double* f, int a, int b, double u, double v);
