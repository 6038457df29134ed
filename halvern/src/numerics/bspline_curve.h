// Evaluation of rational B-spline curves from their basis polynomial table.
#pragma once

#include "curves/iges_bspline_curve.h"

// The typed data of a B-spline curve segment: the curve and the basis table
// of its knots built by nubs_basis_all in the shifted mode.
struct bspline_curve_eval
{
    iges_bspline_curve* curve;
    double** basis;
};

// order 0 writes the point into out[0..2]; order r in 1..4 writes the first
// to r-th derivatives (three values each) and not the point.  A closed
// periodic curve wraps a parameter outside [t(M), t(K+1)) by one period.
void eval_bspline_curve_derivs(const bspline_curve_eval* rec, int order, double* out, double x);

// A deep copy with its own knots and control points, or null.
iges_bspline_curve* iges_bspline_curve_copy(const iges_bspline_curve* c);
