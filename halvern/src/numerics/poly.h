// Univariate polynomials: n + 1 coefficients, highest power first, the
// degree passed beside the array.  At an infinite argument every evaluator
// returns +1 when the (differentiated) leading coefficient is >= 0, else -1:
// callers that bracket roots or count sign changes rely on that rule.
#pragma once

double poly_eval(const double* c, int n, double x);
double poly_eval_deriv(const double* c, int n, double x);
double poly_eval_deriv2(const double* c, int n, double x);
// The k-th derivative (k >= 0); 0 when k exceeds the degree.
double poly_eval_deriv_k(const double* c, int n, int k, double x);

// out receives the n + m + 1 coefficients of p * q; out may be p or q.
// The product does not depend on the coefficient order, so lowest-first
// arrays work as well as long as all three use the same order.
void poly_mul(const double* p, int n, const double* q, int m, double* out);
void poly_mul_ext(const long double* p, int n, const long double* q, int m, long double* out);

// Product of two coefficient hvecs (either may be null): a new hvec of
// count(a) + count(b) - 1 doubles, or of the single value 0 when either is
// null or empty; null when memory runs out.
double* hvec_poly_mul(const double* a, const double* b);
