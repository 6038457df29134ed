// Least-energy solution of a patch set under linear equality constraints:
// the independent constraints are picked by Gauss-Jordan elimination, then
// the Lagrange (KKT) system of the third-order energy is solved in extended
// precision for three right-hand sides at once.
#pragma once

#include "conversion/rotational_weights.h"

#include <cstdint>
#include <limits>

// One Gauss-Jordan step on a matrix stored by column (entry (r, c) at
// c ld + r, rows 0 .. ld - 1, columns 0 .. ncols - 1): row p is divided by
// its entry in column j, and every other row whose entry in column j is at
// least 1e-13 in magnitude has that multiple of row p subtracted.
void gauss_eliminate_column(double* a, int32_t ld, int32_t ncols, int32_t p, int32_t j);
// Rows from and p swapped in every column, then the same step: the partial
// pivoting of an elimination in one pass over the columns.
void gauss_swap_eliminate_column(double* a, int32_t ld, int32_t ncols, int32_t from, int32_t p, int32_t j);

// n patches of degree d (m = (d + 1)^2 coefficients each, N = n m
// variables; variable i m + r (d + 1) + j is the coefficient of u^(d-j) v^r
// of patch i).  C: the R x N constraint matrix stored by column; rhs: the
// right-hand sides of x, y and z, R values each.  Returns one block of 3 N
// doubles (x, then y, then z) to be released with lib_free; null when
// memory runs out, the arguments do not fit, or the constraints leave the
// system singular (the quadratic part of some patch is not fixed).
double* min_energy_patch_solve(const double* C, const double* const rhs[3], int32_t R, int32_t n, int32_t d);

// The decisions the independence tolerance takes in a solve: the smallest
// pivot kept and the largest refused, the smallest reduced constraint entry
// kept and the largest set to 0.
struct min_energy_trace
{
    double smallest_kept = std::numeric_limits<double>::infinity(), largest_refused = 0.0;
    double smallest_entry = std::numeric_limits<double>::infinity(), largest_zeroed = 0.0;
};

// The solve of one constraint matrix as weights: the solution is linear in
// the right-hand sides, so variable j of a coordinate is the sum over rows
// r of weights[j R + r] times that coordinate's right-hand side r.  Built
// once, it serves every vertex whose constraint matrix is the same (its
// copy in constraints), in place of a solve per vertex.
struct min_energy_operator
{
    int32_t R = 0, n = 0, d = 0;
    double* constraints = nullptr;  // R x N, by column, as given
    long double* weights = nullptr; // N x R, by variable
    // The same weights as (high, low) pairs of doubles whose sum is each
    // exactly, held in their place when every weight is such a pair: the
    // pair loads faster than the extended value.
    double* split = nullptr;
    // A system that turning its patches maps onto itself keeps its weights
    // by frequency instead (blocks set, weights and split null).
    frequency_weights frequencies;
    double largest = 0.0;           // max(1, the largest finite |entry| of the matrix)
    min_energy_trace trace;
};

// False when memory runs out, the arguments do not fit or the system is
// singular.  A singular system keeps its matrix without weights, so that it
// is known (and solved directly) the next time; free the operator in every
// case.
bool min_energy_operator_build(const double* C, int32_t R, int32_t n, int32_t d, min_energy_operator* op);
void min_energy_operator_free(min_energy_operator* op);
// Whether the operator was built from this matrix.
bool min_energy_operator_fits(const min_energy_operator& op, const double* C, int32_t R, int32_t n, int32_t d);
// What min_energy_patch_solve gives for these right-hand sides, up to
// rounding.  *applies is false (and the result null) without weights or
// when the direct
// solve's tolerance, which grows with the right-hand sides, would take a
// decision of the elimination differently: the caller then solves directly.
double* min_energy_operator_apply(const min_energy_operator& op, const double* const rhs[3], bool* applies);
