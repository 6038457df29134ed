// Small dense linear solvers.  Every row is first scaled by a power of two
// so that the singularity tolerances are relative to the size of the rows.
#pragma once

void scale_rows_pow2(double* a, double* b, int n);
// Solves the 2x2 system, scaling a and b in place.  A singular system
// (|det| below tol, or exactly 0 for tol 0) gets the least-norm solution of
// its longer equation and the result 1; otherwise 0.
int solve2x2(double a[4], double b[2], double x[2], double tol);
// Solves the 3x3 system on copies; the result is that of the inner 2x2 solve.
int solve3x3(const double a[9], const double b[3], double x[3]);
