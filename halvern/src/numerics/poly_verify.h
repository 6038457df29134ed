// The last word on a computed root: Newton steps on the polynomial as the
// caller gave it, then a residual test against the rounding error that
// evaluating it next to a true root can show.  Both root finders pass every
// root through here before returning it.
#pragma once

// Newton steps on c[0..n] (highest power first) from x in extended
// precision, each kept only while the residual falls and stands above the
// rounding of the evaluation; x itself when no step helps.
double poly_newton_polish(const double* c, int n, double x);

// True when x is a root of c[0..n] as given, to working precision: |p(x)|
// at most the rounding error of evaluating p in extended precision
// (8 (n + 1) 2^-63 times sum |c[i]| |x|^(n - i), the size of the terms that
// cancel) plus twice the slope times the gap to the next double, which is
// as close to 0 as p gets at a double next to a simple root; or a multiple
// root of a polynomial whose coefficients differ from c in their last bits
// (|p(x)| within 8 (n + 1) 2^-52 of the size of the terms), which rounding
// moved off the real line or apart.
// With multiple unset only the first, a root of p as given, passes.
bool poly_root_verified(const double* c, int n, double x, bool multiple = true);

// True when a and b are one root of c[0..n] seen twice: within 1e-6 of
// their size (as the merge of candidates has it), or within 1e-3 with p
// zero to working precision also between them (at a quarter, half and
// three quarters of the way), as around a multiple root.
bool poly_same_root(const double* c, int n, double a, double b);

// Polishes each of roots[0..count) with poly_newton_polish on c[0..n] (a
// step that would carry a root nearer to another of the list is not
// taken) and keeps, in their order, the roots that pass
// poly_root_verified, each value once; when the roots would then number
// more than n (a multiple root counted twice), the multiple ones go.
// Returns how many are kept; the number that failed is reported with
// poly_report_lost.  -1, the roots unchanged, when scratch memory runs
// out.
int keep_verified_roots(const char* caller, const double* c, int n, double* roots, int count, int* lost,
                        bool multiple = true);

// Tells that n roots were lost (nothing when n <= 0): added to *lost when
// the caller asked for the count, else a warning "<caller>(): <n> roots
// <what>".
void poly_report_lost(const char* caller, int n, const char* what, int* lost);

// The multiplicity root x of c[0..n] counts for: one more for each
// derivative in turn that is 0 there within the rounding of its
// coefficients (1 for a simple root).  0 when scratch memory runs out.
int poly_root_multiplicity(const double* c, int n, double x);

// Descartes' bound on the real roots of c[0..n] in the open interval
// (lo, hi), counted with multiplicity: the sign changes among the
// coefficients of (1 + t)^n p((lo + hi t) / (1 + t)), whose positive roots
// are those of p in (lo, hi).  The bound has the parity of the count and
// exceeds it only by pairs of complex roots near the interval.  A
// coefficient of the transform within its rounding counts as either sign,
// so the bound holds for p as given.
// Infinite ends are cut at a bound on the roots; -1 when scratch memory
// runs out.
int poly_descartes_bound(const double* c, int n, double lo, double hi);

// Pairs of complex roots of c[0..n] that the complex candidates re[i] +
// im[i] i (i in [0, count), those with im[i] > 0 read) prove to exist: a
// disc of radius n |p(z)| / |p'(z)| around any z holds a root of p (p'/p is
// the sum of 1 / (z - z_j)), widened by the rounding of evaluating p and p'
// in extended precision.  Each disc that stays off the real line holds a
// root off it, whose conjugate is another; discs that do not meet hold
// distinct roots.  p then has at most n - 2 k real roots, counted with
// multiplicity, k the number returned.
int poly_certain_complex_pairs(const double* c, int n, const double* re, const double* im, int count);
