/*
 * Turns a place on a curve, given by parameter or by relative arc length, into a point and its
 * derivatives. A lookup first settles the segment and its own parameter t; derivatives are then
 * taken there and scaled to the normalised variable. Final points carry the segment's transforms
 * while the records handed to derivative routines hold the raw segment point, so the two must not
 * be exchanged. Segments are reached as head + index, so callers must pass the head of the array.
 */
#include "surfaces/boundary_point.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_deriv_nth.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_eval_by_length.h"
#include "curves/cedge_param.h"
#include "curves/cedge_pts.h"
#include "curves/cedge_seg_derivs.h"
#include "curves/cedge_seg_deriv2.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "curves/poly_seg_derivs.h"
#include "runtime/alloc.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double end_tol = 1e-13;

cedge_point_rec positioned(point3 p, double s, double t, int32_t seg, int32_t flag)
{
    cedge_point_rec r{};
    r.p[0] = p.x, r.p[1] = p.y, r.p[2] = p.z;
    r.spare = s;
    r.t = t;
    r.seg = seg;
    r.deriv_flag = flag;
    return r;
}

// Callers recognise failure by the infinite first coordinate; s is still recorded in spare.
cedge_point_rec no_position(double s)
{
    const double inf = std::numeric_limits<double>::infinity();
    return positioned({inf, inf, inf}, s, 0, 0, 0);
}

point3 final_point(const cedge* seg, double t)
{
    double q[3];
    cedge_seg_point(q, seg, t);
    return cedge_transform_point(seg, q[0], q[1], q[2]);
}

void seg_range(const cedge* seg, double* lo, double* hi)
{
    // Equal limits stand for the whole unit range, not for an empty segment.
    const bool range = seg->t_start != seg->t_end;
    *lo = range ? seg->t_start : 0;
    *hi = range ? seg->t_end : 1;
}

// 15-point Kronrod rule of the 7/15 Gauss-Kronrod pair: nodes and weights.
constexpr double kronrod_x[7] = {0.991455371120812639, 0.949107912342758525, 0.864864423359769073,
                                 0.741531185599394440, 0.586087235467691130, 0.405845151377397167,
                                 0.207784955007898468};
constexpr double kronrod_w[7] = {0.022935322010529225, 0.063092092629978553, 0.104790010322250184,
                                 0.140653259715525919, 0.169004726639267903, 0.190350578064785410,
                                 0.204432940075298892};
constexpr double kronrod_w0 = 0.209482141084727828;

// Arc length of the segment between its end parameter e and t (signed like
// t - e).
double speed_integral(const cedge* seg, double e, double t)
{
    // Midpoint and signed half-width: h is negative when t lies before e, which gives the result
    // its sign. The weights add up to 2, so a constant speed of 1 from e = 0 to t = 0.5 gives 0.25
    // * 2 = 0.5.
    const double m = 0.5 * (t + e), h = 0.5 * (t - e);
    double sum = kronrod_w0 * arclength_integrand_seg(seg, m);
    for (int i = 0; i < 7; ++i)
        sum += kronrod_w[i] * (arclength_integrand_seg(seg, m - h * kronrod_x[i]) +
                               arclength_integrand_seg(seg, m + h * kronrod_x[i]));
    return h * sum;
}

