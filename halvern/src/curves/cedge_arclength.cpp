#include "curves/cedge_arclength.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_derivs.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "curves/coincide.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/accurate_integral.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
// The caches are written and read with relaxed atomics: threads measuring
// one shared curve may fill a cache at the same time, with the same value.
double cached(const double& field)
{
    return std::atomic_ref<const double>(field).load(std::memory_order_relaxed);
}

double store(double& field, double value)
{
    std::atomic_ref<double>(field).store(value, std::memory_order_relaxed);
    return value;
}

// Whether the segment's derivatives are found from its local point rather
// than from t alone (curves on surfaces find their point themselves).
bool reads_point(const cedge* s)
{
    if (s->comp)
        return false;
    switch (s->type)
    {
    case SEG_CONIC:
    case SEG_BIQUAD:
    case SEG_PQUAD:
    case SEG_SELLIPS:
    case SEG_GSELLIPS:
    case SEG_IMPLICIT_POLY:
        return true;
    default:
        return false;
    }
}

bool explicit_range(const cedge* s)
{
    return s->t_start != s->t_end;
}

// Ratio J with d0 = J d1, each component within 1e-13; infinite when the
// vectors are not parallel that way.
double tangent_ratio(const double d1[3], const double d0[3])
{
    const double inf = std::numeric_limits<double>::infinity();
    double J = inf;
    bool known = false;
    for (int k = 0; k < 3; ++k)
    {
        if (std::fabs(d1[k]) < 1e-13)
        {
            if (!(std::fabs(d0[k]) < 1e-13))
                return inf;
        }
        else if (!known)
        {
            J = d0[k] / d1[k];
            known = true;
        }
        else if (!(std::fabs(d1[k] * J - d0[k]) < 1e-13))
            return inf;
    }
    return J;
}

cedge_point_rec end_record(const cedge* seg, int end)
{
    const point3 p = cedge_seg_local_end(seg, end);
    cedge_point_rec r{};
    r.p[0] = p.x, r.p[1] = p.y, r.p[2] = p.z;
    r.spare = end;
    r.t = explicit_range(seg) ? (end ? seg->t_end : seg->t_start) : end;
    r.seg = seg->idx;
    r.deriv_flag = 1;
    return r;
}
} // namespace

double arclength_integrand_seg(const void* segment, double t)
{
    const auto* seg = static_cast<const cedge*>(segment);
    if (seg->type == SEG_OFFSET)
        return 0;
    cedge_point_rec pos{};
    if (reads_point(seg))
        cedge_seg_point(pos.p, seg, t);
    pos.t = t;
    pos.seg = seg->idx;
    pos.deriv_flag = 1;
    double d[3];
    if (cedge_seg_derivs_n(seg, pos, 1, d) != 0)
        return std::numeric_limits<double>::infinity();
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

bool seg_speed_unbounded(const cedge* seg)
{
    if (!reads_point(seg))
        return false;
    const bool range = explicit_range(seg);
    const double a = range ? seg->t_start : 0, b = range ? seg->t_end : 1;
    return !std::isfinite(arclength_integrand_seg(seg, a)) || !std::isfinite(arclength_integrand_seg(seg, b));
}

double arclength_integrand_clustered(const void* range, double u)
{
    const auto* r = static_cast<const seg_subrange*>(range);
    const double h = r->b - r->a;
    const double speed = arclength_integrand_seg(r->seg, r->a + h * u * u * (3 - 2 * u));
    const double dt = h * 6 * u * (1 - u);
    // The ends themselves, where the speed may be infinite, weigh nothing.
    return dt == 0 ? 0 : speed * std::fabs(dt);
}

double seg_smooth_until(const cedge* seg, double t, double b)
{
    if (seg->type != SEG_BSPLINE || !seg->data)
        return b;
    const iges_bspline_curve* curve = static_cast<const cedge_bspline_data*>(seg->data)->curve;
    if (!curve || !curve->knots || curve->K < 0 || curve->M < 0)
        return b;
    const double* knots = curve->knots;
    const double* end = knots + (curve->K + curve->M + 2);
    const double* next = std::upper_bound(knots, end, t);
    return next != end && *next < b ? *next : b;
}

double cedge_seg_arclength(cedge* seg)
{
    // Surfaces read their curves' lengths at every point, so a kept length
    // is answered before the ends are compared: only segments whose ends
    // differ keep one, but for the straight chord cedge_pts keeps whatever
    // the ends.
    const bool straight = seg->type == SEG_LIN && !seg->comp;
    if (const double L = cached(seg->arclen); L > 0 && !straight)
        return L;
    if (seg->type != SEG_TRIGCIRCLE && seg->type != SEG_FUNCTION &&
        points_coincide(seg->p0[0], seg->p0[1], seg->p0[2], seg->p1[0], seg->p1[1], seg->p1[2]))
        return 0;
    if (const double L = cached(seg->arclen); L > 0)
        return L;
    if (straight)
        return store(seg->arclen, point3_distance(cedge_seg_start_point(seg), cedge_seg_end_point(seg)));
    const double a = explicit_range(seg) ? seg->t_start : 0, b = explicit_range(seg) ? seg->t_end : 1;
    int panels = 0;
    double err = 0, L = 0;
    const seg_subrange whole{seg, a, b};
    if (seg_speed_unbounded(seg))
        L = accurate_integral(arclength_integrand_clustered, &err, &whole, &panels, 0, 1, 1e-15, 1e-15);
    else
        for (double lo = a; lo < b;)
        {
            const double hi = seg_smooth_until(seg, lo, b);
            int n = 0;
            double e = 0;
            L += accurate_integral(arclength_integrand_seg, &e, seg, &n, lo, hi, 1e-15, 1e-15);
            err += e;
            panels += n;
            lo = hi;
        }
    // An estimate the integration could not settle, or a length that could
    // not be evaluated, is returned but not kept, so that it is never passed
    // off later as a converged length.
    if (!std::isfinite(L) || !(err < 1e-13 || err < 1e-13 * std::fabs(L)))
        return L;
    std::atomic_ref<int32_t>(seg->arclen_panels).store(panels, std::memory_order_relaxed);
    return store(seg->arclen, L);
}

double cedge_arclength(cedge* c)
{
    cedge* head = c - c->idx;
    double L = 0;
    for (int i = 0; i <= head->last; ++i)
        L += cedge_seg_arclength(head + i);
    return L;
}

double cedge_seg_param_length(cedge* seg, double prev)
{
    if (const double v = cached(seg->param_len); v > 0)
        return v;
    if (explicit_range(seg))
        return store(seg->param_len, seg->t_end - seg->t_start);
    if (seg->idx == 0)
        return store(seg->param_len, 1);
    const cedge* before = seg - 1;
    double d1[3], d0[3];
    cedge_tangent(d1, before, end_record(before, 1));
    cedge_tangent(d0, seg, end_record(seg, 0));
    const double J = tangent_ratio(d1, d0);
    return store(seg->param_len, std::isinf(J) || !(J >= 0) ? prev : prev * J);
}
