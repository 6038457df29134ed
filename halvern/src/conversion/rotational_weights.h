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

// C: R x N stored by column (N = n (d + 1)^2, variable i m + a of patch i),
// as min_energy_patch_solve takes it; tau: the independence tolerance.
// weights receives N x R values by variable: variable j of a coordinate is
// the sum over rows r of weights[j R + r] times its right-hand side r; rank
// receives the number of independent rows.  False (weights and rank unset)
// when the rows are not invariant under the turn or do not fall into orbits
// of n rows, a frequency's independence decision lies near tau, some
// frequency's system is singular, or memory runs out: the caller then
// solves the whole system.
bool rotational_weights(const double* C, int32_t R, int32_t n, int32_t d, double tau, lib_array<long double>& weights,
                        int32_t* rank);
