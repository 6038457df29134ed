// Least-energy solution of a patch set under linear equality constraints:
// the independent constraints are picked by Gauss-Jordan elimination, then
// the Lagrange (KKT) system of the third-order energy is solved in extended
// precision for three right-hand sides at once.
#pragma once

#include <cstdint>

// One Gauss-Jordan step on a matrix stored by column (entry (r, c) at
// c ld + r, rows 0 .. ld - 1, columns 0 .. ncols - 1): row p is divided by
// its entry in column j, and every other row whose entry in column j is at
// least 1e-13 in magnitude has that multiple of row p subtracted.
void gauss_eliminate_column(double* a, int32_t ld, int32_t ncols, int32_t p, int32_t j);

// n patches of degree d (m = (d + 1)^2 coefficients each, N = n m
// variables; variable i m + r (d + 1) + j is the coefficient of u^(d-j) v^r
// of patch i).  C: the R x N constraint matrix stored by column; rhs: the
// right-hand sides of x, y and z, R values each.  Returns one block of 3 N
// doubles (x, then y, then z) to be released with lib_free; null when
// memory runs out, the arguments do not fit, or the constraints leave the
// system singular (the quadratic part of some patch is not fixed).
double* min_energy_patch_solve(const double* C, const double* const rhs[3], int32_t R, int32_t n, int32_t d);
