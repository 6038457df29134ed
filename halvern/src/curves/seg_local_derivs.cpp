#include "curves/seg_local_derivs.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/graph_seg_slopes.h"
#include "curves/gsellips.h"
#include "curves/intersection_segment.h"
#include "curves/poly_seg_derivs.h"
#include "numerics/bspline_curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
bool is_graph_form(uint8_t type)
{
    return type == SEG_CONIC || type == SEG_BIQUAD || type == SEG_PQUAD || type == SEG_POLY ||
           type == SEG_SELLIPS || type == SEG_IMPLICIT_POLY;
}

// x runs linearly with t, so order k is D^k (0, y^(k), z^(k)) beyond the first.
void graph_derivs(const cedge* seg, const cedge_point_rec& pt, int n, double* out)
{
    double dy[4], dz[4];
    graph_seg_x_derivs_n(seg, pt.p, pt.t, n, dy, dz);
    const double D = seg->p1[0] - seg->p0[0];
    double Dk = 1;
    for (int k = 0; k < n; ++k)
    {
        Dk *= D;
        out[3 * k] = k == 0 ? D : 0;
        out[3 * k + 1] = Dk * dy[k];
        out[3 * k + 2] = Dk * dz[k];
    }
}

// rho (cos(w t + k pi/2), sin(w t + k pi/2), 0) w^k.
void trigcircle_derivs(const double* c, double t, int n, double* out)
{
    const double w = c[0], rho = c[1];
    double wk = 1;
    for (int k = 1; k <= n; ++k)
    {
        wk *= w;
        const double a = w * t + k * std::numbers::pi / 2;
        out[3 * (k - 1)] = rho * wk * std::cos(a);
        out[3 * (k - 1) + 1] = rho * wk * std::sin(a);
        out[3 * (k - 1) + 2] = 0;
    }
}
} // namespace

bool seg_local_derivs(const cedge* edge, const cedge_point_rec& pt, int n, double* out)
{
    const cedge* head = edge - edge->idx;
    if (pt.seg < 0 || pt.seg > head->last || n < 1 || n > 4)
        return false;
    const cedge* seg = head + pt.seg;
    std::fill(out, out + 3 * n, 0.0);
    if (is_graph_form(seg->type))
    {
        graph_derivs(seg, pt, n, out);
        return true;
    }
    switch (seg->type)
    {
    case SEG_LIN:
        for (int i = 0; i < 3; ++i)
            out[i] = seg->p1[i] - seg->p0[i];
        return true;
    case SEG_PPOLY:
        return ppoly_seg_derivs(edge, n, out, pt) == 0;
    case SEG_RAT:
        return rat_seg_derivs(edge, n, out, pt) == 0;
    case SEG_GSELLIPS:
    {
        double d[12];
        if (gsellips_seg_derivs(edge, n, d, pt) != 0)
            return false;
        std::copy(d, d + 3 * n, out);
        return true;
    }
    case SEG_INTERSECTION:
        if (n > 2 || (seg->planar != 1 && seg->planar != 2))
            return false;
        return intersection_seg_deriv1(out, edge, pt) == 0 &&
               (n < 2 || intersection_seg_deriv2(out + 3, edge, pt) == 0);
    case SEG_TRIGCIRCLE:
        if (!seg->data)
            return false;
        trigcircle_derivs(static_cast<const double*>(seg->data), pt.t, n, out);
        return true;
    case SEG_FUNCTION:
        return function_seg_derivs(seg, n, out, pt.t) == 0;
    case SEG_BSPLINE:
    {
        const auto* rec = static_cast<const cedge_bspline_data*>(seg->data);
        if (rec && rec->curve && rec->span_table)
        {
            const bspline_curve_eval eval{rec->curve, rec->span_table};
            eval_bspline_curve_derivs(&eval, n, out, pt.t);
        }
        return true;
    }
    default: // OFFSET and codes outside the table
        return false;
    }
}
