// Where a root finder's polynomial really begins: the leading terms that
// are negligible beside the others are dropped before the roots are sought.
#pragma once

// True when every coefficient of c[0..deg] is finite.
bool poly_coefficients_finite(const double* c, int deg);

// Index of the first coefficient of c[0..deg] (highest power first, all
// finite) that is not negligible, or -1 when none is (the zero polynomial).
// A leading term c[i] x^(deg-i) is negligible when |c[i]| is below cut
// times the largest |c[j]| and, with x scaled by a bound
// R on the roots of what remains after it (the polynomial from the next
// non-zero coefficient on), |c[i]| R^(deg-i) is below cut times the largest
// |c[j]| R^(deg-j).  Measured at the size of the remaining roots, a term
// goes only when it cannot matter there, so that large roots keep their
// small but real leading coefficients.  When those roots are all 0 (or
// R = 1) this is the plain relative cut.
int poly_leading_index(const double* c, int deg, double cut);

// Fujiwara's bound on the moduli of the roots of c[0..n] (c[0] != 0):
// 2 max |c[k] / c[0]|^(1/k); 0 when every root is 0, 1 for a constant.
double poly_root_bound(const double* c, int n);

// The power of two nearest to a bound on the roots of c[0..n] (c[0] != 0),
// 1 when every root is 0: x = s y puts the roots of p(s y) near the unit
// circle, exactly, since scaling by a power of two does not round.
double poly_root_scale(const double* c, int n);
