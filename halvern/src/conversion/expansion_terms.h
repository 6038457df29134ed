// The terms x0^(k - k1) x1^(k1 - k2) x2^k2 of (x0 + x1 s + x2 t)^k for
// every k up to a degree, in ascending k1, then k2, with their factors
// C(k, k1), C(k1, k2) and the three powers in that order: only the terms
// whose powers are not 0, or every term.  Without every term a factor of
// exactly 1 or -1 is left out (1 takes its place at the end) and its sign
// kept apart: multiplying by it is exact and rounding is symmetric, so the
// chain of the other factors times the sign is the full chain to the bit.
#pragma once

#include "runtime/lib_array.h"

#include <array>
#include <cstdint>

struct expansion_terms
{
    struct term
    {
        double factor[5];
        double sign;
        int32_t offset; // of the term's powers of s (k1 - k2) and t (k2) in a net of the given row length
    };
    lib_array<term> terms;
    std::array<int32_t, 33> start; // power k: terms start[k] .. start[k + 1] - 1

    // Lists the terms anew for a degree below 32 from p0, p1 and p2, the
    // powers 0 .. degree of x0, x1 and x2; row is the row length of the
    // net the offsets index.  False when memory runs out.
    bool build(int degree, const double* p0, const double* p1, const double* p2, bool every, int row);
};
