#include "surfaces/curve_on_surface_derivs.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_alone.h"
#include "curves/cedge_seg_point.h"
#include "curves/seg_local_derivs.h"
#include "surfaces/surface_derivs.h"
#include "surfaces/surface_point.h"

#include <cmath>

namespace
{
// Slot of the partial with a u- and b v-derivatives in the 14-vector list.
int slot(int a, int b)
{
    const int o = a + b;
    return o * (o + 1) / 2 - 1 + b;
}

// The product of the operators u_i d/du + v_i d/dv (orders ops[0..m-1] of
// the parameter curve) applied to S: each operator contributes either its u
// or its v factor.
void apply(const double* partials, const double* uv, const int* ops, int m, double* out)
{
    for (int mask = 0; mask < (1 << m); ++mask)
    {
        double f = 1;
        int a = 0;
        for (int i = 0; i < m; ++i)
        {
            const double* d = uv + 3 * (ops[i] - 1);
            if (mask & (1 << i))
                f *= d[1];
            else
            {
                f *= d[0];
                ++a;
            }
        }
        const double* s = partials + 3 * slot(a, m - a);
        for (int c = 0; c < 3; ++c)
            out[c] += f * s[c];
    }
}

struct chain_term
{
    double factor;
    int count;
    int ops[4];
};

// Faa di Bruno for a composition with a curve: order k as a sum of operator
// products D_i1 D_i2 ... with the multiplicities of the set partitions.
constexpr chain_term terms1[] = {{1, 1, {1}}};
constexpr chain_term terms2[] = {{1, 2, {1, 1}}, {1, 1, {2}}};
constexpr chain_term terms3[] = {{1, 3, {1, 1, 1}}, {3, 2, {1, 2}}, {1, 1, {3}}};
constexpr chain_term terms4[] = {
    {1, 4, {1, 1, 1, 1}}, {6, 3, {1, 1, 2}}, {3, 2, {2, 2}}, {4, 2, {1, 3}}, {1, 1, {4}}};

template <size_t N>
void chain(const chain_term (&terms)[N], const double* partials, const double* uv, double* out)
{
    out[0] = out[1] = out[2] = 0;
    for (const chain_term& t : terms)
    {
        double v[3] = {0, 0, 0};
        apply(partials, uv, t.ops, t.count, v);
        for (int c = 0; c < 3; ++c)
            out[c] += t.factor * v[c];
    }
}
} // namespace

bool surface_param_derivs(const cedge* edge, const cedge_point_rec& pt, int n, point3* uv, double* out)
{
    const cedge* head = edge - edge->idx;
    if (pt.seg < 0 || pt.seg > head->last || n < 1 || n > 4)
        return false;
    const cedge* seg = head + pt.seg;

    // The parameter-plane curve as a plain one-segment curve of its own,
    // without the length caches of the curve in space (which other threads
    // may be filling).
    cedge copy = cedge_seg_alone(seg);
    copy.arclen = copy.param_len = 0;
    copy.arclen_panels = 0;
    if (seg->type == SEG_INTERSECTION)
        copy.planar = seg->comp;
    else
    {
        copy.sfcdata = nullptr;
        copy.planar = 1;
    }
    copy.comp = 0;
    copy.xform = nullptr;
    copy.pre_xform = nullptr;
    cedge_point_rec at = pt;
    at.seg = 0;
    at.deriv_flag = 1;
    if (pt.t != -1)
        cedge_seg_point(at.p, &copy, pt.t);
    if (!seg_local_derivs(&copy, at, n, out))
        return false;

    point3 p{at.p[0], at.p[1], at.p[2]};
    if (seg->pre_xform)
    {
        p = affine_point(seg->pre_xform, p);
        for (int k = 0; k < n; ++k)
        {
            const point3 d = affine_linear(seg->pre_xform, {out[3 * k], out[3 * k + 1], out[3 * k + 2]});
            out[3 * k] = d.x, out[3 * k + 1] = d.y, out[3 * k + 2] = d.z;
        }
    }
    *uv = p;
    return true;
}

bool curve_on_surface_derivs(const cedge* edge, const cedge_point_rec& pt, int n, double* out)
{
    const cedge* head = edge - edge->idx;
    if (pt.seg < 0 || pt.seg > head->last)
        return false;
    const typed_data* surface = cedge_seg_carrier(head + pt.seg);
    double uv[12];
    point3 p;
    if (!surface || !surface_param_derivs(edge, pt, n, &p, uv))
        return false;

    double partials[42];
    if (std::isinf(sfcdata_point(surface, partials, n > 1 ? partials + 6 : nullptr, p.x, p.y).x))
        return false;
    if (n > 2)
        sfcdata_derivs_uv(surface, partials, p.x, p.y);

    chain(terms1, partials, uv, out);
    if (n > 1)
        chain(terms2, partials, uv, out + 3);
    if (n > 2)
        chain(terms3, partials, uv, out + 6);
    if (n > 3)
        chain(terms4, partials, uv, out + 9);
    return true;
}

void sfcdata_derivs(const cedge* edge, int n, double* out, const cedge_point_rec& pt)
{
    if (!edge->sfcdata)
        return;
    double d[12];
    if (!curve_on_surface_derivs(edge, pt, n, d))
        return;
    const cedge* seg = edge - edge->idx + pt.seg;
    if (n == 1 && seg->xform)
    {
        const point3 v = affine_linear(seg->xform, {d[0], d[1], d[2]});
        d[0] = v.x, d[1] = v.y, d[2] = v.z;
    }
    for (int i = 0; i < 3 * n; ++i)
        out[i] = d[i];
}
