#include "curves/cedge_split.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_join.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_alone.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_segments.h"
#include "curves/cedge_tangent.h"
#include "curves/iges_bspline_curve.h"
#include "curves/intersection_segment.h"
#include "curves/seg_sfcdata_end_uv.h"
#include "numerics/poly_roots.h"
#include "runtime/alloc.h"

#include <algorithm>
#include <cmath>

namespace
{
bool same_point(point3 a, point3 b, double tol)
{
    if (tol == 0)
        return a.x == b.x && a.y == b.y && a.z == b.z;
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

void set3(double* out, double x, double y, double z)
{
    out[0] = x, out[1] = y, out[2] = z;
}

// The unit vector from a to b, the raw difference when it has no length.
void unit_from(double out[3], const double a[3], const double b[3])
{
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double len = std::hypot(d[0], d[1], d[2]);
    set3(out, len > 0 ? d[0] / len : d[0], len > 0 ? d[1] / len : d[1], len > 0 ? d[2] / len : d[2]);
}

// Unit tangent of f's own curve (no maps, not on a surface) at a local point.
void bare_tangent(double out[3], const cedge* f, const double p[3], double t)
{
    cedge bare = cedge_seg_alone(f);
    bare.xform = bare.pre_xform = nullptr;
    bare.comp = 0;
    cedge_point_rec r{};
    set3(r.p, p[0], p[1], p[2]);
    r.t = t;
    cedge_tangent(out, &bare, r);
}

// Rewrites count arrays of n coefficients, p(t) -> p(offset + scale t).
int compose_arrays(double* data, int count, int n, double scale, double offset)
{
    for (int i = 0; i < count; ++i)
        if (poly_compose_linear(data + i * n, n - 1, scale, offset) != 0)
            return -1;
    return 0;
}

// Where the chord of an INTERSECTION segment is cut: its point at t in
// space form, for a segment shown in a surface's parameter plane too, since
// the chord that defines the segment's points lies in space.
void intersection_space_point(double out[3], const cedge* f, double t)
{
    cedge space = cedge_seg_alone(f);
    space.planar = space.comp = 0;
    space.pre_xform = space.xform = nullptr;
    cedge_seg_point(out, &space, t);
}

// Turns s, a clone of segment f, into the part of f on one side of the
// local point p at t_s: side 0 before it, side 1 after.  Null without memory.
cedge* cut_part_data(cedge* s, const cedge* f, const double p[3], double t_s, int side)
{
    s->arclen = s->param_len = 0;
    s->arclen_panels = 0;
    const bool range = f->t_start != f->t_end;
    const double lo = range ? f->t_start : 0, hi = range ? f->t_end : 1;
    s->t_start = s->t_end = 0;
    if (f->type != SEG_INTERSECTION)
        s->sfcdata_shared = 0;
    double cut[3] = {p[0], p[1], p[2]};
    if (f->type == SEG_INTERSECTION)
        intersection_space_point(cut, f, t_s);
    set3(side == 0 ? s->p1 : s->p0, cut[0], cut[1], cut[2]);
    if (f->type == SEG_LIN)
    {
        unit_from(s->t0, s->p0, s->p1);
        set3(s->t1, s->t0[0], s->t0[1], s->t0[2]);
        return s;
    }
    double at_cut[3];
    bare_tangent(at_cut, f, p, t_s);
    if (side == 0)
        set3(s->t1, at_cut[0], at_cut[1], at_cut[2]);
    else
    {
        set3(s->t0, at_cut[0], at_cut[1], at_cut[2]);
        const point3 e = cedge_seg_local_end(f, 1);
        const double end[3] = {e.x, e.y, e.z};
        bare_tangent(s->t1, f, end, hi);
    }
    // Parameter maps over the segment's own range, abscissa maps from x.
    const double pscale = side == 0 ? t_s - lo : hi - t_s, poffset = side == 0 ? lo : t_s;
    const double r = (p[0] - f->p0[0]) / (f->p1[0] - f->p0[0]);
    const double xscale = side == 0 ? r : 1 - r, xoffset = side == 0 ? 0 : r;
    auto* d = static_cast<double*>(s->data);
    const bool flat = f->planar || f->comp;
    int rc = 0;
    switch (f->type)
    {
    case SEG_PPOLY:
        rc = compose_arrays(d, 3, f->n, pscale, poffset);
        break;
    case SEG_RAT:
        rc = compose_arrays(d, 4, f->n, pscale, poffset);
        break;
    case SEG_POLY:
        rc = compose_arrays(d, flat ? 1 : 2, f->n, xscale, xoffset);
        break;
    case SEG_PQUAD:
        if (!flat)
            rc = compose_arrays(d + 10, 1, f->n, xscale, xoffset);
        break;
    case SEG_FUNCTION:
    case SEG_BSPLINE:
        s->t_start = side == 0 ? lo : t_s;
        s->t_end = side == 0 ? t_s : hi;
        if (f->type == SEG_BSPLINE)
        {
            auto* curve = static_cast<cedge_bspline_data*>(s->data)->curve;
            curve->PROP2 = curve->PROP4 = 0;
        }
        break;
    case SEG_INTERSECTION:
    {
        double uv[4];
        intersection_seg_uv(uv, f, t_s);
        for (int i = 0; i < 4; ++i)
            d[(side == 0 ? 4 : 0) + i] = uv[i];
        break;
    }
    case SEG_GSELLIPS:
        if (flat)
        {
            unit_from(d + 4, s->p0, s->p1);
            set3(d + 7, d[11] * d[6] - d[12] * d[5], d[12] * d[4] - d[10] * d[6], d[10] * d[5] - d[11] * d[4]);
        }
        break;
    case SEG_TRIGCIRCLE:
    {
        // The local parameter runs linearly with the angle, so each part's
        // angle is its share of the parameter; B starts where A ends.
        const double theta = d[0], radius = d[1];
        const double before = (t_s - lo) / (hi - lo) * theta;
        d[0] = side == 0 ? before : theta - before;
        if (side == 1)
        {
            // B is A's circle turned by A's angle: its map gets the turn
            // (an identity map first when it had none).
            if (!s->xform && (s->xform = static_cast<double*>(lib_malloc(12 * sizeof(double)))))
            {
                static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
                std::copy(identity, identity + 12, s->xform);
            }
            double* m = s->xform;
            if (!m)
            {
                rc = -1;
                break;
            }
            const double c = std::cos(before), sn = std::sin(before);
            const double x[3] = {m[0], m[1], m[2]}, y[3] = {m[3], m[4], m[5]};
            for (int i = 0; i < 3; ++i)
                m[i] = c * x[i] + sn * y[i], m[3 + i] = -sn * x[i] + c * y[i];
            set3(s->p0, radius, 0, 0);
            set3(s->p1, radius * std::cos(d[0]), radius * std::sin(d[0]), 0);
        }
        break;
    }
    default:
        break;
    }
    return rc == 0 ? s : nullptr;
}

// The part of segment f on one side of the local point p at t_s, with the
// (u, v) of its ends in its own surface record; null without memory.
cedge* cut_part(const cedge* f, const double p[3], double t_s, int side)
{
    cedge* s = cedge_seg_clone(f);
    if (!s)
        return nullptr;
    cedge* const made = s;
    s = cut_part_data(made, f, p, t_s, side);
    if (s && seg_sfcdata_set_end_uv(s) != 0)
        s = nullptr;
    if (!s)
        cedge_free(made);
    return s;
}

// Clears the parameter-length caches and marks a cut B-spline as neither
// closed nor periodic.
void finish(cedge* c)
{
    if (!c)
        return;
    for (int i = 0; i <= c->last; ++i)
        c[i].param_len = 0;
    if (c->type == SEG_BSPLINE && c->data)
    {
        auto* curve = static_cast<cedge_bspline_data*>(c->data)->curve;
        curve->PROP2 = curve->PROP4 = 0;
    }
}

// part joined after (or before) the copy of count segments from first;
// part is consumed.  Null without memory.
cedge* with_neighbours(cedge* part, const cedge* first, int count, bool part_first)
{
    if (!part || count == 0)
        return part;
    cedge* rest = cedge_resegment(first, count);
    cedge* joined = rest ? (part_first ? cedge_join(part, rest) : cedge_join(rest, part)) : nullptr;
    cedge_free(part);
    if (rest)
        cedge_free(rest);
    return joined;
}
} // namespace

void cedge_split(const cedge* head, const cedge_point_rec& pt, cedge** before, cedge** after, double tol)
{
    if (before)
        *before = nullptr;
    if (after)
        *after = nullptr;
    if (!head || pt.seg < 0 || pt.seg > head->last)
        return;
    const int last = head->last, k = pt.seg;
    const cedge* f = head + k;
    const point3 Q = cedge_seg_point_final(f, pt.t);
    cedge *A = nullptr, *B = nullptr;
    bool joint = false;
    for (int j = 1; j <= last && !joint; ++j)
        if ((joint = same_point(cedge_seg_start_point(head + j), Q, tol)))
        {
            if (before)
                A = cedge_resegment(head, j);
            if (after)
                B = cedge_resegment(head + j, last - j + 1);
        }
    if (!joint)
    {
        double p[3];
        cedge_seg_point(p, f, pt.t);
        A = cut_part(f, p, pt.t, 0);
        B = cut_part(f, p, pt.t, 1);
        A = with_neighbours(A, head, k, false);
        B = with_neighbours(B, f + 1, last - k, true);
    }
    const bool failed = (before && !A) || (after && !B);
    if (failed || !before)
    {
        if (A)
            cedge_free(A);
        A = nullptr;
    }
    if (failed || !after)
    {
        if (B)
            cedge_free(B);
        B = nullptr;
    }
    finish(A);
    finish(B);
    if (before)
        *before = A;
    if (after)
        *after = B;
}

void cedge_split_default_tol(const cedge* head, const cedge_point_rec& pt, cedge** before, cedge** after)
{
    cedge_split(head, pt, before, after, 1e-13);
}
