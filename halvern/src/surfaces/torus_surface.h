// The elliptic torus (SFC_TORUS) in rational half-angle parameters: with
// u = tan(theta / 2) and v = tan(phi / 2) the local point is
// ((a + c s) cos phi, (b + c s) sin phi, e w), (s, w) = (sin theta, cos theta)
// for start 0 and (-cos theta, sin theta) otherwise: a tube of radial
// half-axis c (minor_r) and axial half-axis e (minor_z) running round the
// ellipse of half-axes a (major_x) and b (major_y) in the local xy plane.
#pragma once

#include <cstdint>

struct torus_body
{
    double major_x, major_y, minor_r, minor_z;
    int32_t start;
    int32_t reserved;
    double frame[12];
    double** ratpatch; // owned: the same torus as four coefficient arrays (x, y, z, w)
};
static_assert(sizeof(torus_body) == 144);

// The point placed by the frame, d1 and (with d1) d2 mapped by it.  An
// infinite u or v stands for theta or phi = pi: the point is the limit there
// and the derivatives with respect to the infinite parameter are their
// limits, zero.
void torus_surface_point(double out[3], const torus_body* body, double* d1, double* d2, double u, double v);
