// B-spline bases as tables of polynomials: every basis function of a knot
// vector is turned once into one polynomial per knot span of its support, so
// that evaluation costs one Horner run per non-zero function.
#pragma once

#include <cstdint>

// The span s with t[s] <= x < t[s+1] and t[s] < t[s+1], clamped to the knot
// range: a parameter on a repeated knot belongs to the span that starts
// there, the end parameter to the last non-empty span.
int knot_find_span(const double* t, int n, double x);

// Variable of the table's polynomials: the local span parameter in [0, 1],
// the parameter shifted by the first knot of the function's support, or
// the global parameter.
enum nubs_basis_mode
{
    nubs_basis_global = 0,
    nubs_basis_local = 1,
    nubs_basis_shifted = 2,
};

// For the nk - d - 1 basis functions of degree d on the knots t, a 2-D array
// (free it with free_2d) of (nk - d - 1)(d + 1) rows of d + 1 coefficients,
// highest power first: row i (d + 1) + k holds function i on span
// [t(i+k), t(i+k+1)], so global span s and function i give row s + i d.
// Rows of zero-length spans hold no NaN.  Null with a message for fewer than
// d + 2 knots, null without one when memory runs out.
double** nubs_basis_all(int d, const double* t, int nk, int mode);

// The spans d .. n - d - 2 of non-zero length as an shvec of int32, or null
// when there is none.
int32_t* knot_nonempty_spans(const double* t, int n, int d);
