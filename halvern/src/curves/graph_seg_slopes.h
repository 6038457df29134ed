// Slopes and derivatives up to order four with respect to x of the
// graph-form segments (CONIC, BIQUAD, PQUAD, POLY, SELLIPS, IMPLICIT_POLY),
// whose x runs linearly with the parameter and whose other coordinates
// follow from x: by implicit differentiation of the conics, superellipses,
// implicit polynomials and quadrics, and by differentiating the polynomials.
#pragma once

struct cedge;
struct cedge_point_rec;

// (dy/dx, dz/dx, 0) at pt (local point of segment pt.seg of edge's cedge).
// The planar form gives (dy/dx, 0, 0), +infinity for a vertical tangent;
// the space form takes the stored tangents at the ends.  Infinite for a
// segment index outside the cedge.
void graph_seg_slopes(double out[3], const cedge* edge, const cedge_point_rec& pt);

// y^(k) and z^(k) with respect to x, k = 1..n (n <= 4), of the graph-form
// segment seg at its local point p with parameter t (-1: from x), into
// dy[k - 1] and dz[k - 1]; z terms are 0 in the planar form.  Types without
// a graph definition give zeros; a zero denominator (F_y, Q_z) gives
// non-finite values.
void graph_seg_x_derivs_n(const cedge* seg, const double p[3], double t, int n, double* dy, double* dz);