// The first or last segment continued by Newton's method on the arc length
// measured from its end.
cedge_point_rec continued(cedge* head, double s)
{
    // The target is a fraction of the whole curve's length, so all segments are summed, not just
    // the one being continued.
    double L = 0;
    for (int i = 0; i <= head->last; ++i)
        L += cedge_seg_arclength(head + i);
    const bool after = s > 1;
    const cedge* seg = after ? head + head->last : head;
    double lo, hi;
    seg_range(seg, &lo, &hi);
    const double e = after ? hi : lo;
    // Signed arc length from the end to the target, along the parameter.
    const double target = after ? L * (s - 1) : L * s;
    double t = e;
    // The first pass starts at the end, where the integral is 0, so it steps by target / speed; a
    // target of 1 at speed 5 moves t by 0.2. At most ten steps are taken.
    for (int it = 0; it < 10; ++it)
    {
        cedge_point_rec at{};
        cedge_seg_point(at.p, seg, t);
        at.t = t;
        at.seg = seg->idx;
        // Flag 1 asks for the derivative by parameter; a unit-length tangent would make the Newton
        // step wrong.
        at.deriv_flag = 1;
        double D[3];
        cedge_tangent(D, head, at);
        const double speed = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
        const double step = -(speed_integral(seg, e, t) - target) / speed;
        t += step;
        // The negated test also ends the loop when the step is NaN.
        if (!(std::fabs(step) >= 1e-12))
            break;
    }
    return positioned(final_point(seg, t), s, t, seg->idx, 0);
}
// Whether the position's derivatives by parameter are the segment's own
// table as it stands: no unit-speed rescaling, and none of the kinds whose
// tangents are made or turned otherwise.
bool plain_table(const cedge* head, const cedge_point_rec& at)
{
    if (at.deriv_flag != 1 || at.t == -1 || at.seg < 0 || at.seg > head->last || std::isinf(at.p[0]))
        return false;
    const cedge* seg = head + at.seg;
    return !seg->comp && (seg->type == SEG_PPOLY || seg->type == SEG_RAT);
}

void map_vector(const double* m, double* v)
{
    const point3 d = affine_linear(m, {v[0], v[1], v[2]});
    v[0] = d.x, v[1] = d.y, v[2] = d.z;
}

// The point and derivatives of a PPOLY segment found by parameter, placed
// as cedge_transform_point places its point and cedge_seg_derivs_n its
// derivatives; false for any other segment, which takes the general road.
bool polynomial_point_derivs(cedge* head, const cedge_seg_param& sp, point3* final, double* d1, double* d2)
{
    const cedge* seg = head + sp.seg;
    // Every refusal comes before final, d1 or d2 is written, so the caller can start again on the
    // general path.
    if (seg->type != SEG_PPOLY || seg->comp || !seg->data || seg->n < 1 || !std::isfinite(sp.t) || sp.t == -1)
        return false;
    // Holds the point, first derivative and second derivative as consecutive triples; the last is
    // filled only when d2 is given.
    double v[9];
    ppoly_point_derivs(seg, d2 ? 2 : 1, sp.t, v);
    if (std::isinf(v[0]) || std::isinf(v[3]))
        return false;
    for (int k = 1; k <= (d2 ? 2 : 1); ++k)
    {
        double* d = v + 3 * k;
        // Derivatives take only the linear part of each map, since a translation vanishes on
        // differentiation. The order matters: pre_xform, then xform, then the flattening of z.
        if (seg->pre_xform)
            map_vector(seg->pre_xform, d);
        if (seg->xform)
            map_vector(seg->xform, d);
        if (seg->fixed_z)
            d[2] = 0;
    }
    *final = cedge_transform_point(seg, v[0], v[1], v[2]);
    cedge_point_rec at{};
    at.seg = sp.seg;
    at.deriv_flag = 1;
    // Factor from the segment's parameter to the normalised one. By the chain rule it enters once
    // in d1 and squared in d2: with L = 2, a second derivative of 3 becomes 12.
    const double L = cedge_normalised_scale(head, at);
    for (int c = 0; c < 3; ++c)
    {
        d1[c] = v[3 + c] * L;
        if (d2)
            d2[c] = v[6 + c] * (L * L);
    }
    return true;
}
} // namespace

