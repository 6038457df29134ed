// Triangular bivariate polynomials (poly2d) and trivariate polynomials
// (poly3d) of total degree n.
//
// poly2d: n + 1 row pointers; row j holds the n - j + 1 coefficients of
// y^j x^(n-j), y^j x^(n-j-1), ..., y^j.  A null row counts as zero.
//
// poly3d: an shvec of n + 1 slice pointers; slice k is the poly2d of degree
// n - k of the terms with z^k, so x^a y^b z^c is slice c, row b, entry
// n - c - b - a.  All coefficients share one block and all row pointers a
// second; shvec_free_3d releases the three.
#pragma once

double poly2d_eval(double* const* rows, int n, double x, double y);

// A zero poly3d of degree n, or null when memory runs out.
double*** poly3d_new(int n);
int poly3d_degree(double*** p); // -1 for null
double poly3d_eval(double*** p, double x, double y, double z);
// c = a b; c must have the degree deg a + deg b and be neither input.
void poly3d_mul(double*** a, double*** b, double*** c);
// p += q for deg q <= deg p.
void poly3d_add(double*** p, double*** q);
// q(x, y, z) = p((x y z) m + t): p written in the local coordinates of the
// frame whose axes are the rows of m and whose origin is t.  Null when
// memory runs out.
double*** poly3d_compose_affine(double*** p, const double m[9], const double t[3]);
// g(s) = p(o + s d), highest power first, as an shvec of deg p + 1 doubles.
double* poly3d_restrict_to_line(double*** p, const double o[3], const double d[3]);
