// Offset surfaces: every point of a base surface moved by a signed distance
// d along the base's unit normal N = (P_u x P_v) / |P_u x P_v|.
#pragma once

#include "curves/typed_data.h"

struct offset_body
{
    typed_data base; // the base surface; its body is owned by the offset
    double distance;
};
static_assert(sizeof(offset_body) == 24);

// Point P + d N, with d1 the first and with d1 and d2 the second partials,
// exact from the base's derivatives up to order 3.  A base without a normal
// at (u, v) gives values that are not finite.
void offset_surface_point(double point[3], const offset_body* body, double* d1, double* d2, double u,
                          double v);