cedge_point_rec patch_boundary_point(cedge* head, int param_mode, double s)
{
    if (!head || std::isnan(s))
        return no_position(s);
    // Comes before the mode is looked at, so an s such as 1 + 5e-14 gives the end record instead
    // of a continuation.
    if (std::fabs(s) < end_tol)
        return cedge_start_pt(head);
    if (std::fabs(s - 1) < end_tol)
        return cedge_end_pt(head);
    if (param_mode == 1)
    {
        const cedge_seg_param at = cedge_param_to_segment(head, s);
        if (at.seg < 0)
            return no_position(s);
        return positioned(final_point(head + at.seg, at.t), s, at.t, at.seg, 1);
    }
    if (s >= 0 && s <= 1)
    {
        cedge_point_rec* pts = cedge_pts(head, &s, 3, 0);
        if (!pts)
            return no_position(s);
        // The middle record belongs to s; it is copied out before the array is released.
        const cedge_point_rec mid = pts[1];
        lib_free(pts);
        return mid;
    }
    return continued(head, s);
}

cedge_point_rec patch_boundary_midpoint(cedge* head)
{
    return patch_boundary_point(head, 0, 0.5);
}

bool boundary_position(cedge* head, int mode, double g, point3* final, cedge_point_rec* at)
{
    cedge_point_rec r{};
    if (mode == 1)
    {
        const cedge_seg_param sp = cedge_param_to_segment(head, g);
        if (sp.seg < 0)
            return false;
        r.seg = sp.seg;
        r.t = sp.t;
        r.spare = g;
        r.deriv_flag = 1;
        cedge_seg_point(r.p, head + sp.seg, sp.t);
        *final = cedge_transform_point(head + sp.seg, r.p[0], r.p[1], r.p[2]);
        *at = r;
        return true;
    }
    r = patch_boundary_point(head, 0, g);
    // Turns the infinite point of a failed lookup into false before either output is touched.
    if (!std::isfinite(r.p[0]))
        return false;
    *final = {r.p[0], r.p[1], r.p[2]};
    // The record came back with the final point; it is replaced by the raw one, because derivative
    // routines apply the transforms themselves.
    cedge_seg_point(r.p, head + r.seg, r.t);
    r.deriv_flag = 0;
    *at = r;
    return true;
}

bool boundary_point_derivs(cedge* head, int mode, double g, point3* final, double* d1, double* d2)
{
    if (d1 && mode == 1)
    {
        const cedge_seg_param sp = cedge_param_to_segment(head, g);
        if (sp.seg < 0)
            return false;
        // A refusal falls through to the general path below, which looks the parameter up again.
        if (polynomial_point_derivs(head, sp, final, d1, d2))
            return true;
    }
    cedge_point_rec at;
    if (!boundary_position(head, mode, g, final, &at))
        return false;
    if (d1)
        boundary_derivs(head, at, d1, d2);
    return true;
}

void boundary_derivs(cedge* head, const cedge_point_rec& at, double d1[3], double* d2)
{
    const double L = cedge_normalised_scale(head, at);
    double d[6];
    // One call gives both orders, first derivative in d[0..2] and second in d[3..5]. An error or
    // an infinite result falls through to the tangent routines.
    if (d2 && plain_table(head, at) && cedge_seg_derivs_n(head, at, 2, d) == 0 && !std::isinf(d[0]))
    {
        for (int c = 0; c < 3; ++c)
        {
            d1[c] = d[c] * L;
            d2[c] = d[3 + c] * (L * L);
        }
        return;
    }
    if (d2)
        cedge_tangent_deriv2(d1, d2, head, at);
    else
        cedge_tangent(d1, head, at);
    for (int c = 0; c < 3; ++c)
    {
        d1[c] *= L;
        if (d2)
            d2[c] *= L * L;
    }
}

void boundary_derivs_n(cedge* head, const cedge_point_rec& at, int n, double* out)
{
    const double L = cedge_normalised_scale(head, at);
    // Grows to L^k, the chain-rule factor of order k: for L = 2 the orders 1, 2, 3 are scaled by
    // 2, 4, 8.
    double f = 1;
    for (int k = 1; k <= n; ++k)
    {
        double* d = out + 3 * (k - 1);
        cedge_deriv_nth(d, head, k, at);
        f *= L;
        for (int c = 0; c < 3; ++c)
            d[c] *= f;
    }
}
