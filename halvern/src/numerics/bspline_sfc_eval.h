// Evaluation of rational tensor-product B-spline surfaces from the basis
// polynomial tables of their two knot vectors.
#pragma once

#include "halvern.h"

// The payload of a B-spline surface description: the surface and the basis
// tables (nubs_basis_all, shifted mode) of its first- and second-direction
// knots.
struct bspline_sfc_eval
{
    iges_bspline_sfc* sfc;
    double** basis_u;
    double** basis_v;
};

// Writes the point at (u, v); the first derivatives (S_u, S_v) into d1 when
// it is given; the second derivatives (S_uu, S_uv, S_vv) into d2 when both
// d1 and d2 are given.  A closed direction wraps a parameter outside
// [S(M), S(K+1)] by one period.
void iges_bspline_sfc_eval(double point[3], const bspline_sfc_eval* rec, double* d1, double* d2, double u,
                           double v);
