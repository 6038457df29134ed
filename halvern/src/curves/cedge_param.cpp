/*
 * Converts between one parameter x over the whole curve, 0 to 1, and a segment with its local
 * parameter, and finds foot points of P in either form. A head with distinct t_start and t_end
 * selects explicit ranges, mapped linearly; otherwise segments share x in proportion to their
 * chained parameter lengths. In that second mode param_total must run before param_length is used.
 */
#include "curves/cedge_param.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_distance_query.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_alone.h"
#include "curves/cedge_seg_deriv2.h"
#include "curves/cedge_tangent.h"

#include <cmath>
#include <limits>

namespace
{
bool explicit_head(const cedge* head)
{
    return head->t_start != head->t_end;
}

// Sum of the chained parameter lengths, the chain started with 1.
double param_total(cedge* head)
{
    double L = 1, S = 0;
    for (int i = 0; i <= head->last; ++i)
        S += L = cedge_seg_param_length(head + i, L);
    return S;
}

// A segment's parameter length once the chain has been filled.
double param_length(cedge* seg)
{
    return cedge_seg_param_length(seg, 1);
}

// The local range a foot point is searched in.
void local_range(const cedge* s, double* lo, double* hi)
{
    const bool range = s->t_start != s->t_end;
    *lo = range ? s->t_start : 0;
    *hi = range ? s->t_end : 1;
}
} // namespace

void cedge_param_domain(const cedge* c, double* lo, double* hi)
{
    const cedge* head = c - c->idx;
    const double a = head->t_start, b = head[head->last].t_end;
    const bool range = a != b;
    if (lo)
        *lo = range ? a : 0;
    if (hi)
        *hi = range ? b : 1;
}

// Explicit ranges: with a = 2 and b = 6, x = 0.25 gives c = 3. An x outside 0 to 1 is not clamped
// but extends an end segment.
cedge_seg_param cedge_param_to_segment(cedge* head, double x)
{
    const int last = head->last;
    if (explicit_head(head))
    {
        const double a = head->t_start, b = head[last].t_end;
        const double c = a + (b - a) * x;
        if (c < a)
            return {0, c};
        if (c > b)
            return {last, c};
        if (std::fabs(c - a) < 1e-12)
            return {0, c};
        for (int i = 0; i <= last; ++i)
        {
            const cedge& s = head[i];
            const double lo = std::fmin(s.t_start, s.t_end), hi = std::fmax(s.t_start, s.t_end);
            // A joint goes to the earlier segment, as its end is tested first; the next start
            // matters only where the ranges do not touch.
            if (std::fabs(c - s.t_end) < 1e-12 || (c > lo && c < hi))
                return {i, c};
            if (i < last && std::fabs(c - head[i + 1].t_start) < 1e-12)
                return {i + 1, c};
        }
        // c falls in a gap between the ranges.
        return {-1, -1};
    }
    const double S = param_total(head);
    double C = 0;
    for (int j = 0; j <= last; ++j)
    {
        const double Lj = param_length(head + j);
        // With lengths 1 and 3, x = 0.5 gives segment 1 at (4 * 0.5 - 1) / 3 = 1/3. The strict
        // test sends a joint to the later segment.
        if ((C + Lj) / S > x)
            return {j, (S * x - C) / Lj};
        C += Lj;
    }
    return {last, (x - 1) * S / param_length(head + last) + 1};
}

// Newton's method on the derivative of the squared distance, at most ten steps per segment.
// Segments are tried from index 0 and the first accepted stationary point wins, even if a later
// one is nearer; infinity when none is accepted.
double cedge_foot_param(cedge* head, double x, const double P[3])
{
    const cedge_seg_param start = cedge_param_to_segment(head, x);
    const bool range = explicit_head(head);
    const double S = range ? 0 : param_total(head);
    double C = 0;
    for (int i = 0; i <= head->last; ++i)
    {
        const cedge* s = head + i;
        double lo, hi;
        local_range(s, &lo, &hi);
        // Each segment starts at its end facing the start position; when that has segment -1, all
        // start at lo.
        double u = i < start.seg ? hi : i == start.seg ? start.t : lo;
        for (int step = 0; step < 10; ++step)
        {
            cedge_point_rec r{};
            const point3 c = cedge_seg_point_final(s, u);
            r.p[0] = c.x, r.p[1] = c.y, r.p[2] = c.z;
            r.t = u;
            r.seg = i;
            r.deriv_flag = 1;
            double d1[3], d2[3];
            cedge_tangent(d1, head, r);
            cedge_seg_deriv2(d2, head, r);
            const double d[3] = {P[0] - c.x, P[1] - c.y, P[2] - c.z};
            const double num = d1[0] * d[0] + d1[1] * d[1] + d1[2] * d[2];
            const double den = d2[0] * d[0] + d2[1] * d[1] + d2[2] * d[2] -
                               (d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
            const double delta = num / den;
            // A zero denominator gives no usable step, so this segment is given up.
            if (!std::isfinite(delta))
                break;
            u -= delta;
            if (std::fabs(delta) < 1e-12)
            {
                // A root outside the segment's range is dropped and the next segment tried.
                if (std::fabs(u - lo) < 1e-12 || std::fabs(u - hi) < 1e-12 || (u > lo && u < hi))
                {
                    if (range)
                    {
                        const double a = head->t_start, b = head[head->last].t_end;
                        return (u - a) / (b - a);
                    }
                    // Inverse of the length mapping: C = 1, u = 1/3, length 3 and S = 4 give x =
                    // 0.5.
                    return (C + u * param_length(head + i)) / S;
                }
                break;
            }
        }
        if (!range)
            C += param_length(head + i);
    }
    return std::numeric_limits<double>::infinity();
}

void cedge_distance_query_range(cedge_point_rec* out, const cedge* c, double tol1, double tol2, const double P[3])
{
    const cedge* head = c - c->idx;
    cedge_distance_query(out, head, 1, P[0], P[1], P[2], tol1, tol2, -1, 0);
    if (!std::isfinite(out->p[0]))
        return;
    double lo, hi;
    cedge_param_domain(head, &lo, &hi);
    const double t = out->t;
    // A hit at an end of the domain stays as found; others are queried again on their segment
    // alone, with t passed along.
    if (std::fabs(t - lo) < 1e-13 || std::fabs(t - hi) < 1e-13)
        return;
    const int seg = out->seg;
    const cedge one = cedge_seg_alone(head + seg);
    cedge_distance_query(out, &one, 0, P[0], P[1], P[2], tol1, tol2, t, 0);
    // The second query saw a lone segment, so the index within the whole curve is put back.
    out->seg = seg;
}
