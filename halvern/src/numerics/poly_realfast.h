// Real roots of a polynomial inside an interval without eigenvalues: Sturm
// isolation, safeguarded Newton refinement, polishing in a frame shifted to
// the root, and further passes on the greatest common divisor of the
// reduced polynomial and its derivative for the repeated roots.
#pragma once

#include <cstdint>

#include "numerics/geom.h"

// Roots of c[0] x^deg + ... + c[deg] in [lo, hi] as an shvec of doubles (the
// caller frees it with shvec_free): roots at zero first, one per
// multiplicity (reported whether or not 0 lies in the interval); then the
// roots of each pass in ascending order.  Every non-zero root occurs once.
// Null for a negative degree, a constant or the zero polynomial, for a
// coefficient that is not finite and when memory runs out.  Every root is
// verified on c (numerics/poly_verify.h) before it is returned; a root that
// fails is dropped.  Where one is dropped, the Sturm count shows a root
// that no pass found, or Descartes' bound on the interval leaves room for
// more, the roots are sought again between the polynomial's extrema
// (numerics/poly_extrema_roots.h).  The roots dropped then are counted in
// *lost (0 when none), or told in a warning when lost is null, so that a
// short answer is never taken for a complete one.
double* solve_poly_realfast(const double* c, int deg, double lo, double hi, int* lost = nullptr);

// Long division of the coefficient hvec *numerator by divisor.  Returns the
// quotient as a new hvec and replaces *numerator by the remainder; returns
// null, leaving *numerator unchanged, when the divisor has the higher degree.
// A numerator without a coefficient of magnitude 1e-13 or more gives the
// quotient {0}.
double* hvec_poly_divide(double** numerator, const double* divisor);

struct solve_poly_root
{
    double key; // |root|
    int32_t index;
};

// qsort comparison: ascending key, ties by index.
int solve_poly_root_compare(const void* x, const void* y);

// Three polynomials of degree n stored one after another (n + 1 coefficients
// each, highest first) evaluated at t.
point3 poly_curve3_eval(const double* c, int n, double t);
