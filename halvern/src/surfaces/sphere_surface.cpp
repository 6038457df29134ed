/*
 * Evaluates a sphere and its partial derivatives from cosines and sines in a local system, then
 * maps the result through the body's frame. The point goes through frame_point and derivatives
 * through frame_vector, since a derivative is a direction and must not pick up the centre.
 */
#include "surfaces/sphere_surface.h"

#include "surfaces/surface_frame.h"

#include <cmath>

namespace
{
// cos and sin of one angle.
struct angle
{
    double c, s;
};

// The n-th derivative of cos (sine false) or sin (sine true): each
// derivative shifts the phase by a quarter turn.
double trig_deriv(bool sine, int n, angle a)
{
    // The sine is treated as a cosine three quarter turns ahead: its first derivative gives (1 +
    // 3) % 4 = 0, the cosine.
    switch ((n + (sine ? 3 : 0)) % 4)
    {
    case 0:
        return a.c;
    case 1:
        return -a.s;
    case 2:
        return -a.c;
    default:
        return a.s;
    }
}

point3 local_partial(double r, int a, int b, angle u, angle v)
{
    // Height depends on v alone, so any u derivative clears the third coordinate below.
    const double cv = trig_deriv(false, b, v);
    return {r * trig_deriv(false, a, u) * cv, r * trig_deriv(true, a, u) * cv,
            a == 0 ? r * trig_deriv(true, b, v) : 0.0};
}

angle angle_of(double x)
{
    return {std::cos(x), std::sin(x)};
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
    store(out, frame_vector(body->frame, local_partial(body->radius, a, b, angle_of(u), angle_of(v))));
}

void sphere_sfc_point(double point[3], const sphere_body* body, double* d1, double* d2, double u, double v)
{
    const angle au = angle_of(u), av = angle_of(v);
    const double r = body->radius;
    store(point, frame_point(body->frame, local_partial(r, 0, 0, au, av)));
    static constexpr int orders[5][2] = {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}};
    for (int i = 0; i < 5; ++i)
    {
        // Entries 0 and 1 fill d1; entries 2 to 4 fill d2 from its start.
        double* out = i < 2 ? d1 : d2;
        if (out)
            store(out + 3 * (i < 2 ? i : i - 2),
                  frame_vector(body->frame, local_partial(r, orders[i][0], orders[i][1], au, av)));
    }
}
