// Least-energy weights of a constraint system that turning its patches by
// one maps onto itself, as round a closed fan: every row with its patch
// indices advanced by one is another row.  The system is then
// block-circulant, and a discrete Fourier transform over the turn splits it
// into n systems over one patch's variables, one per frequency, each solved
// in complex extended precision; the inverse transform gives the weights.
// The elimination's cost falls from (n (m + r))^3 to n (m + r)^3, m
// variables and r rows per patch.
#pragma once

#include "runtime/lib_array.h"

#include <cstdint>

// The weights by frequency.  Variable a of patch i of a coordinate is the
// sum over orbits o and turns t of w_(i - t)(a, o) times the right-hand
// side of row orbit[o n + t] (the row that row orbit[o n] becomes when
// the patches are turned t times), with w_s = (1 / n) times the real part
// of M_0 + 2 sum over 0 < k < n / 2 of exp(2 pi i s k / n) M_k (the term of
// k = n / 2 for even n once): M_k, m x rb complex values, is frequency k's
// solve.  Applied through the transform of the right-hand sides this costs
// about n / 2 times less than the same weights written out per row.
struct frequency_weights
{
    int32_t n = 0, m = 0, rb = 0;
    int32_t* orbit = nullptr;     // n rb rows
    long double* roots = nullptr; // exp(2 pi i q / n) for q < n, as (re, im)
    // M_k for k = 0 .. n / 2, entry (a, o) at a rb + o, as (re, im), each
    // part an exact pair of doubles (numerics/extended_pair.h): the apply
    // reads every entry once per coordinate.
    double* blocks = nullptr;
};

// C: R x N stored by column (N = n (d + 1)^2, variable i m + a of patch i),
// as min_energy_patch_solve takes it; tau: the independence tolerance.
// weights receives the weights by frequency (release them with
// frequency_weights_free); rank receives the number of independent rows.
// False (nothing kept, rank unset) when the rows are not invariant under
// the turn or do not fall into orbits of n rows, a frequency's independence
// decision lies near tau, some frequency's system is singular, a weight is
// no exact pair of doubles, or memory runs out: the caller then solves the
// whole system.
bool rotational_weights(const double* C, int32_t R, int32_t n, int32_t d, double tau, frequency_weights* weights,
                        int32_t* rank);
void frequency_weights_free(frequency_weights* weights);

// The weights applied to the right-hand sides of x, y and z (n rb values
// each): solution[3 j + c] receives variable j of coordinate c.  False when
// memory runs out.
bool frequency_weights_apply(const frequency_weights& weights, const double* const rhs[3], long double* solution);
