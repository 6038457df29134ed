// Polynomial expression texts such as "3*x^2*y - y + 0*y^4": a sequence of
// terms, each an optionally signed coefficient (1 when missing), an optional
// "*", and up to two (bivariate) or three (trivariate) factors x, y or z with
// an optional "^exponent".  A monomial given twice keeps its last
// coefficient; a term with coefficient 0 still counts for the degree.
#pragma once

// The signed coefficient at the start of text, or +infinity when the text
// has ended; *end receives the position after it.
double poly_expr_parse_coeff(const char* text, const char** end);
// The exponent of a factor x, y or z at the start of text (1 without "^"),
// with its variable index (0 x, 1 y, 2 z); 0 when no factor follows.
int poly_expr_parse_power(const char* text, int* var, const char** end);

// A bipoly of the text in x (u) and y (v), or null after more than 1000
// terms, for an exponent outside 0..100, or when memory runs out.
double* init_poly2d_expr(const char* text);
// A poly3d of the highest total degree among the terms, or null for a term
// of negative exponent or a total degree above max_degree, for text that is
// not a term, or when memory runs out.
double*** init_poly3d_expr(const char* text, int max_degree);
