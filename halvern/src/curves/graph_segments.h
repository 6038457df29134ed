// Graph-form segments whose ordinates are solved at an abscissa: the
// superellipse ordinate of SELLIPS, the implicit-polynomial ordinate of
// IMPLICIT_POLY, and the space curves BIQUAD (two quadrics) and PQUAD (a
// polynomial and a quadric).  Each honours the segment's end points exactly
// and, where several solutions exist, keeps the branch that joins them.
#pragma once

struct cedge;

// y at x on the superellipse ((x + y)/a)^p + ((y - x + sqrt(2) b)/b)^p = 2^(p/2)
// between (x0, y0) and (x1, y1); +infinity when x is infinite or Newton's
// method does not settle.
double sellips_y(int p, double a, double b, double x0, double y0, double x1, double y1, double x);
// Slope m = dy/dx and second derivative k = d2y/dx2 of that superellipse at
// its point (x, y).
struct sellips_end
{
    double m, k;
};
sellips_end sellips_end_derivs(int p, double a, double b, double x, double y);
// y at x on an IMPLICIT_POLY segment; +infinity when the segment has no
// samples, its coefficient array does not match its degrees, or Newton's
// method does not settle.
double implicit_poly_y(const cedge* seg, double x);
// The point at abscissa x of a BIQUAD or PQUAD segment in space form.  No
// solution is reported and gives (+inf, +inf, +inf).
void biquad_point(double out[3], const cedge* seg, double x);
void pquad_point(double out[3], const cedge* seg, double x);
