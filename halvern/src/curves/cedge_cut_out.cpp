#include "curves/cedge_cut_out.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_closed.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_join.h"
#include "curves/cedge_param.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_reverse.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_split.h"
#include "runtime/diag.h"

#include <cmath>

namespace
{
double largest_finite(point3 p, point3 q)
{
    double m = 0;
    for (double v : {p.x, p.y, p.z, q.x, q.y, q.z})
        if (std::isfinite(v))
            m = std::fmax(m, std::fabs(v));
    return m;
}

// Equal within eps relative to the larger coordinate (exactly for eps 0).
bool coincide(point3 p, point3 q, double eps)
{
    if (eps == 0)
        return p.x == q.x && p.y == q.y && p.z == q.z;
    const double tol = eps * std::fmax(1, largest_finite(p, q));
    return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol && std::fabs(p.z - q.z) < tol;
}

bool coincide_abs(point3 p, point3 q, double eps)
{
    return std::fabs(p.x - q.x) <= eps && std::fabs(p.y - q.y) <= eps && std::fabs(p.z - q.z) <= eps;
}

point3 final_of(const cedge* head, const cedge_point_rec& r)
{
    return cedge_seg_point_final(head + r.seg, r.t);
}

double length_of(cedge* c)
{
    return c ? cedge_arclength(c) : 0;
}

void release(cedge* c)
{
    if (c)
        cedge_free(c);
}

// The point of c nearest to q, recomputed on its segment: found when it is
// within eps of q (strictly, or not at all when inclusive is false).
bool locate(cedge_point_rec* out, const cedge* c, point3 q, double tol2, double eps, bool inclusive)
{
    if (!c)
        return false;
    const double P[3] = {q.x, q.y, q.z};
    cedge_distance_query_range(out, c, 1e-12, tol2, P);
    if (!std::isfinite(out->p[0]))
        return false;
    const double d = point3_distance(cedge_seg_point_final(c + out->seg, out->t), q);
    return inclusive ? d <= eps : d < eps;
}

cedge* before_of(const cedge* c, const cedge_point_rec& r, double tol)
{
    cedge* part = nullptr;
    cedge_split(c, r, &part, nullptr, tol);
    return part;
}

cedge* after_of(const cedge* c, const cedge_point_rec& r, double tol)
{
    cedge* part = nullptr;
    cedge_split(c, r, nullptr, &part, tol);
    return part;
}

// Both parts of a split, or neither (false) when memory ran out.
bool split_both(const cedge* c, const cedge_point_rec& r, double tol, cedge** a, cedge** b)
{
    cedge_split(c, r, a, b, tol);
    if (*a && *b)
        return true;
    release(*a);
    release(*b);
    *a = *b = nullptr;
    return false;
}

cedge* cut_out_open(const cedge* head, const cedge_point_rec& p1, const cedge_point_rec& p2, point3 P1,
                    point3 P2, double eps_p, double eps_t)
{
    double lo, hi;
    cedge_param_domain(head, &lo, &hi);
    const auto at_start = [&](const cedge_point_rec& r) { return r.seg == 0 && std::fabs(r.t - lo) < eps_t; };
    const auto at_end = [&](const cedge_point_rec& r)
    { return r.seg == head->last && std::fabs(r.t - hi) < eps_t; };
    const point3 S = cedge_start_point(head), E = cedge_end_point(head);
    if (coincide(P1, S, eps_p) && at_start(p1))
        return before_of(head, p2, eps_p);
    if (coincide(P1, E, eps_p) && at_end(p1))
        return after_of(head, p2, eps_p);
    if (coincide(P2, S, eps_p) && at_start(p2))
        return before_of(head, p1, eps_p);
    if (coincide(P2, E, eps_p) && at_end(p2))
        return after_of(head, p1, eps_p);
    cedge *S0 = nullptr, *S1 = nullptr;
    if (!split_both(head, p1, eps_p, &S0, &S1))
        return nullptr;
    cedge* result = nullptr;
    cedge_point_rec q{};
    if (locate(&q, S1, P2, 1e-10, eps_p, false))
        result = before_of(S1, q, eps_p);
    else if (locate(&q, S0, P2, 1e-10, eps_p, false))
        result = after_of(S0, q, eps_p);
    else
        print_warning("cedge_cut_out(): couldn't find Q on split[0] or split[1]\n");
    release(S0);
    release(S1);
    return result;
}

cedge* cut_out_closed(const cedge* head, const cedge_point_rec& p1, const cedge_point_rec& p2, double eps_p,
                      double eps_t)
{
    const point3 P1 = cedge_transform_point(head + p1.seg, p1.p[0], p1.p[1], p1.p[2]);
    const point3 P2 = cedge_transform_point(head + p2.seg, p2.p[0], p2.p[1], p2.p[2]);
    double lo, hi;
    cedge_param_domain(head, &lo, &hi);
    const auto at_closure = [&](const cedge_point_rec& r, point3 p)
    {
        return coincide_abs(p, cedge_start_point(head), eps_p) &&
               ((r.seg == 0 && std::fabs(r.t - lo) < eps_t) || (r.seg == head->last && std::fabs(r.t - hi) < eps_t));
    };
    cedge* kept = nullptr;
    const cedge_point_rec* two = at_closure(p1, P1) ? &p2 : at_closure(p2, P2) ? &p1 : nullptr;
    if (two)
    {
        cedge *a = nullptr, *b = nullptr;
        if (!split_both(head, *two, eps_p, &a, &b))
            return nullptr;
        const bool second = length_of(b) <= length_of(a);
        kept = second ? b : a;
        release(second ? a : b);
    }
    else
    {
        cedge *first = nullptr, *rest = nullptr;
        if (!split_both(head, p1, eps_p, &first, &rest))
            return nullptr;
        // Parts in curve order around the closure: the arc between the
        // points, then the part after it and the part before it.
        cedge *arc = nullptr, *after = nullptr, *before = nullptr;
        cedge_point_rec q{};
        if (locate(&q, rest, P2, 1e-12, eps_p, true))
        {
            cedge_split(rest, q, &arc, &after, eps_p);
            before = first;
            release(rest);
        }
        else if (locate(&q, first, P2, 1e-12, eps_p, true))
        {
            cedge_split(first, q, &before, &arc, eps_p);
            after = rest;
            release(first);
        }
        else
        {
            print_warning("cedge_cut_out_closed(): couldn't find Q on split[0] or split[1]\n");
            release(first);
            release(rest);
            return nullptr;
        }
        if (!arc || !after || !before)
        {
            release(arc);
            release(after);
            release(before);
            return nullptr;
        }
        const double L = cedge_arclength(const_cast<cedge*>(head));
        if (length_of(arc) <= L / 2)
        {
            kept = arc;
            release(after);
            release(before);
        }
        else
        {
            kept = cedge_join(after, before);
            release(arc);
            release(after);
            release(before);
            if (!kept)
                return nullptr;
        }
    }
    const point3 s = cedge_start_point(kept);
    if (point3_distance(s, P2) < point3_distance(s, P1))
        cedge_reverse(kept);
    return kept;
}
} // namespace

