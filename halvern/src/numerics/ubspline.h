// Uniform (cardinal) B-splines: kind k = 1..4 is the B-spline of degree
// k + 1 on the integer knots 0 .. k + 2.  Outside [0, k + 2], for another
// kind, or for a derivative above the degree, the value is 0.
#pragma once

double ubspline_basis(int k, double t);
double ubspline_basis_d1(int k, double t);
double ubspline_basis_d2(int k, double t);
double ubspline_basis_d3(int k, double t);
double ubspline_basis_d4(int k, double t);
