// Plane conics of CONIC, BIQUAD and PQUAD segments: points of a line on a
// conic arc, membership of a point in an arc, and the common points of two
// conics.  A conic is six numbers (A, B, C, D, E, F) of
// A x^2 + B x y + C y^2 + D x + E y + F = 1; with A, B, C negligible it is
// the line D x + E y + F = 1.
#pragma once

#include <cstdint>

// The frame of a CONIC segment's conic, as the segment evaluator fills it.
struct conic_frame
{
    int32_t straight;     // non-zero: the conic degenerated to the chord through the end points
    double a, b;          // semi-axes
    double cx, cy;        // centre
    double vx, vy;        // vertex-side reference point of parabolas and hyperbolas
    double theta;         // rotation of the conic's axes
    const double* coeffs; // the six coefficients, or null for an ellipse given by the frame alone
};

// A query line (m, c, xv, w): x = xv when xv is finite, else y = m x + c.
struct conic_line
{
    double m, c, xv, w;
};

// The points (at most two) where the line meets the arc from (x0, y0) to
// (x1, y1); returns their number.
int quadric_section_point(double out[2][2], double x0, double y0, double x1, double y1,
                          const conic_line& line, const conic_frame& frame);
// 1 when the point of the conic lies on the arc from (x0, y0) to (x1, y1).
int conic_arc_contains(double px, double py, double x0, double y0, double x1, double y1,
                       const conic_frame& frame);
// The common points of two conics as an hvec of (x, y) pairs, or null for
// none.  The caller's coefficient arrays are left unchanged.
double (*conic_pair_intersect(const double p[6], const double o[6]))[2];
// The points of the line l (a conic with negligible A, B, C) on the conic
// q, or null.
double (*line_conic_intersect(const double l[6], const double q[6]))[2];
// Newton polish of the points of a list on both conics.
void conic_pair_refine(double (*points)[2], const double p[6], const double o[6]);
