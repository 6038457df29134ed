// Uniform B-spline surfaces on integer knots: one control net per
// coordinate, nets[c][row][col] with rows along v and columns along u; kind
// k = 1..4 gives degree k + 1.
#pragma once

#include <cstdint>

struct ubspline_body
{
    double** net[3];
    int32_t ncols; // control values per row (u)
    int32_t nrows; // rows (v)
    int32_t k;
    int32_t periodic_u;
    int32_t periodic_v;
};
static_assert(sizeof(ubspline_body) == 48);

// One coordinate: returns the value and writes d1 = (S_u, S_v) and
// d2 = (S_uu, S_uv, S_vv); d3 = (S_uuu, S_uuv, S_uvv, S_vvv) when given and
// d4 = (S_uuuu .. S_vvvv) when d3 and d4 are given.  p is the degree
// (k + 1).  A periodic direction takes its parameter modulo the count; a
// direction that is not periodic clamps its index window to the net.
double ubspline_surface_coord_derivs(double* const* net, int ncols, int nrows, int p, int periodic_u,
                                     int periodic_v, double u, double v, double d1[2], double d2[3],
                                     double* d3, double* d4);

// Point, with d1 the first and with d1 and d2 the second partials.  A
// missing net or a count below 1 gives the infinite point.
void ubspline_surface_point(double point[3], const ubspline_body* body, double* d1, double* d2, double u,
                            double v);
