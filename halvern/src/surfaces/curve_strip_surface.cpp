/*
 * Evaluates a strip point by locating u on the curve, reading the carrier surface at the matching
 * parameter point and stepping v along the unit normal there. Derivatives follow the chain rule:
 * the pcurve gives the motion in the parameter plane per segment parameter t, param_rate converts
 * t to u, and the carrier's partials carry the result into space. Everything is formed in local
 * coordinates and goes through frame_place last.
 */
#include "surfaces/curve_strip_surface.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_eval_by_length.h"
#include "curves/cedge_seg_deriv2.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "surfaces/boundary_point.h"
#include "surfaces/surface_derivs.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_point.h"

#include <cmath>
#include <limits>

namespace
{
point3 vec(const double* d)
{
    return {d[0], d[1], d[2]};
}

point3 lin(double a, point3 x, double b, point3 y)
{
    return point3_add(point3_scale(a, x), point3_scale(b, y));
}

void put(double* d, point3 v)
{
    d[0] = v.x, d[1] = v.y, d[2] = v.z;
}

// dt/du and d2t/du2 of the segment parameter along the curve's variable u.
void param_rate(cedge* curve, const cedge_point_rec& at, double* rate, double* accel)
{
    // Here u is the normalised parameter, linear in t within a segment, so the rate is constant
    // and the acceleration is 0.
    if (at.deriv_flag == 1)
    {
        *rate = cedge_normalised_scale(curve, at);
        *accel = 0;
        return;
    }
    cedge_point_rec raw = at;
    raw.deriv_flag = 1;
    double ct[3], ctt[3];
    cedge_tangent(ct, curve, raw);
    cedge_seg_deriv2(ctt, curve, raw);
    const point3 t1 = vec(ct), t2 = vec(ctt);
    // Relative arc length gives dt/du = L / |C'|, and differentiating that once more gives the
    // acceleration. With C' = (2, 0, 0), C'' = (1, 0, 0) and L = 10 the rate is 5 and the
    // acceleration -100 * 2 / 16 = -12.5.
    const double L = cedge_arclength(curve), speed2 = point3_dot(t1, t1);
    *rate = L / std::sqrt(speed2);
    *accel = -L * L * point3_dot(t1, t2) / (speed2 * speed2);
}
} // namespace

void curve_strip_surface_point(double out[3], const curve_strip_body* body, double* d1, double* d2, double u,
                               double v)
{
    const double inf = std::numeric_limits<double>::infinity();
    cedge* curve = body->curve;
    point3 final;
    cedge_point_rec at;
    const typed_data* carrier = curve ? cedge_seg_carrier(curve) : nullptr;
    if (!carrier || !body->pcurve || !boundary_position(curve, body->mode, u, &final, &at))
    {
        out[0] = out[1] = out[2] = inf;
        return;
    }
    const cedge* seg = curve + at.seg;
    // The segment's own point, taken through the pre-map, is the carrier's (u, v); its z is not
    // used.
    point3 q{at.p[0], at.p[1], at.p[2]};
    if (seg->pre_xform)
        q = affine_point(seg->pre_xform, q);
    // The first partials are needed even without d1, since the normal is their cross product.
    double s1[6], s2[9];
    const point3 C = sfcdata_point(carrier, s1, s2, q.x, q.y);
    if (std::isinf(C.x))
    {
        out[0] = out[1] = out[2] = inf;
        return;
    }
    const point3 Su = vec(s1), Sv = vec(s1 + 3);
    const point3 N = point3_cross(Su, Sv);
    const double len = point3_norm(N);
    const point3 n = point3_scale(1 / len, N);
    const point3 P = point3_add(C, point3_scale(v, n));
    if (d1)
    {
        // The parameter-plane curve's derivatives in u.
        cedge_point_rec pat = at;
        // The pcurve is read at the segment index and t found on curve, so the two must agree in
        // segments and parametrisation. Flag 1 asks for derivatives in t itself, which rate and
        // accel then convert to u.
        pat.deriv_flag = 1;
        cedge_seg_point(pat.p, body->pcurve + at.seg, at.t);
        double pt[3], ptt[3];
        cedge_tangent(pt, body->pcurve, pat);
        cedge_seg_deriv2(ptt, body->pcurve, pat);
        double rate, accel;
        param_rate(curve, at, &rate, &accel);
        const double up = pt[0] * rate, vp = pt[1] * rate;
        const double upp = ptt[0] * rate * rate + pt[0] * accel, vpp = ptt[1] * rate * rate + pt[1] * accel;

        const point3 Suu = vec(s2), Suv = vec(s2 + 3), Svv = vec(s2 + 6);
        const point3 Su1 = lin(up, Suu, vp, Suv), Sv1 = lin(up, Suv, vp, Svv);
        const point3 N1 = point3_add(point3_cross(Su1, Sv), point3_cross(Su, Sv1));
        // The derivative of N / |N| is the part of N1 perpendicular to n, divided by |N|.
        const point3 n1 = point3_scale(1 / len, point3_sub(N1, point3_scale(point3_dot(n, N1), n)));
        put(d1, point3_add(lin(up, Su, vp, Sv), point3_scale(v, n1)));
        put(d1 + 3, n);
        if (d2)
        {
            double all[42];
            sfcdata_derivs_uv(carrier, all, q.x, q.y);
            // Third partials start at slot 3 * 4 / 2 - 1 = 5 of the 14-vector list, hence the
            // offset 15.
            const point3 Suuu = vec(all + 15), Suuv = vec(all + 18), Suvv = vec(all + 21), Svvv = vec(all + 24);
            point3 Su2 = point3_add(lin(up * up, Suuu, 2 * up * vp, Suuv), lin(vp * vp, Suvv, upp, Suu));
            Su2 = point3_add(Su2, point3_scale(vpp, Suv));
            point3 Sv2 = point3_add(lin(up * up, Suuv, 2 * up * vp, Suvv), lin(vp * vp, Svvv, upp, Suv));
            Sv2 = point3_add(Sv2, point3_scale(vpp, Svv));
            const point3 N2 = point3_add(point3_add(point3_cross(Su2, Sv), point3_scale(2, point3_cross(Su1, Sv1))),
                                         point3_cross(Su, Sv2));
            const double NN1 = point3_dot(N, N1), NN2 = point3_dot(N, N2), N1N1 = point3_dot(N1, N1);
            // Second derivative of N / |N|, written with the n1 already found; the factor 1 /
            // |N|^2 is applied last.
            point3 n2 = lin(len, N2, NN1 / len, N1);
            n2 = point3_sub(n2, lin(3 * NN1, n1, NN2 + N1N1, n));
            n2 = point3_scale(1 / (len * len), n2);
            point3 Puu = point3_add(lin(up * up, Suu, 2 * up * vp, Suv), lin(vp * vp, Svv, upp, Su));
            Puu = point3_add(Puu, lin(vpp, Sv, v, n2));
            put(d2, Puu);
            // The point is linear in v, so P_uv is just n1 and P_vv is zero.
            put(d2 + 3, n1);
            put(d2 + 6, {0, 0, 0});
        }
    }
    frame_place(body->frame, 1, P, out, d1, d2);
}
