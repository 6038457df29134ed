#include "curves/conic_canonical.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double eps = 1e-13;

bool negligible(double v)
{
    return std::fabs(v) < eps;
}
} // namespace

void conic_canonical_form(conic_frame* out, const double q[6], double x0, double y0)
{
    *out = conic_frame{};
    const double A = q[0], B = q[1], C = q[2], D = q[3], E = q[4], F = q[5];
    const double theta = negligible(A - C) ? std::numbers::pi / 4 : std::atan(B / (A - C)) / 2;
    const double c = std::cos(theta), s = std::sin(theta);
    // (x, y) = (c u - s v, s u + c v) turns the principal frame (u, v) back.
    auto turn_back = [c, s](double u, double v, double& x, double& y)
    {
        x = c * u - s * v;
        y = s * u + c * v;
    };
    const double Ar = A * c * c + B * s * c + C * s * s;
    const double Cr = A * s * s - B * s * c + C * c * c;
    const double Dr = D * c + E * s;
    const double Er = E * c - D * s;
    out->theta = theta;
    out->coeffs = q;

    if (!negligible(Ar) && !negligible(Cr))
    {
        const double u0 = -Dr / (2 * Ar), v0 = -Er / (2 * Cr);
        const double K = Dr * Dr / (4 * Ar) + Er * Er / (4 * Cr) + (1 - F);
        if (negligible(K))
        {
            out->straight = 1;
            out->cx = u0;
            out->cy = v0;
            return;
        }
        out->a = K / Ar < 0 ? 0 : std::sqrt(K / Ar);
        out->b = K / Cr < 0 ? 0 : std::sqrt(K / Cr);
        turn_back(u0, v0, out->cx, out->cy);
        if (Ar * Cr < 0)
        {
            // Of the two foci, the one on the start point's branch; the start
            // point is compared in the principal frame.
            const double h = std::hypot(out->a, out->b);
            const double us = c * x0 + s * y0, vs = -s * x0 + c * y0;
            double fu = u0, fv = v0;
            if (K * Ar > 0)
                fu = us > u0 ? u0 + h : u0 - h;
            else
                fv = vs > v0 ? v0 + h : v0 - h;
            turn_back(fu, fv, out->vx, out->vy);
        }
        return;
    }
    if (!negligible(Ar))
    {
        // Parabola opening along v.
        if (negligible(Er))
        {
            out->straight = 1;
            return;
        }
        const double p = -Er / (4 * Ar);
        const double u0 = -Dr / (2 * Ar), v0 = (Dr * Dr / (4 * Ar) + 1 - F) / Er;
        turn_back(u0, v0, out->cx, out->cy);
        turn_back(u0, v0 + p, out->vx, out->vy);
        out->a = p;
        out->b = 4 * Ar;
        return;
    }
    // Parabola opening along u.
    if (negligible(Cr) || negligible(Dr))
    {
        out->straight = 1;
        return;
    }
    const double p = -Dr / (4 * Cr);
    const double u0 = (Er * Er / (4 * Cr) + 1 - F) / Dr, v0 = -Er / (2 * Cr);
    turn_back(u0, v0, out->cx, out->cy);
    turn_back(u0 + p, v0, out->vx, out->vy);
    out->a = p;
}
