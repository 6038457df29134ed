// Real roots isolated between the extrema of a polynomial: between two
// neighbouring real roots of p' (or an end of the interval) p is monotone,
// so it has a root there exactly when it takes opposite signs at the two
// ends.  The roots of p' come the same way from those of p'', down to a
// linear derivative.  Unlike a Sturm chain, nothing is cut at an absolute
// size: each sign is read against the rounding of p at that very point, so
// close pairs and roots that spread over many orders of magnitude are told
// apart as far as the coefficients allow.  The root finders fall back on it
// where their own checks say they missed roots.
#pragma once

// Distinct real roots of c[0..n] (highest power first, c[0] != 0, all
// finite) in [lo, hi] (infinite ends allowed), ascending, written to roots
// (room for n).  A point where p is 0 within the rounding of its
// evaluation is a root; so is an extremum between two roots within 1e-3
// of their size where p is 0 within twice the rounding of the
// coefficients, the two being a multiple root that rounding split.  A
// multiple root comes out once.  With pieces given (room for n),
// the span around each root in which it is the only root of p is written
// there: the monotone stretch whose ends p holds at opposite signs, or the
// stretches either side of a point where p is 0.  Returns how many were
// written, or -1 when scratch memory runs out.
int poly_roots_between_extrema(const double* c, int n, double lo, double hi, double* roots,
                               double (*pieces)[2] = nullptr);

// 1 when Descartes' bound (numerics/poly_verify.h) on the roots of
// c[0..m] in (lo, hi) exceeds the number of roots[0..count) that lie there
// (each entry counts once: a multiple root found once leaves an excess): a
// root may be missing, or a multiple root, or a complex pair near the
// interval, is behind the excess.  0 when not, -1 when scratch memory runs
// out.
int poly_fewer_than_descartes(const double* c, int m, double lo, double hi, const double* roots, int count);

// Appends to roots[0..count) (room for capacity) the roots of c[0..m] in
// [lo, hi] found between its extrema that are not there yet, each verified
// on c (numerics/poly_verify.h; those that fail are counted in *dropped and
// reported under caller's name).  A root is there already when one lies in
// the span where p has no other root (a value there that is no root of p
// as given, only a multiple root of nearby coefficients, is replaced).
// Returns the new count, or -1 when scratch memory runs out.
int poly_add_roots_between_extrema(const char* caller, const double* c, int m, double lo, double hi,
                                   double* roots, int count, int capacity, int* dropped);
