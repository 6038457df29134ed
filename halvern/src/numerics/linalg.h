// Small dense linear algebra on row-major blocks of doubles, the symmetric
// 3x3 eigenproblem and the least-squares plane through points.
#pragma once

#include "numerics/geom.h"

// Inverts the n x n matrix in place (LAPACK LU factorisation and inversion).
// 0 on success; non-zero for a singular matrix (the block then holds the LU
// factors, or values that are not finite), for an entry that is not finite
// or when memory runs out (the block is then unchanged).
int matrix_inverse(double* a, int n);
// The block holds m rows of n columns; afterwards n rows of m.  Unchanged when
// scratch memory cannot be had.
void matrix_transpose(double* a, int n, int m);
void matrix_identity(double* a, int n);
// Solves a x = b by Gaussian elimination with partial pivoting on a copy of
// a; b receives the solution.  0 on success; 1 for a singular system and -1
// when memory runs out, b unchanged in both cases.
int matrix_gauss_solve(const double* a, double* b, int n);

// Eigenvalues of the symmetric 3x3 matrix from largest to smallest, and the
// matrix overwritten by the matching unit eigenvectors, one per row.
void sym3_eigen(double values[3], double m[9]);
// The least-squares plane through n (at least 1) points: unit normal along
// the direction of least scatter, through the centroid.  Returns out.
plane3* best_fit_plane(plane3* out, const point3* pts, int n);
