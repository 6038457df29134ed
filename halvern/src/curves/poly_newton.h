// Two polynomial helpers of the segment evaluators: binomial expansions,
// from which the superellipse polynomials are assembled, and a plain Newton
// refinement of a root from a good start value.
#pragma once

// A new hvec of the p + 1 coefficients of (a y + b)^p, highest power first;
// null for a negative p or when memory runs out.
double* poly_binomial_expand(int p, double a, double b);

// Newton's method on the polynomial of degree d (d + 1 coefficients, highest
// power first) from y: at most 10 steps, returning the iterate as soon as a
// step is shorter than 1e-12 x scale, else +infinity.
double poly_newton_root(const double* c, int d, double y, double scale);
