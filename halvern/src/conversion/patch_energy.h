// The third-order energy of one polynomial patch as a quadratic form in its
// power coefficients.
#pragma once

#include "runtime/lib_array.h"

// m x m (m = (d + 1)^2, coefficient r (d + 1) + j of u^(d-j) v^r): the
// integral over the unit square of p_uuu^2 + 3 p_uuv^2 + 3 p_uvv^2 +
// p_vvv^2, divided by its largest entry.  False when memory runs out.
bool patch_energy_matrix(lib_array<double>& H, int d);
