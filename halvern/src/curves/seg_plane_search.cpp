#include "curves/seg_plane_search.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_intersect_plane.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_derivs.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "curves/seg_plane_bound.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int sample_count = 50;

void count_iteration()
{
    cip_statistics().iterations.fetch_add(1, std::memory_order_relaxed);
}

// The segment's plane function f(t) = n . P(t) + d of its world point, with
// its derivatives in t.
struct plane_function
{
    const cedge* seg;
    const double* plane;
    double ts, te, span, eps;

    cedge_point_rec position(double t) const
    {
        cedge_point_rec r{};
        cedge_seg_point(r.p, seg, t);
        r.t = t;
        r.seg = seg->idx;
        r.deriv_flag = 1;
        return r;
    }

    double f(double t) const
    {
        const point3 p = cedge_seg_point_final(seg, t);
        return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
    }

    // The Newton step from t, whose local point q is known.
    double step_at(double t, const double q[3]) const
    {
        const point3 p = cedge_transform_point(seg, q[0], q[1], q[2]);
        cedge_point_rec r{};
        std::copy(q, q + 3, r.p);
        r.t = t;
        r.seg = seg->idx;
        r.deriv_flag = 1;
        double T[3];
        cedge_tangent(T, seg, r);
        const double value = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
        return t - value / (plane[0] * T[0] + plane[1] * T[1] + plane[2] * T[2]);
    }

    // f'(t) and, when asked, f''(t).
    double derivs(double t, double* second = nullptr) const
    {
        const cedge_point_rec r = position(t);
        if (second)
        {
            double d[6];
            if (cedge_seg_derivs_n(seg, r, 2, d) != 0)
                return *second = inf;
            *second = plane[0] * d[3] + plane[1] * d[4] + plane[2] * d[5];
            return plane[0] * d[0] + plane[1] * d[1] + plane[2] * d[2];
        }
        double T[3];
        cedge_tangent(T, seg, r);
        return plane[0] * T[0] + plane[1] * T[1] + plane[2] * T[2];
    }

    // One Newton step on f.
    double step(double t) const { return t - f(t) / derivs(t); }

    bool near_end(double t) const { return std::fabs(t - ts) < eps || std::fabs(t - te) < eps; }
    bool inside(double t) const { return (ts < t && t < te) || (te < t && t < ts); }
    bool at_end(double t) const { return std::fabs(t - ts) < 1e-12 || std::fabs(t - te) < 1e-12; }
};

struct iteration
{
    double t;
    bool stopped; // false: all ten steps ran
};

// At most ten Newton steps from t, stopped by a step below 1e-12, a
// parameter that is not finite, a point that no longer moves, or (with a
// window) a parameter outside [lo, hi].
iteration newton(const plane_function& g, double t, double lo = -inf, double hi = inf)
{
    double next = t, q[3], qn[3];
    cedge_seg_point(q, g.seg, t);
    for (int k = 0; k < 10; ++k)
    {
        next = g.step_at(t, q);
        count_iteration();
        if (std::fabs(next - t) < 1e-12 || !std::isfinite(next))
            return {next, true};
        cedge_seg_point(qn, g.seg, next);
        if (std::hypot(qn[0] - q[0], qn[1] - q[1], qn[2] - q[2]) < 2.220446049250313e-16)
            return {next, true};
        if (next < lo || next > hi)
            return {next, true};
        t = next;
        std::copy(qn, qn + 3, q);
    }
    return {next, false};
}

// The chord estimate of the crossing as a parameter of the segment.
double chord_estimate(const plane_function& g)
{
    const point3 s = cedge_seg_start_point(g.seg), e = cedge_seg_end_point(g.seg);
    const double* n = g.plane;
    const double den = n[0] * (e.x - s.x) + n[1] * (e.y - s.y) + n[2] * (e.z - s.z);
    const double ratio = std::fabs(den) < 1e-13 ? inf : -(n[0] * s.x + n[1] * s.y + n[2] * s.z + n[3]) / den;
    return g.seg->t_start != g.seg->t_end ? g.ts + ratio * g.span : ratio;
}

// One pass of the Newton search from t, which appends a root or sets
// *failed; a start outside the window ends the search without either (so a
// chord parallel to the plane gives no root).  false when memory runs out.
bool newton_pass(const plane_function& g, double t, lib_array<double>& roots, bool* failed)
{
    *failed = false;
    const double lo = g.ts - g.span, hi = g.te + g.span;
    if (!(t >= lo && t <= hi))
        return true;
    *failed = true;
    const iteration it = newton(g, t, lo, hi);
    if (!(g.near_end(it.t) || g.inside(it.t)))
        return true;
    if (it.stopped)
    {
        *failed = false;
        count_iteration();
        return roots.push_back(g.step(it.t));
    }
    const double arclen = g.seg->arclen;
    const double polished = g.step(it.t);
    if (arclen < 1 && std::fabs(polished - it.t) < 1e-12 / arclen)
    {
        *failed = false;
        count_iteration();
        return roots.push_back(polished);
    }
    return true;
}

