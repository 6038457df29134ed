// The bilinearly blended Coons patch of four boundary curves, each taken
// by relative arc length: side 0 is u = 0 and side 2 is u = 1 (both running
// in v), side 1 is v = 0 and side 3 is v = 1 (both running in u); (0, 0)
// is the start of sides 0 and 1.
#pragma once

struct cedge;

struct coons_sides
{
    cedge* side[4];   // oriented as above
    double length[4]; // total arc length of each side
};

// Fills the sides' lengths.
void coons_sides_measure(coons_sides* s);
// The point at (u, v); d1 (S_u, S_v) and d2 (S_uu, S_uv, S_vv) when given
// (d2 only with d1).  The infinite point when a side position cannot be
// formed.
void coons_patch_point(double out[3], const coons_sides* s, double* d1, double* d2, double u, double v);
