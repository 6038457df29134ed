#include "curves/cedge_seg_point.h"

#include "curves/cedge.h"
#include "curves/conic_canonical.h"
#include "curves/graph_segments.h"
#include "curves/gsellips.h"
#include "curves/intersection_segment.h"
#include "numerics/bspline_curve.h"
#include "numerics/poly.h"
#include "surfaces/surface_point.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

using point_callback = void (*)(double* out, double t, void* data);

void set(double out[3], double x, double y, double z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Polynomial k of a segment's data of n coefficients each, at t; no data or
// no coefficients give 0.
double poly_at(const cedge* seg, int k, double t)
{
    const auto* d = static_cast<const double*>(seg->data);
    if (!d || seg->n < 1)
        return 0;
    // A planar BIQUAD keeps its ordinate's coefficients in its 20 numbers: a count beyond them (read
    // from a damaged file) names numbers the segment does not have, so the ordinate cannot be had.
    if ((int64_t(k) + 1) * int64_t(seg->n) > cedge_seg_data_count(seg))
        return inf;
    return poly_eval(d + size_t(k) * size_t(seg->n), seg->n - 1, t);
}

// The ordinate of one conic of a CONIC segment at x (coordinate c: 1 for y,
// 2 for z).
double conic_ordinate(const cedge* seg, const double* q, int c, double x)
{
    if (std::isinf(x))
        return inf;
    const double x0 = seg->p0[0], x1 = seg->p1[0], c0 = seg->p0[c], c1 = seg->p1[c];
    if (std::fabs(x - x0) < 1e-13)
        return c0;
    if (std::fabs(x - x1) < 1e-13)
        return c1;
    conic_frame form;
    conic_canonical_form(&form, q, x0, c0);
    const conic_line vertical{0, 0, x, 0};
    double points[2][2];
    if (quadric_section_point(points, x0, c0, x1, c1, vertical, form) == 0)
        return inf;
    return points[0][1];
}

void intersection_point(double out[3], const cedge* seg, double t)
{
    double uv[4];
    intersection_seg_uv(uv, seg, t);
    if (std::isinf(uv[0]))
    {
        set(out, inf, inf, inf);
        return;
    }
    if (const double* m = seg->pre_xform)
    {
        // Taken back through the pre-map, so that the forward map applied
        // to the local point restores them.
        for (int k = 0; k < 4; k += 2)
        {
            const double e[3] = {uv[k] - m[9], uv[k + 1] - m[10], -m[11]};
            uv[k] = m[0] * e[0] + m[1] * e[1] + m[2] * e[2];
            uv[k + 1] = m[3] * e[0] + m[4] * e[1] + m[5] * e[2];
        }
    }
    if (seg->planar == 1 || seg->comp == 1)
        set(out, uv[0], uv[1], 0);
    else if (seg->planar == 2 || seg->comp == 2)
        set(out, uv[2], uv[3], 0);
    else
    {
        const point3 p = sfcdata_point(cedge_surface_list(seg)[0], nullptr, nullptr, uv[0], uv[1]);
        set(out, p.x, p.y, p.z);
    }
}

bool is_graph_form(uint8_t type)
{
    return type == SEG_CONIC || type == SEG_BIQUAD || type == SEG_PQUAD || type == SEG_POLY ||
           type == SEG_SELLIPS || type == SEG_IMPLICIT_POLY;
}

// Graph forms: x runs linearly with t, the other coordinates follow from x.
void graph_point(double out[3], const cedge* seg, double t)
{
    const double x = seg->p0[0] + t * (seg->p1[0] - seg->p0[0]);
    const bool planar = seg->planar || seg->comp;
    if (planar && (t == 0 || t == 1))
    {
        set(out, x, t == 0 ? seg->p0[1] : seg->p1[1], 0);
        return;
    }
    const auto* d = static_cast<const double*>(seg->data);
    switch (seg->type)
    {
    case SEG_CONIC:
        if (!d)
            set(out, x, inf, planar ? 0 : inf);
        else
            set(out, x, conic_ordinate(seg, d, 1, x), planar ? 0 : conic_ordinate(seg, d + 6, 2, x));
        return;
    case SEG_BIQUAD:
    case SEG_PQUAD:
        if (planar)
            set(out, x, poly_at(seg, 0, t), 0);
        else if (seg->type == SEG_BIQUAD)
            biquad_point(out, seg, x);
        else
            pquad_point(out, seg, x);
        return;
    case SEG_POLY:
        set(out, x, poly_at(seg, 0, t), planar ? 0 : poly_at(seg, 1, t));
        return;
    case SEG_SELLIPS:
        // Only the planar form has a definition; its data holds no ordinate
        // polynomials, so the space form has ordinates 0.
        if (planar && d)
            set(out, x,
                sellips_y(static_cast<int>(d[2]), d[0], d[1], seg->p0[0], seg->p0[1], seg->p1[0], seg->p1[1],
                          x),
                0);
        else
            set(out, x, 0, 0);
        return;
    default: // SEG_IMPLICIT_POLY, whose data record holds no ordinate polynomials either
        set(out, x, planar ? implicit_poly_y(seg, x) : 0, 0);
        return;
    }
}
} // namespace

