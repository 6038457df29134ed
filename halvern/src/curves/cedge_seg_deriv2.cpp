#include "curves/cedge_seg_deriv2.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/graph_seg_slopes.h"
#include "curves/gsellips.h"
#include "curves/intersection_segment.h"
#include "curves/poly_seg_derivs.h"
#include "numerics/bspline_curve.h"
#include "runtime/hvec.h"
#include "surfaces/surface_point.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

point3 operator+(point3 a, point3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
point3 operator*(double s, point3 a)
{
    return {s * a.x, s * a.y, s * a.z};
}
double dot(point3 a, point3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void put(double out[3], point3 v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

point3 vec(const double* v)
{
    return {v[0], v[1], v[2]};
}

bool is_graph_form(uint8_t type)
{
    return type == SEG_CONIC || type == SEG_BIQUAD || type == SEG_PQUAD || type == SEG_POLY ||
           type == SEG_SELLIPS || type == SEG_IMPLICIT_POLY;
}

// r' and r'' in t of the segment's local curve; false when the type cannot
// give them.
bool local_derivs(const cedge* edge, const cedge* seg, cedge_point_rec pt, point3* r1, point3* r2)
{
    double d[6] = {0, 0, 0, 0, 0, 0};
    int status = 0;
    if (is_graph_form(seg->type))
    {
        double y1[2], y2[2];
        graph_seg_x_derivs(seg, pt.p, pt.t, y1, y2);
        const double D = seg->p1[0] - seg->p0[0];
        *r1 = {D, D * y1[0], D * y1[1]};
        *r2 = {0, D * D * y2[0], D * D * y2[1]};
        return true;
    }
    const double t = pt.t;
    switch (seg->type)
    {
    case SEG_LIN:
        *r1 = {seg->p1[0] - seg->p0[0], seg->p1[1] - seg->p0[1], seg->p1[2] - seg->p0[2]};
        *r2 = {0, 0, 0};
        return true;
    case SEG_PPOLY:
        status = ppoly_seg_derivs(edge, 2, d, pt);
        break;
    case SEG_RAT:
        status = rat_seg_derivs(edge, 2, d, pt);
        break;
    case SEG_GSELLIPS:
        status = gsellips_seg_derivs(edge, 2, d, pt);
        break;
    case SEG_FUNCTION:
        status = function_seg_derivs(seg, 2, d, t);
        break;
    case SEG_BSPLINE:
    {
        const auto* rec = static_cast<const cedge_bspline_data*>(seg->data);
        if (!rec || !rec->curve || !rec->span_table)
            return false;
        const bspline_curve_eval eval{rec->curve, rec->span_table};
        eval_bspline_curve_derivs(&eval, 2, d, t);
        break;
    }
    case SEG_TRIGCIRCLE:
    {
        const auto* c = static_cast<const double*>(seg->data);
        if (!c)
            return false;
        const double w = c[0], r = c[1];
        *r1 = {-w * r * std::sin(w * t), w * r * std::cos(w * t), 0};
        *r2 = {-w * w * r * std::cos(w * t), -w * w * r * std::sin(w * t), 0};
        return true;
    }
    default:
        return false;
    }
    *r1 = vec(d);
    *r2 = vec(d + 3);
    return status == 0;
}

// The surface that a curve in a parameter plane lies on.
const typed_data* carrier(const cedge* seg)
{
    return static_cast<const typed_data*>(seg->sfcdata);
}

// The derivatives of the image on the surface of a curve (u(t), v(t)).
bool through_surface(const cedge* seg, point3 q, point3* r1, point3* r2)
{
    if (!seg->sfcdata)
        return false;
    double d1[6], d2[9];
    const point3 s = sfcdata_point(carrier(seg), d1, d2, q.x, q.y);
    if (std::isinf(s.x))
        return false;
    const point3 Su = vec(d1), Sv = vec(d1 + 3), Suu = vec(d2), Suv = vec(d2 + 3), Svv = vec(d2 + 6);
    const double u1 = r1->x, v1 = r1->y, u2 = r2->x, v2 = r2->y;
    *r1 = u1 * Su + v1 * Sv;
    *r2 = (u1 * u1) * Suu + (2 * u1 * v1) * Suv + (v1 * v1) * Svv + u2 * Su + v2 * Sv;
    return true;
}

point3 curvature_vector(point3 r1, point3 r2)
{
    const double len = std::sqrt(dot(r1, r1));
    const double c = dot(r1, r2) / len;
    const point3 v = len * r2 + (-c) * r1;
    return (1 / (len * len * len)) * v;
}
} // namespace

void cedge_seg_deriv2(double out[3], const cedge* edge, const cedge_point_rec& pt)
{
    const cedge* head = edge - edge->idx;
    if (pt.seg < 0 || pt.seg > head->last)
    {
        put(out, {inf, inf, inf});
        return;
    }
    const cedge* seg = head + pt.seg;
    if ((seg->type == SEG_LIN && !seg->comp) || seg->type == SEG_OFFSET)
    {
        put(out, {0, 0, 0});
        return;
    }
    if (seg->type == SEG_INTERSECTION)
    {
        if (pt.deriv_flag)
            intersection_seg_deriv2(out, edge, pt);
        else
            intersection_seg_curvature(out, edge, pt);
        return;
    }
    cedge_point_rec at = pt;
    if (at.t == -1)
    {
        bool start = true;
        for (int i = 0; i < 3; ++i)
            start = start && std::fabs(at.p[i] - seg->p0[i]) < 1e-13;
        at.t = at.spare = start ? 0 : 1;
    }
    point3 r1, r2;
    if (!local_derivs(edge, seg, at, &r1, &r2))
    {
        put(out, {inf, inf, inf});
        return;
    }
    if (seg->pre_xform)
    {
        r1 = affine_linear(seg->pre_xform, r1);
        r2 = affine_linear(seg->pre_xform, r2);
    }
    if (seg->comp)
    {
        const point3 p = vec(at.p);
        if (!through_surface(seg, seg->pre_xform ? affine_point(seg->pre_xform, p) : p, &r1, &r2))
        {
            put(out, {inf, inf, inf});
            return;
        }
    }
    if (seg->type == SEG_IMPLICIT_POLY && seg->data)
    {
        const double k = static_cast<const implicit_poly_data*>(seg->data)->scale;
        r1 = k * r1;
        r2 = k * r2;
    }
    const double* m = seg->xform;
    if (pt.deriv_flag)
    {
        point3 v = m ? affine_linear(m, r2) : r2;
        if (seg->fixed_z)
            v.z = 0;
        put(out, v);
        return;
    }
    if (seg->fixed_z)
    {
        // The curve seen is the flattened one: its own plane curvature.
        if (m)
        {
            r1 = affine_linear(m, r1);
            r2 = affine_linear(m, r2);
        }
        r1.z = r2.z = 0;
        const double q = dot(r1, r1);
        put(out, (1 / (q * q)) * (q * r2 + (-dot(r1, r2)) * r1));
        return;
    }
    // A general linear map does not carry curvature vectors: the curvature
    // is that of the mapped curve.
    if (m)
    {
        r1 = affine_linear(m, r1);
        r2 = affine_linear(m, r2);
    }
    put(out, curvature_vector(r1, r2));
}

void cedge_end_curvature(double out[3], const cedge* c, int flag)
{
    if (!c)
    {
        put(out, {inf, inf, inf});
        return;
    }
    cedge_point_rec rec = flag ? cedge_end5(c) : cedge_start5(c);
    rec.deriv_flag = 0;
    cedge_seg_deriv2(out, c, rec);
}
