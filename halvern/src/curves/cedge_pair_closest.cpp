#include "curves/cedge_pair_closest.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_closed.h"
#include "curves/cedge_distance_query.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_derivs.h"
#include "curves/cedge_seg_point.h"
#include "curves/small_solvers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr int max_samples = 100;

struct range
{
    double lo, hi;
};

range range_of(const cedge* s)
{
    return s->t_start != s->t_end ? range{s->t_start, s->t_end} : range{0, 1};
}

double clamp_to(double t, range r)
{
    return std::clamp(t, std::min(r.lo, r.hi), std::max(r.lo, r.hi));
}

// Sample counts of a segment pair: about 20 each, shared by the square root
// of their length ratio, 4 to 100; a pair with a segment without a length
// (or an unknown one) shares them evenly.
void sample_counts(double La, double Lb, int* na, int* nb)
{
    const double rho = La > 0 && Lb > 0 && std::isfinite(La / Lb) ? std::sqrt(La / Lb) : 1;
    *na = int(std::clamp(std::round(20 * rho), 4.0, double(max_samples)));
    *nb = int(std::clamp(std::round(20 / rho), 4.0, double(max_samples)));
}

// The nearest pair of the samples at starts + k steps (k < counts), both
// kept within their segments' ranges; d is the distance to beat.
struct sample_window
{
    double start, step;
    int count;
};

void nearest_samples(const cedge* A, const cedge* B, range ra, range rb, sample_window wa, sample_window wb,
                     point3* pa, point3* pb, double* sa, double* sb, double* d)
{
    for (int k = 0; k < wa.count; ++k)
        pa[k] = cedge_seg_point_final(A, clamp_to(wa.start + k * wa.step, ra));
    for (int k = 0; k < wb.count; ++k)
        pb[k] = cedge_seg_point_final(B, clamp_to(wb.start + k * wb.step, rb));
    for (int i = 0; i < wa.count; ++i)
        for (int j = 0; j < wb.count; ++j)
        {
            const double dist = point3_distance(pa[i], pb[j]);
            if (dist < *d)
            {
                *d = dist;
                *sa = clamp_to(wa.start + i * wa.step, ra);
                *sb = clamp_to(wb.start + j * wb.step, rb);
            }
        }
}

// Final point and first two derivatives of a segment at t.
bool jet(const cedge* seg, double t, point3* p, double d[6])
{
    cedge_point_rec r{};
    cedge_seg_point(r.p, seg, t);
    r.t = t;
    r.seg = seg->idx;
    r.deriv_flag = 1;
    *p = cedge_transform_point(seg, r.p[0], r.p[1], r.p[2]);
    return cedge_seg_derivs_n(seg, r, 2, d) == 0;
}

double dot(const double* u, const double* v)
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

// Newton's method on the squared distance from (ta, tb); true with the pair
// when its last step is below eps_accept and both parameters lie in their
// ranges (within eps_accept of an end or strictly inside).
bool polish(const cedge* A, const cedge* B, range ra, range rb, double* ta, double* tb, double eps_step,
            double eps_accept)
{
    double step = inf;
    const double wa = (ra.hi - ra.lo) / 2, wb = (rb.hi - rb.lo) / 2;
    for (int k = 0; k < 10; ++k)
    {
        point3 Pa, Pb;
        double da[6], db[6];
        if (!jet(A, *ta, &Pa, da) || !jet(B, *tb, &Pb, db))
            return false;
        const double D[3] = {Pa.x - Pb.x, Pa.y - Pb.y, Pa.z - Pb.z};
        const double m[4] = {dot(da, da) + dot(da + 3, D), -dot(da, db), -dot(da, db), dot(db, db) - dot(db + 3, D)};
        const double rhs[2] = {dot(D, da), -dot(D, db)};
        double delta[2];
        solve2x2_copy(m, rhs, delta);
        *ta -= delta[0];
        *tb -= delta[1];
        step = std::hypot(delta[0], delta[1]);
        if (!(step >= eps_step))
            break;
        if (*ta < ra.lo - wa || *ta > ra.hi + wa || *tb < rb.lo - wb || *tb > rb.hi + wb)
            break;
    }
    auto within = [eps_accept](double t, range r)
    {
        return std::fabs(t - r.lo) <= eps_accept || std::fabs(t - r.hi) <= eps_accept ||
               (std::min(r.lo, r.hi) < t && t < std::max(r.lo, r.hi));
    };
    return step < eps_accept && within(*ta, ra) && within(*tb, rb);
}