void seg_poly_eval(double out[3], const double* coeffs, int d, double t)
{
    const int m = d + 1;
    const double w = 1 / poly_eval(coeffs + 3 * m, d, t);
    for (int i = 0; i < 3; ++i)
        out[i] = poly_eval(coeffs + i * m, d, t) * w;
}

double* cedge_seg_point(double out[3], const cedge* seg, double t)
{
    if (is_graph_form(seg->type))
    {
        graph_point(out, seg, t);
        return out;
    }
    const auto* d = static_cast<const double*>(seg->data);
    switch (seg->type)
    {
    case SEG_LIN:
        for (int i = 0; i < 3; ++i)
            out[i] = seg->p0[i] + t * (seg->p1[i] - seg->p0[i]);
        break;
    case SEG_PPOLY:
        set(out, poly_at(seg, 0, t), poly_at(seg, 1, t), poly_at(seg, 2, t));
        break;
    case SEG_RAT:
        if (d && seg->n >= 1)
            seg_poly_eval(out, d, seg->n - 1, t);
        else
            set(out, inf, inf, inf);
        break;
    case SEG_GSELLIPS:
    {
        // A line that misses the surface leaves no point.
        set(out, inf, inf, inf);
        if (!d)
            break;
        double chord[3], Q[3];
        for (int i = 0; i < 3; ++i)
            chord[i] = seg->p1[i] - seg->p0[i];
        const double s = t * (chord[0] * d[4] + chord[1] * d[5] + chord[2] * d[6]);
        for (int i = 0; i < 3; ++i)
            Q[i] = seg->p0[i] + s * d[4 + i];
        line_intersect_sellips(seg, out, Q, d + 7);
        break;
    }
    case SEG_INTERSECTION:
        intersection_point(out, seg, t);
        break;
    case SEG_TRIGCIRCLE:
        if (d)
            set(out, d[1] * std::cos(d[0] * t), d[1] * std::sin(d[0] * t), 0);
        else
            set(out, inf, inf, inf);
        break;
    case SEG_FUNCTION:
    {
        void* const* slots = static_cast<void* const*>(seg->data);
        const auto f = slots && seg->n >= 1 ? reinterpret_cast<point_callback>(slots[0]) : nullptr;
        if (f)
            f(out, t, slots[seg->n + FN_DATA]);
        else
            set(out, inf, inf, inf);
        break;
    }
    case SEG_BSPLINE:
    {
        const auto* rec = static_cast<const cedge_bspline_data*>(seg->data);
        if (rec && rec->curve && rec->span_table)
        {
            const bspline_curve_eval eval{rec->curve, rec->span_table};
            eval_bspline_curve_derivs(&eval, 0, out, t);
        }
        else
            set(out, 0, 0, 0);
        break;
    }
    default: // OFFSET and codes outside the table
        set(out, 0, 0, 0);
        break;
    }
    return out;
}
