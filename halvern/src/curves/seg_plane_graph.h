// Plane intersection in closed form of the graph segments whose other
// coordinates are defined by conics or quadrics: CONIC, BIQUAD, PQUAD.
#pragma once

#include "runtime/lib_array.h"

struct cedge;

// The parameters where the segment (not on a surface; CONIC also in the
// plane z = 0) meets the plane given in its local frame, the frame of its
// local point; only points on the segment itself, x within its ends.  The
// margin of the other types does not apply.  false when memory runs out.
bool graph_plane_roots(const cedge* seg, const double local_plane[4], lib_array<double>& roots);

// Newton's method (at most 20 steps) towards the common point of the plane
// (a, b, c, d), the quadric q (ten coefficients, no added constant; null:
// none) and the graph y = Y((x - x0) / dx) (degree m, highest power first;
// null or m < 0: Y = 0), from p; writes the end point when it is nearer
// all three than p, else p.
void pquad_refine_plane_point(double out[3], const double* q, const double* Y, int m, const double p[3], double dx,
                              double x0, double a, double b, double c, double d);

// Sorts count doubles ascending, values within 1e-13 counting as equal.
void sort_doubles_tol(double* values, int count);