// Compares the free ends of `from` with their nearest points on `to`.
void end_checks(cedge* from, cedge* to, bool from_is_a, cedge_pair_pos* out, double* best, double eps_step,
                double eps_accept)
{
    if (cedge_is_closed(from))
        return;
    const int last = from->last;
    for (int end = 0; end < 2; ++end)
    {
        const point3 P = end ? cedge_end_point(from) : cedge_start_point(from);
        cedge_point_rec r{};
        cedge_distance_query(&r, to, 0, P.x, P.y, P.z, eps_step, eps_accept, -1, 0);
        if (!std::isfinite(r.p[0]))
            continue;
        const double dist = point3_distance(P, {r.p[0], r.p[1], r.p[2]});
        if (!(dist < *best))
            continue;
        *best = dist;
        const cedge* s = from + (end ? last : 0);
        const double t = end ? range_of(s).hi : range_of(s).lo;
        const int seg = end ? last : 0;
        *out = from_is_a ? cedge_pair_pos{t, seg, r.t, r.seg} : cedge_pair_pos{r.t, r.seg, t, seg};
    }
}
} // namespace

int32_t cedge_pair_closest_points(cedge* a, cedge* b, cedge_pair_pos* out, double eps_step, double eps_accept)
{
    if (!a || !b || !out)
        return 0;
    for (cedge* c : {a, b})
        for (int i = 0; i <= c->last; ++i)
            cedge_seg_arclength(c + i);
    double best = inf;
    point3 pa[max_samples], pb[max_samples];
    for (int i = 0; i <= a->last; ++i)
        for (int j = 0; j <= b->last; ++j)
        {
            const cedge *A = a + i, *B = b + j;
            const range ra = range_of(A), rb = range_of(B);
            int na, nb;
            sample_counts(A->arclen, B->arclen, &na, &nb);
            double ha = (ra.hi - ra.lo) / (na - 1), hb = (rb.hi - rb.lo) / (nb - 1);
            double sa = ra.lo, sb = rb.lo, d = inf;
            nearest_samples(A, B, ra, rb, {ra.lo, ha, na}, {rb.lo, hb, nb}, pa, pb, &sa, &sb, &d);
            // Five passes of ten samples each side over the neighbourhood
            // of the best pair, kept within the segments.
            for (int pass = 0; pass < 5; ++pass)
            {
                const double starta = clamp_to(sa - ha, ra), startb = clamp_to(sb - hb, rb);
                ha = 2 * ha / 9, hb = 2 * hb / 9;
                nearest_samples(A, B, ra, rb, {starta, ha, 10}, {startb, hb, 10}, pa, pb, &sa, &sb, &d);
            }
            // A pair whose polish fails (its nearest points lie at a joint
            // or an end, where the distance has no stationary point) still
            // offers its narrowed samples.
            const double ta = sa, tb = sb;
            if (!polish(A, B, ra, rb, &sa, &sb, eps_step, eps_accept))
                sa = ta, sb = tb;
            const double dist = point3_distance(cedge_seg_point_final(A, sa), cedge_seg_point_final(B, sb));
            if (dist < best)
            {
                best = dist;
                *out = {sa, i, sb, j};
            }
        }
    end_checks(a, b, true, out, &best, eps_step, eps_accept);
    end_checks(b, a, false, out, &best, eps_step, eps_accept);
    return 0;
}
