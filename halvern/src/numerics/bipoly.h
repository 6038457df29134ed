// Rectangular bivariate coefficient arrays ("bipoly"): an hvec of doubles
// whose two spare header words hold the degree D in u and the degree R in v.
// Row r (r = 0..R) holds D + 1 coefficients that multiply v^r, from u^D down
// to u^0: the value is the sum over r of v^r rowpoly_r(u).
#pragma once

// A zeroed bipoly of degrees (d, r), or null when memory runs out.
double* bipoly_new(int d, int r);
int bipoly_degree_u(const double* bp);
int bipoly_degree_v(const double* bp);

double bipoly_eval(const double* bp, double u, double v);
// The partial derivative in u (direction 0) or v (any other direction) as a
// new bipoly; a one-element zero array when the differentiated degree is 0
// or the input is null; null when memory runs out.
double* poly_array_derivative(const double* bp, int direction);
