#include "curves/cedge_seg_derivs.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/intersection_segment.h"
#include "curves/seg_local_derivs.h"
#include "surfaces/curve_on_surface_derivs.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

int fail(double* out, int n)
{
    for (int i = 0; i < 3 * n; ++i)
        out[i] = inf;
    return -1;
}

void map_linear(const double* m, double* v, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const point3 d = affine_linear(m, {v[3 * k], v[3 * k + 1], v[3 * k + 2]});
        v[3 * k] = d.x, v[3 * k + 1] = d.y, v[3 * k + 2] = d.z;
    }
}

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
} // namespace

int cedge_seg_derivs_n(const cedge* edge, const cedge_point_rec& pt, int n, double* out)
{
    const cedge* head = edge - edge->idx;
    if (pt.seg < 0 || pt.seg > head->last || n < 1 || n > 4)
        return fail(out, n < 1 ? 0 : n > 4 ? 4 : n);
    const cedge* seg = head + pt.seg;
    if (seg->type == SEG_INTERSECTION && !seg->comp)
    {
        if (n > 2 || intersection_seg_deriv1(out, edge, pt) != 0 ||
            (n == 2 && intersection_seg_deriv2(out + 3, edge, pt) != 0))
            return fail(out, n);
        return 0;
    }
    if (seg->comp)
    {
        if (!curve_on_surface_derivs(edge, pt, n, out))
            return fail(out, n);
    }
    else
    {
        if (!seg_local_derivs(edge, pt, n, out))
            return fail(out, n);
        if (seg->pre_xform)
            map_linear(seg->pre_xform, out, n);
    }
    if (seg->type == SEG_IMPLICIT_POLY && seg->data)
    {
        const double s = static_cast<const implicit_poly_data*>(seg->data)->scale;
        if (s != 1)
            for (int i = 0; i < 3 * n; ++i)
                out[i] *= s;
    }
    if (seg->xform)
        map_linear(seg->xform, out, n);
    if (seg->fixed_z)
        for (int k = 0; k < n; ++k)
            out[3 * k + 2] = 0;
    return 0;
}

void arclength_deriv(const double* table, int n, double out[3])
{
    const double *T1 = table, *T2 = table + 3, *T3 = table + 6, *T4 = table + 9;
    const double sp = std::sqrt(dot(T1, T1));
    if (n == 1)
    {
        for (int c = 0; c < 3; ++c)
            out[c] = sp == 0 ? T1[c] : T1[c] / sp;
        return;
    }
    const double sp1 = dot(T1, T2) / sp;
    if (n == 2)
    {
        for (int c = 0; c < 3; ++c)
            out[c] = (T2[c] * sp - sp1 * T1[c]) / (sp * sp * sp);
        return;
    }
    const double sp2 = (dot(T1, T3) + dot(T2, T2) - sp1 * sp1) / sp;
    if (n == 3)
    {
        for (int c = 0; c < 3; ++c)
            out[c] =
                ((T3[c] * sp - sp2 * T1[c]) * sp - 3 * sp1 * (T2[c] * sp - sp1 * T1[c])) / std::pow(sp, 5);
        return;
    }
    const double sp3 = (3 * dot(T2, T3) + dot(T1, T4) - 3 * sp1 * sp2) / sp;
    for (int c = 0; c < 3; ++c)
        out[c] = (10 * sp1 * sp2 * sp * T1[c] + 15 * sp1 * sp1 * (sp * T2[c] - sp1 * T1[c]) +
                  sp * sp * (T4[c] * sp - sp3 * T1[c] - 6 * sp1 * T3[c] - 4 * sp2 * T2[c])) /
                 std::pow(sp, 7);
}

cedge_point_rec settle_end_param(const cedge* seg, const cedge_point_rec& pt)
{
    cedge_point_rec at = pt;
    if (at.t == -1)
    {
        bool start = true;
        for (int i = 0; i < 3; ++i)
            start = start && std::fabs(at.p[i] - seg->p0[i]) < 1e-13;
        at.t = at.spare = start ? 0 : 1;
    }
    return at;
}
