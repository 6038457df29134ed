#include "curves/cedge_seg_deriv2.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_derivs.h"
#include "curves/intersection_segment.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

void put(double out[3], const double* v)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}
} // namespace

void cedge_seg_deriv2(double out[3], const cedge* edge, const cedge_point_rec& pt)
{
    const cedge* head = edge - edge->idx;
    const double none[3] = {inf, inf, inf}, zero[3] = {0, 0, 0};
    if (pt.seg < 0 || pt.seg > head->last)
    {
        put(out, none);
        return;
    }
    const cedge* seg = head + pt.seg;
    if ((seg->type == SEG_LIN && !seg->comp) || seg->type == SEG_OFFSET)
    {
        put(out, zero);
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
    const cedge_point_rec at = settle_end_param(seg, pt);
    // The curvature is that of the placed curve: a general linear map does
    // not carry curvature vectors, so both orders are mapped first.
    double d[6];
    if (cedge_seg_derivs_n(edge, at, 2, d) != 0)
        put(out, none);
    else if (pt.deriv_flag)
        put(out, d + 3);
    else
        arclength_deriv(d, 2, out);
}

void cedge_end_curvature(double out[3], const cedge* c, int flag)
{
    if (!c)
    {
        const double none[3] = {inf, inf, inf};
        put(out, none);
        return;
    }
    cedge_point_rec rec = flag ? cedge_end5(c) : cedge_start5(c);
    rec.deriv_flag = 0;
    cedge_seg_deriv2(out, c, rec);
}
