/*
 * Evaluates the base surface and its partials, builds the unnormalised normal n = P_u x P_v, and
 * differentiates n and its length s by the product and quotient rules. Each order reuses the
 * vectors of the one before, so the work stops early when d1 or d2 is null.
 */
#include "surfaces/offset_surface.h"

#include "surfaces/surface_derivs.h"
#include "surfaces/surface_point.h"

#include <cmath>
#include <limits>

namespace
{
point3 vec(const double* p)
{
    return {p[0], p[1], p[2]};
}

point3 add(point3 a, point3 b)
{
    return point3_add(a, b);
}

point3 scale(double s, point3 p)
{
    return point3_scale(s, p);
}

point3 cross(point3 a, point3 b)
{
    return point3_cross(a, b);
}

void store(double* out, point3 p)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}
} // namespace

void offset_surface_point(double point[3], const offset_body* body, double* d1, double* d2, double u,
                          double v)
{
    const double d = body->distance;
    // Base derivatives S_u .. S_vvv (orders 3 only when second partials are wanted).
    double b[42] = {};
    point3 P;
    if (d1 && d2)
    {
        P = sfcdata_point(&body->base, nullptr, nullptr, u, v);
        sfcdata_derivs_uv(&body->base, b, u, v);
    }
    else
    {
        // The normal always comes from the partials, so that the point
        // agrees with the derivatives whatever the base's frame.
        P = sfcdata_point(&body->base, b, b + 6, u, v);
    }
    // Also catches NaN, since the comparison is then false. The base point is passed on as it is,
    // and d1 and d2 stay unwritten.
    if (!(std::fabs(P.x) < std::numeric_limits<double>::infinity()))
    {
        store(point, P);
        return;
    }
    const point3 pu = vec(b), pv = vec(b + 3), puu = vec(b + 6), puv = vec(b + 9), pvv = vec(b + 12);
    const point3 n = cross(pu, pv);
    const double s = point3_norm(n);
    // With P_u = (2, 0, 0) and P_v = (0, 3, 0), n is (0, 0, 6), s is 6 and N is (0, 0, 1), so d =
    // 0.5 lifts the point by 0.5 in z.
    const point3 N = scale(1.0 / s, n);
    store(point, add(P, scale(d, N)));
    if (!d1)
        return;
    const point3 nu = add(cross(puu, pv), cross(pu, puv));
    const point3 nv = add(cross(puv, pv), cross(pu, pvv));
    // From s * s = n . n follows s_u = N . n_u; taking s_u N out of n_u leaves only the part that
    // turns the normal.
    const double su = point3_dot(N, nu), sv = point3_dot(N, nv);
    const point3 Nu = scale(1.0 / s, add(nu, scale(-su, N)));
    const point3 Nv = scale(1.0 / s, add(nv, scale(-sv, N)));
    store(d1, add(pu, scale(d, Nu)));
    store(d1 + 3, add(pv, scale(d, Nv)));
    if (!d2)
        return;
    const point3 puuu = vec(b + 15), puuv = vec(b + 18), puvv = vec(b + 21), pvvv = vec(b + 24);
    const point3 nuu = add(add(cross(puuu, pv), scale(2, cross(puu, puv))), cross(pu, puuv));
    // The product rule also yields P_uv x P_uv here, which is zero and so left out.
    const point3 nuv = add(add(cross(puuv, pv), cross(puu, pvv)), cross(pu, puvv));
    const point3 nvv = add(add(cross(puvv, pv), scale(2, cross(puv, pvv))), cross(pu, pvvv));
    // Second derivatives of N = n / s with s = |n|.
    auto second = [&](point3 na, point3 nb, point3 nab, double sa, double sb, point3 Na, point3 Nb)
    {
        // Differentiating s s_a = n . n_a once more gives s_ab; N_ab then comes from solving n_ab
        // = s_ab N + s_a N_b + s_b N_a + s N_ab.
        const double sab = (point3_dot(na, nb) + point3_dot(n, nab) - sa * sb) / s;
        return scale(1.0 / s, add(add(nab, scale(-sab, N)), add(scale(-sb, Na), scale(-sa, Nb))));
    };
    store(d2, add(puu, scale(d, second(nu, nu, nuu, su, su, Nu, Nu))));
    store(d2 + 3, add(puv, scale(d, second(nu, nv, nuv, su, sv, Nu, Nv))));
    store(d2 + 6, add(pvv, scale(d, second(nv, nv, nvv, sv, sv, Nv, Nv))));
}
