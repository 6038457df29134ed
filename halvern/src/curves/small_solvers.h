// Small dense linear solvers.  Every row of a 2x2 or 3x3 system is first
// scaled by a power of two so that the singularity tolerances are relative
// to the size of the rows.  Matrices are stored row by row.
#pragma once

// Scales each row of the n x n matrix a (and its entry of b) so that its
// largest entry lies in [0.5, 1); zero and subnormal entries stay.
void scale_rows_pow2(double* a, double* b, int n);
// Solves the 2x2 system, scaling a and b in place.  A singular system
// (|det| below tol, or exactly 0 for tol 0) gets the least-norm solution of
// its longer equation (0 for a zero matrix) and the result 1; otherwise 0.
int solve2x2(double a[4], double b[2], double x[2], double tol);
// As solve2x2 on copies with the tolerance 1e-15; only x is written.
int solve2x2_copy(const double a[4], const double b[2], double x[2]);
// Solves the 3x3 system on copies; the result is that of the inner 2x2
// solve, and 1 also when the scaled determinant is below 1e-15.  A zero
// first column gives x1 = 0, the least-squares (x2, x3) and 1.  A NaN or
// infinite entry gives x = 0 and 1.
int solve3x3(const double a[9], const double b[3], double x[3]);
// Solves in place (a and b are scaled and the pivot row swapped); 1 with x
// untouched when the scaled determinant is below 1e-15, else 0.
int solve3x3_from_vectors(double a[9], double b[3], double x[3]);
// Gaussian elimination with partial pivoting in extended precision; a is
// left unchanged and b receives the solution.  0; 1 with b unchanged when a
// pivot is zero (singular matrix); -1 with b unchanged when scratch memory
// runs out.  Nothing is done for n <= 0.
int solve_nxn_ext(const long double* a, long double* b, int n);
