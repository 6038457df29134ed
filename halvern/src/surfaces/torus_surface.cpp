#include "surfaces/torus_surface.h"

#include "surfaces/surface_frame.h"

#include <cmath>

namespace
{
// A quadratic q2 x^2 + q1 x + q0 divided through by its denominator's
// growth: the value, first and second derivative of the quadratic and of
// the denominator 1 + x^2 at x, or at an infinite x their limits after
// both are divided by x^2 (the u^2 coefficient and 1, derivatives 0).
struct quad_terms
{
    double q[3], dq[3], ddq[3]; // per component
    double den, dden, ddden;
};

quad_terms terms(const double coef[3][3], double x)
{
    quad_terms t{};
    const bool inf = std::isinf(x);
    for (int k = 0; k < 3; ++k)
    {
        const double* c = coef[k];
        t.q[k] = inf ? c[0] : (c[0] * x + c[1]) * x + c[2];
        t.dq[k] = inf ? 0 : 2 * c[0] * x + c[1];
        t.ddq[k] = inf ? 0 : 2 * c[0];
    }
    t.den = inf ? 1 : 1 + x * x;
    t.dden = inf ? 0 : 2 * x;
    t.ddden = inf ? 0 : 2;
    return t;
}
} // namespace

void torus_surface_point(double out[3], const torus_body* body, double* d1, double* d2, double u, double v)
{
    const double a = body->major_x, b = body->major_y, c = body->minor_r, e = body->minor_z;
    const double start0[3][3] = {{a, 2 * c, a}, {b, 2 * c, b}, {-e, 0, e}};
    const double start1[3][3] = {{a + c, 0, a - c}, {b + c, 0, b - c}, {0, 2 * e, 0}};
    const double vq[3][3] = {{-1, 0, 1}, {0, 2, 0}, {1, 0, 1}};
    const quad_terms U = terms(body->start ? start1 : start0, u);
    const quad_terms V = terms(vq, v);
    const double inv = 1 / (U.den * V.den);
    double P[3], Pu[3], Pv[3];
    for (int k = 0; k < 3; ++k)
        P[k] = U.q[k] * V.q[k] * inv;
    if (d1)
    {
        for (int k = 0; k < 3; ++k)
        {
            Pu[k] = (U.dq[k] * V.q[k] - U.dden * V.den * P[k]) * inv;
            Pv[k] = (U.q[k] * V.dq[k] - V.dden * U.den * P[k]) * inv;
            d1[k] = Pu[k];
            d1[3 + k] = Pv[k];
        }
        if (d2)
            for (int k = 0; k < 3; ++k)
            {
                d2[k] = (U.ddq[k] * V.q[k] - 2 * U.dden * V.den * Pu[k] - U.ddden * V.den * P[k]) * inv;
                d2[3 + k] = (U.dq[k] * V.dq[k] - U.dden * V.dden * P[k] - U.dden * V.den * Pv[k] -
                             V.dden * U.den * Pu[k]) *
                            inv;
                d2[6 + k] = (U.q[k] * V.ddq[k] - V.ddden * U.den * P[k] - 2 * V.dden * U.den * Pv[k]) * inv;
            }
    }
    frame_place(body->frame, 1, {P[0], P[1], P[2]}, out, d1, d2);
}
