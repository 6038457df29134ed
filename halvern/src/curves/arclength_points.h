// Positions on one segment at given arc lengths from its start.
#pragma once

struct cedge;
struct cedge_point_rec;

// For the n ascending lengths values[0..n-1] (measured from the start of
// seg, a one-segment cedge, in the units of its arclen) writes out[j] =
// {local point, spare = the length, t, seg 0, deriv_flag 0}.  The segment's
// cumulative length is tabulated over the panels of its arc-length
// integration (15-point Kronrod rule per panel), then each length is solved
// by Newton's method from 3, and failing that 11, starts in its panel (tol
// 1e-13, then 1e-9); a t within 1e-12 of 0 or 1 is snapped there.  When no
// start converges the iterate nearest to the length is kept, with
// "compute_pts_at_arclength_values_smallN(): didn't converge using 11
// initial guesses" on standard error (the 3-start failure is told on
// standard output at a non-zero log level).  Fills seg's arc-length cache.
// When scratch memory runs out every x is +infinity.
void compute_pts_at_arclength_values_smallN(cedge* seg, const double* values, int n, cedge_point_rec* out);
