#include "surfaces/sphere_surface.h"

#include "surfaces/surface_frame.h"

#include <cmath>

namespace
{
// The n-th derivative of cos (sine false) or sin (sine true) at x.
double trig_deriv(bool sine, int n, double x)
{
    // Each derivative shifts the phase by a quarter turn.
    const int phase = (n + (sine ? 3 : 0)) % 4;
    switch (phase)
    {
    case 0:
        return std::cos(x);
    case 1:
        return -std::sin(x);
    case 2:
        return -std::cos(x);
    default:
        return std::sin(x);
    }
}

point3 local_partial(double r, int a, int b, double u, double v)
{
    const double cv = trig_deriv(false, b, v);
    return {r * trig_deriv(false, a, u) * cv, r * trig_deriv(true, a, u) * cv,
            a == 0 ? r * trig_deriv(true, b, v) : 0.0};
}

void store(double* out, point3 p)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}
} // namespace

void sphere_sfc_partial(double out[3], const sphere_body* body, int a, int b, double u, double v)
{
    store(out, frame_vector(body->frame, local_partial(body->radius, a, b, u, v)));
}

void sphere_sfc_point(double point[3], const sphere_body* body, double* d1, double* d2, double u, double v)
{
    store(point, frame_point(body->frame, local_partial(body->radius, 0, 0, u, v)));
    if (d1)
    {
        sphere_sfc_partial(d1, body, 1, 0, u, v);
        sphere_sfc_partial(d1 + 3, body, 0, 1, u, v);
    }
    if (d2)
    {
        sphere_sfc_partial(d2, body, 2, 0, u, v);
        sphere_sfc_partial(d2 + 3, body, 1, 1, u, v);
        sphere_sfc_partial(d2 + 6, body, 0, 2, u, v);
    }
}
