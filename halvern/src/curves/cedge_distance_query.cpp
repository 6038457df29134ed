#include "curves/cedge_distance_query.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_deriv2.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

struct candidate
{
    point3 raw{inf, 0, 0};
    double t = 0;
    int seg = 0;
    bool found = false;
};

struct query
{
    const cedge* head;
    point3 P;
    double tol, eps, lo, hi;
    double best = inf;
    candidate kept;

    double distance(const cedge* seg, point3 raw) const
    {
        return point3_distance(P, cedge_transform_point(seg, raw.x, raw.y, raw.z));
    }

    void keep(double d, point3 raw, double t, int seg)
    {
        best = d;
        kept = {raw, t, seg, true};
    }

    // Near a window end (exactly on it when eps is 0), or strictly inside.
    bool in_window(double t) const
    {
        const bool near_end = eps > std::fabs(t - lo) || eps > std::fabs(t - hi) || t == lo || t == hi;
        return near_end || (t > lo && t < hi);
    }
};

point3 raw_point(const cedge* seg, double t)
{
    double p[3];
    cedge_seg_point(p, seg, t);
    return {p[0], p[1], p[2]};
}

// Newton's method for the foot point from t on segment k; an iteration
// that leaves the window or uses its ten steps stays undecided and is
// judged by the acceptance test alone.
void newton(query& q, int k, double t, double* min_end)
{
    const cedge* seg = q.head + k;
    point3 raw = raw_point(seg, t);
    double dt = inf;
    bool failed = false;
    for (int step = 0; step < 10; ++step)
    {
        const point3 C = cedge_transform_point(seg, raw.x, raw.y, raw.z);
        const cedge_point_rec pos{{raw.x, raw.y, raw.z}, 0, t, k, 1};
        double d1[3], d2[3];
        cedge_tangent(d1, q.head, pos);
        cedge_seg_deriv2(d2, q.head, pos);
        const point3 D1{d1[0], d1[1], d1[2]}, D2{d2[0], d2[1], d2[2]}, r = point3_sub(C, q.P);
        dt = point3_dot(r, D1) / (point3_dot(r, D2) + point3_dot(D1, D1));
        if (!(std::fabs(dt) <= 1))
        {
            failed = true;
            break;
        }
        t -= dt;
        raw = raw_point(seg, t);
        if (std::fabs(dt) < q.tol || !q.in_window(t))
            break;
    }
    const double D0 = point3_distance(q.P, cedge_seg_start_point(seg));
    const double D1e = point3_distance(q.P, cedge_seg_end_point(seg));
    *min_end = std::min({*min_end, D0, D1e});
    if (failed || !(std::fabs(dt) < q.eps) || !q.in_window(t))
        return;
    const double d = q.distance(seg, raw);
    const auto not_beyond = [&](double end)
    { return d < end || std::fabs(d - end) / std::max(end, 1.0) < q.eps; };
    if (d < q.best && not_beyond(D0) && not_beyond(D1e))
        q.keep(d, raw, t, k);
}

// 20 samples over the segment's range, then 20 steps of a five-sample
// search in a window that shrinks around the nearest; then the ends.
void sample(query& q, int k)
{
    const cedge* seg = q.head + k;
    const bool ranged = seg->t_start != seg->t_end;
    const double a = ranged ? seg->t_start : 0, b = ranged ? seg->t_end : 1, h = (b - a) / 19;
    double t_best = a, d_best = inf;
    const auto try_t = [&](double t)
    {
        const double d = q.distance(seg, raw_point(seg, t));
        if (d < d_best)
        {
            d_best = d;
            t_best = t;
        }
    };
    for (int i = 0; i < 20; ++i)
        try_t(a + i * h);
    double lo = std::max(a, t_best - h), hi = std::min(b, t_best + h);
    for (int r = 0; r < 20; ++r)
    {
        const double step = (hi - lo) / 4;
        for (int j = 0; j <= 4; ++j)
            try_t(lo + j * step);
        lo = std::max(lo, t_best - step);
        hi = std::min(hi, t_best + step);
    }
    if (d_best < q.best)
        q.keep(d_best, raw_point(seg, t_best), t_best, k);
    const double D0 = point3_distance(q.P, cedge_seg_start_point(seg));
    if (D0 < q.best)
        q.keep(D0, cedge_seg_local_end(seg, 0), a, k);
    const double D1 = point3_distance(q.P, cedge_seg_end_point(seg));
    if (D1 < q.best)
        q.keep(D1, cedge_seg_local_end(seg, 1), b, k);
}
} // namespace

void cedge_distance_query(cedge_point_rec* out, const cedge* edge, int mode, double px, double py, double pz,
                          double tol, double eps, double t_start, double margin)
{
    const cedge* head = edge - edge->idx;
    const bool ranged = head->t_start != head->t_end;
    const double A = ranged ? head->t_start : 0, B = ranged ? head[head->last].t_end : 1;
    query q{head, {px, py, pz}, tol, eps, A - margin, B + margin, inf, {}};
    if (mode <= 0)
    {
        double min_end = inf;
        const double starts[3] = {A, A + (B - A) / 2, B};
        for (int k = 0; k <= head->last; ++k)
        {
            if (t_start >= A)
                newton(q, k, t_start, &min_end);
            else
                for (double t : starts)
                    newton(q, k, t, &min_end);
        }
        if (mode == 0 && (std::isinf(q.best) || min_end < q.best))
            for (int k = 0; k <= head->last; ++k)
                sample(q, k);
    }
    else
        for (int k = 0; k <= head->last; ++k)
            sample(q, k);

    *out = cedge_point_rec{{inf, 0, 0}, 0, 0, 0, 0};
    if (!q.kept.found || !std::isfinite(q.kept.raw.x))
        return;
    const cedge* seg = head + q.kept.seg;
    const point3 p = cedge_transform_point(seg, q.kept.raw.x, q.kept.raw.y, q.kept.raw.z);
    *out = cedge_point_rec{{p.x, p.y, p.z}, 0, q.kept.t, q.kept.seg, 1};
}
