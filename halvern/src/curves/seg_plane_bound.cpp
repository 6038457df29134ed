#include "curves/seg_plane_bound.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/bspline_basis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// A B-spline with positive weights lies, over the spans that [ts, te] meets,
// in the convex hull of those spans' control points.
bool bspline_bound(const cedge* seg, const double q[4], double ts, double te, double* lo, double* hi)
{
    const auto* rec = static_cast<const cedge_bspline_data*>(seg->data);
    const iges_bspline_curve* c = rec ? rec->curve : nullptr;
    if (!c || !c->knots || !c->ctrl || c->K < 0 || c->M < 0)
        return false;
    const int K = c->K, M = c->M, n = K + M + 2;
    const double* t = c->knots;
    // Outside the knot range the spans are extrapolated, and the hull no
    // longer holds.
    if (!(ts >= t[M] && te <= t[K + 1]))
        return false;
    const int first = std::max(0, knot_find_span(t, n, ts) - M), last = std::min(K, knot_find_span(t, n, te));
    *lo = INFINITY, *hi = -INFINITY;
    for (int l = first; l <= last; ++l)
    {
        const double* p = c->ctrl[l];
        if (!(p[3] > 0))
            return false;
        const double f = q[0] * p[0] + q[1] * p[1] + q[2] * p[2] + q[3];
        *lo = std::fmin(*lo, f), *hi = std::fmax(*hi, f);
    }
    return first <= last && std::isfinite(*lo) && std::isfinite(*hi);
}

// The arc (r cos a t, r sin a t, 0): f = C + A cos θ + B sin θ = C + R cos(θ - φ)
// for θ = a t, whose extremes are the ends' values and C ± R where θ - φ
// reaches a multiple of π inside the arc.
bool circle_bound(const cedge* seg, const double q[4], double ts, double te, double* lo, double* hi)
{
    const auto* d = static_cast<const double*>(seg->data);
    if (!d)
        return false;
    const double a = d[0], r = d[1];
    const double A = q[0] * r, B = q[1] * r, C = q[3];
    const double th0 = std::fmin(a * ts, a * te), th1 = std::fmax(a * ts, a * te);
    if (!std::isfinite(th0) || !std::isfinite(th1) || !std::isfinite(A) || !std::isfinite(B))
        return false;
    const double f0 = C + A * std::cos(th0) + B * std::sin(th0), f1 = C + A * std::cos(th1) + B * std::sin(th1);
    *lo = std::fmin(f0, f1), *hi = std::fmax(f0, f1);
    const double R = std::hypot(A, B), phi = std::atan2(B, A), pi = std::numbers::pi;
    // Each extreme: the first angle phi + offset + 2 pi k at or after th0.
    for (const double offset : {0.0, pi})
    {
        const double first = phi + offset + 2 * pi * std::ceil((th0 - phi - offset) / (2 * pi));
        if (first <= th1)
        {
            if (offset == 0)
                *hi = C + R;
            else
                *lo = C - R;
        }
    }
    return true;
}
} // namespace

bool seg_plane_bound(const cedge* seg, const double plane[4], double* lo, double* hi)
{
    // A surface under the local point or a replaced z leaves the local
    // form's hull.
    if (!seg || seg->comp || seg->fixed_z)
        return false;
    double mid[4], q[4];
    plane_to_xform_frame(mid, plane, seg->xform);
    plane_to_xform_frame(q, mid, seg->pre_xform);
    const bool range = seg->t_start != seg->t_end;
    const double ts = range ? seg->t_start : 0, te = range ? seg->t_end : 1;
    switch (seg->type)
    {
    case SEG_BSPLINE:
        return bspline_bound(seg, q, std::fmin(ts, te), std::fmax(ts, te), lo, hi);
    case SEG_TRIGCIRCLE:
        return circle_bound(seg, q, ts, te, lo, hi);
    default:
        return false;
    }
}