cedge* cedge_cut_out(const cedge* c, const cedge_point_rec& p1, const cedge_point_rec& p2, double eps_p,
                     double eps_t)
{
    if (!c)
        return nullptr;
    const cedge* head = c - c->idx;
    if (p1.seg < 0 || p1.seg > head->last || p2.seg < 0 || p2.seg > head->last)
        return nullptr;
    const point3 P1 = final_of(head, p1), P2 = final_of(head, p2);
    if (coincide(P1, P2, eps_p))
        return nullptr;
    if (cedge_is_closed(head))
        return cut_out_closed(head, p1, p2, eps_p, eps_t);
    return cut_out_open(head, p1, p2, P1, P2, eps_p, eps_t);
}

cedge* cedge_cut_out_default(const cedge* c, const cedge_point_rec& p1, const cedge_point_rec& p2)
{
    return cedge_cut_out(c, p1, p2, 1e-13, 1e-13);
}

cedge* cedge_cut_out_near(const cedge* c, const double a[3], const double b[3])
{
    if (!c)
        return nullptr;
    cedge_point_rec ra{}, rb{};
    cedge_distance_query_range(&ra, c, 1e-12, 1e-10, a);
    cedge_distance_query_range(&rb, c, 1e-12, 1e-10, b);
    if (!std::isfinite(ra.p[0]) || !std::isfinite(rb.p[0]))
        return nullptr;
    const cedge* head = c - c->idx;
    cedge_seg_point(ra.p, head + ra.seg, ra.t);
    cedge_seg_point(rb.p, head + rb.seg, rb.t);
    return cedge_cut_out(c, ra, rb, 1e-13, 1e-13);
}
