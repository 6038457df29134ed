// The sphere parametrised by longitude u and latitude v (radians), placed
// by a frame: body {radius, frame[12]}.  u = v = 0 is centre + r axis0; the
// poles v = +-pi/2 are centre +- r axis2.
#pragma once

struct sphere_body
{
    double radius;
    double frame[12];
};
static_assert(sizeof(sphere_body) == 104);

// Point, (S_u, S_v) into d1 and (S_uu, S_uv, S_vv) into d2, each when given.
void sphere_sfc_point(double point[3], const sphere_body* body, double* d1, double* d2, double u, double v);

// The partial derivative of order (a, b) in (u, v), a + b >= 1, in world
// directions.
void sphere_sfc_partial(double out[3], const sphere_body* body, int a, int b, double u, double v);
