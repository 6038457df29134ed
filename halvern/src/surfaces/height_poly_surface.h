// The polynomial height field (SFC_HEIGHT_POLY): the local point
// (u, v, P(u, v)) with P a bipoly, placed by the body's frame.
#pragma once

struct height_poly_body
{
    double* coeffs; // one bipoly, owned
    double frame[12];
};
static_assert(sizeof(height_poly_body) == 104);

// A missing coefficient array gives the infinite point with d1 and d2
// untouched.
void height_poly_surface_point(double out[3], const height_poly_body* body, double* d1, double* d2, double u,
                               double v);
