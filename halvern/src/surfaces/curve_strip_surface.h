// The curve strip (SFC_CURVE_STRIP): a strip over a curve that lies on a
// carrier surface, rising along the carrier's unit normal.  At curve
// position u and height v the local point is C(u) + v n(u), placed by the
// body's frame.
#pragma once

#include <cstdint>

struct cedge;

struct curve_strip_body
{
    cedge* curve;      // lies on the carrier surface its head segment names
    cedge* pcurve;     // the same curve in the carrier's parameter plane
    double frame[12];
    double half_width; // the strip's v range is [-half_width, half_width]
    int32_t mode;      // 1: u is the cedge parameter, else the relative arc length
    int32_t reserved;
};
static_assert(sizeof(curve_strip_body) == 128);

// d1 = (P_u, P_v), d2 = (P_uu, P_uv, P_vv), all derivatives with respect to
// u itself (in arc-length mode the relative arc length of the curve on the
// surface).  A u that no segment holds, a curve without a carrier surface
// or a carrier that cannot be evaluated there give the infinite point with
// d1 and d2 untouched.
void curve_strip_surface_point(double out[3], const curve_strip_body* body, double* d1, double* d2, double u,
                               double v);
