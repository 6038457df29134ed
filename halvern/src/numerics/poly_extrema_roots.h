// Real roots isolated between the extrema of a polynomial: between two
// neighbouring real roots of p' (or an end of the interval) p is monotone,
// so it has a root there exactly when it takes opposite signs at the two
// ends.  The roots of p' come the same way from those of p'', down to a
// linear derivative.  Unlike a Sturm chain, nothing is cut at an absolute
// size: each sign is read against the rounding of p at that very point
// (in quadruple precision where extended precision cannot tell), so close
// pairs and roots that spread over many orders of magnitude are told apart
// as far as the coefficients allow.  The root finders fall back on it
// where their own checks say they missed roots.
#pragma once

#include <climits>

// Distinct real roots of c[0..n] (highest power first, c[0] != 0, all
// finite) in [lo, hi] (infinite ends allowed), ascending, written to roots
// (room for n).  A point where p is 0 within the rounding of its
// evaluation is a root; so is an extremum between two roots within 1e-3
// of their size where p is 0 within twice the rounding of the
// coefficients, the two being a multiple root that rounding split, and a
// point where p comes within the rounding of extended precision of 0 and
// turns back, a multiple root that rounding moved off the real line.  A
// multiple root comes out once.  With pieces given (room for n),
// the span around each root in which it is the only root of p is written
// there: the monotone stretch whose ends p holds at opposite signs, or the
// stretches either side of a point where p is 0.  Returns how many were
// written, or -1 when scratch memory runs out.
int poly_roots_between_extrema(const double* c, int n, double lo, double hi, double* roots,
                               double (*pieces)[2] = nullptr);

// How many more real roots of c[0..m] in (lo, hi) Descartes' bound
// (numerics/poly_verify.h), held to most when that is lower (a bound known
// otherwise), allows than roots[0..count) make up there, each counted with
// its multiplicity (poly_root_multiplicity): roots may be missing, or a
// complex pair near the interval is behind the excess.  0 when none, -1
// when scratch memory runs out.
int poly_fewer_than_descartes(const double* c, int m, double lo, double hi, const double* roots, int count,
                              int most = INT_MAX);

// Appends to roots[0..count) (room for capacity) the roots of c[0..m] in
// [lo, hi] found between its extrema that are not there yet, each verified
// on c (numerics/poly_verify.h; those that fail are counted in *dropped and
// reported under caller's name, as are those with no room left).  A root
// is there already when one lies in the span where p has no other root;
// the value there gives way to the root the signs bracket.  Returns the
// new count, or -1 when scratch memory runs out.
int poly_add_roots_between_extrema(const char* caller, const double* c, int m, double lo, double hi,
                                   double* roots, int count, int capacity, int* dropped);
