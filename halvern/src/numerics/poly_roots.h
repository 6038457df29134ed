// Real roots of univariate polynomials (highest power first) by closed forms
// and, from degree 3 on, the eigenvalues of the companion matrix.
#pragma once

// Real roots of c[0] x^deg + ... + c[deg], deg at most 50.  Returns a block
// from lib_malloc (the caller frees it with lib_free, also when *count
// is 0) holding *count roots: ascending from working degree 3 on, the order
// of solve_quadratic for working degree 2.  Null with *count = 0 for a degree
// above 50, a negative degree, a constant or the zero polynomial; null with
// *count = -1 for a coefficient that is not finite or when memory runs
// out.  Leading terms that are negligible at the size of the other roots
// are dropped first.  With polish set, the roots are refined to full
// precision, repeated ones on the derivatives of the polynomial, then
// verified on c (numerics/poly_verify.h): a root that fails is dropped.
// Where one is dropped, or Descartes' bound leaves room for real roots that
// no candidate became, the roots are sought again between the polynomial's
// extrema (numerics/poly_extrema_roots.h).  The roots dropped then are
// counted in *lost (0 when none), or told in a warning when lost is null,
// so that a short answer is never taken for a complete one.
// Without polish the candidates come back unverified.
double* solve_poly(const double* c, int deg, int* count, int polish, int* lost = nullptr);

// Real roots of a x^2 + b x + c: returns 0, 1 or 2.  Two roots are not
// sorted (for a > 0 the first is the larger); a double root fills both slots;
// with a negative discriminant both slots get the common real part and 0 is
// returned.
int solve_quadratic(double roots[2], double a, double b, double c);

// Replaces p(x) by p(a t + b), computed in extended precision.  0, or -1
// with the coefficients unchanged when scratch memory cannot be had.
int poly_compose_linear(double* c, int n, double a, double b);

// Safeguarded Newton iteration on a bracket with p(*lo) p(*hi) < 0.  The
// bracket is narrowed in place; *iterations is the limit on entry and the
// number used on return.
double poly_bracketed_newton(double tol, const double* c, int n, double* lo, double* hi, int* iterations);

// Sorts the candidate roots, drops near-duplicates and joins neighbours
// between which p changes sign (approximations of one root); returns the new
// count.
int solve_poly_merge_roots(const double* w, int n, double* roots, int count);
