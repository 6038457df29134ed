// The last word on a computed root: Newton steps on the polynomial as the
// caller gave it, then a residual test against the rounding error that
// evaluating it next to a true root can show.  Both root finders pass every
// root through here before returning it.
#pragma once

// Newton steps on c[0..n] (highest power first) from x in extended
// precision, each kept only while the residual falls; x itself when no step
// helps.
double poly_newton_polish(const double* c, int n, double x);

// True when x is a root of c[0..n] to working precision: |p(x)| at most
// 8 (n + 1) 2^-52 times sum |c[i]| |x|^(n - i), the size of the terms that
// cancel there, both sums formed in extended precision.  A double next to a
// simple root passes whatever the root's condition; a value that only
// makes |p| small beside a large neighbour term does not.
bool poly_root_verified(const double* c, int n, double x);

// Polishes each of roots[0..count) with poly_newton_polish on c[0..n] (a
// step that would carry a root nearer to another of the list is not
// taken) and keeps, in their order, the roots that pass
// poly_root_verified, each value once.  Returns how many are kept; the number that failed is
// reported with poly_report_lost.  -1, the roots unchanged, when scratch
// memory runs out.
int keep_verified_roots(const char* caller, const double* c, int n, double* roots, int count, int* lost);

// Roots of c[0..n] in [lo, hi] that a list of found roots misses, as the
// polynomial's own sign shows them: p is sampled at n + 1 evenly spaced
// points and at the powers of two of either sign below their spacing, down
// to a bound below the
// smallest non-zero root, and every change of sign between neighbouring
// samples with no found root between them is one root missed (two close
// roots that no sample separates stay unseen).  Values within rounding of
// 0 carry no sign.  -1 when scratch memory runs out.
int poly_sign_changes_missed(const double* c, int n, double lo, double hi, const double* roots, int count);

// Tells that n roots were lost (nothing when n <= 0): added to *lost when
// the caller asked for the count, else a warning "<caller>(): <n> roots
// <what>".
void poly_report_lost(const char* caller, int n, const char* what, int* lost);