bool newton_search(const plane_function& g, lib_array<double>& roots)
{
    bool failed = false;
    if (!newton_pass(g, chord_estimate(g), roots, &failed))
        return false;
    if (!failed)
        return true;
    // The parameter among 21 Newton steps from even starts that lands
    // nearest the plane.
    double best = inf, best_t = 0;
    for (int i = 0; i <= 20; ++i)
    {
        const double tn = g.step(g.ts + i * 0.05 * g.span);
        if (!(std::fabs(tn - g.ts) < 1e-12 || std::fabs(tn - g.te) < 1e-12 || g.inside(tn)))
            continue;
        const double r = g.f(tn);
        if (r * r < best)
            best = r * r, best_t = tn;
    }
    return best == inf || newton_pass(g, best_t, roots, &failed);
}

// A tangential contact between samples A and B: the nearest approach by
// Newton's method on f', then the contact itself when the curve reaches the
// plane there, or the two close crossings when it passes through.
bool contact(const plane_function& g, double A, double B, double tolf, lib_array<double>& exact,
             lib_array<double>& candidates)
{
    const double h = B - A;
    double t = std::fabs(g.f(A)) < std::fabs(g.f(B)) ? A : B;
    double fpp = inf;
    for (int k = 0; k < 20; ++k)
    {
        const double fp = g.derivs(t, &fpp);
        const double next = t - fp / fpp;
        if (!std::isfinite(next) || next < A - h || next > B + h)
            return true;
        const bool done = std::fabs(next - t) < 1e-14 * std::fmax(1, std::fabs(t));
        t = next;
        if (done)
            break;
    }
    const double ft = g.f(t);
    if (std::fabs(ft) < tolf)
        return g.at_end(t) || exact.push_back(t);
    if (!(ft * g.f(A) < 0) || !(fpp != 0) || !std::isfinite(fpp))
        return true;
    const double w = std::sqrt(2 * std::fabs(ft / fpp));
    return candidates.push_back(t - w) && candidates.push_back(t + w);
}

bool sampling_search(const plane_function& g, lib_array<double>& roots)
{
    const double h = g.span / (sample_count - 1);
    double f[sample_count];
    double biggest = 1;
    for (int i = 0; i < sample_count; ++i)
    {
        f[i] = g.f(g.ts + i * h);
        biggest = std::fmax(biggest, std::fabs(f[i]));
    }
    const double tolf = biggest * 1e-12;
    if (std::fabs(f[0]) < tolf && std::fabs(f[1]) < tolf && std::fabs(f[2]) < tolf)
        return true; // lying in the plane: only the end candidates remain
    lib_array<double> candidates, exact;
    for (int i = 0; i + 1 < sample_count; ++i)
    {
        const double t = g.ts + i * h;
        if (std::fabs(f[i]) < tolf)
        {
            if (!candidates.push_back(t))
                return false;
        }
        else if (i == sample_count - 2 && std::fabs(f[i + 1]) < tolf)
        {
            if (!candidates.push_back(t + h))
                return false;
        }
        else if (std::fabs(f[i + 1]) >= tolf && f[i] * f[i + 1] < 0)
        {
            if (!candidates.push_back(t - h / (f[i + 1] - f[i]) * f[i]))
                return false;
        }
    }
    for (int i = 1; i + 2 < sample_count; ++i)
        if (f[i] * f[i + 1] >= 0 && f[i] * f[i - 1] >= 0 && f[i + 1] * f[i + 2] >= 0 &&
            std::fabs(f[i]) < std::fabs(f[i - 1]) && std::fabs(f[i + 1]) < std::fabs(f[i + 2]) &&
            !contact(g, g.ts + i * h, g.ts + (i + 1) * h, tolf, exact, candidates))
            return false;
    for (size_t k = 0; k < candidates.size(); ++k)
    {
        const iteration it = newton(g, candidates.data()[k]);
        if (!(g.near_end(it.t) || g.inside(it.t)))
            continue;
        const double polished = g.step(it.t);
        if (g.at_end(polished) || (!it.stopped && !(std::fabs(polished - it.t) < 1e-9)))
            continue;
        count_iteration();
        if (!roots.push_back(polished))
            return false;
    }
    for (size_t k = 0; k < exact.size(); ++k)
    {
        count_iteration();
        if (!roots.push_back(exact.data()[k]))
            return false;
    }
    return true;
}
} // namespace

bool seg_plane_search(const cedge* seg, int search_mode, double e, const double plane[4], lib_array<double>& roots)
{
    const bool range = seg->t_start != seg->t_end;
    const double ts = range ? seg->t_start : 0, te = range ? seg->t_end : 1;
    const double span = te - ts;
    const plane_function g{seg, plane, ts, te, span, e != 0 ? e * std::fabs(span) : 1e-6 * std::fabs(span)};
    if (search_mode == 0)
        return newton_search(g, roots);
    // A segment wholly on one side of the plane, clear of the samples'
    // tolerance (1e-12 of their largest value), gives the sampling search no
    // crossing and no contact: skip its samples.
    double lo, hi;
    if (seg_plane_bound(seg, plane, &lo, &hi))
    {
        const double margin = 1e-9 * std::fmax(1, std::fmax(std::fabs(lo), std::fabs(hi)));
        if (lo > margin || hi < -margin)
            return true;
    }
    return sampling_search(g, roots);
}
