#include "curves/cedge_reverse.h"

#include "runtime/alloc.h"
#include "numerics/bspline_basis.h"
#include "curves/cedge.h"
#include "runtime/hvec.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/poly_roots.h"
#include "curves/typed_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// Control points in reverse order, the knot gaps reversed from the same
// first knot, and the span table rebuilt for the new knots.
void reverse_bspline(cedge_bspline_data* d)
{
    iges_bspline_curve* c = d ? d->curve : nullptr;
    if (!c || !c->knots || !c->ctrl)
        return;
    std::reverse(c->ctrl, c->ctrl + c->K + 1);
    const int m = c->K + c->M + 1;
    // Knot i of the reversed curve lies as far from the first knot as knot
    // m - i lay from the last; pairs (i, m - i) are exchanged in place.
    double* k = c->knots;
    const double first = k[0], last = k[m];
    for (int i = 0; i <= m - i; ++i)
    {
        const double a = k[i], b = k[m - i];
        k[i] = first + (last - b);
        k[m - i] = first + (last - a);
    }
    if (d->span_table)
    {
        free_2d(reinterpret_cast<void**>(d->span_table));
        d->span_table = nubs_basis_all(c->M, c->knots, m + 1, nubs_basis_shifted);
    }
}

// Rewrites count coefficient arrays of n values for t -> 1 - t.
void reverse_polys(double* data, int32_t n, int count)
{
    for (int j = 0; j < count; ++j)
        poly_compose_linear(data + j * n, n - 1, -1, 1);
}

void reverse_trigcircle(cedge& s)
{
    if (!s.xform)
    {
        s.xform = static_cast<double*>(lib_malloc(12 * sizeof(double)));
        if (!s.xform)
            return;
        const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        std::memcpy(s.xform, identity, sizeof identity);
    }
    auto d = static_cast<double*>(s.data);
    const double theta = d[0], r = d[1];
    const double c = std::cos(theta), sn = std::sin(theta);
    double* a0 = s.xform;
    double* a1 = s.xform + 3;
    for (int k = 0; k < 3; ++k)
    {
        const double x = a0[k], y = a1[k];
        a0[k] = c * x + sn * y;
        a1[k] = c * y - sn * x;
    }
    d[0] = -theta;
    const double p0[3] = {r, 0, 0}, p1[3] = {r * c, -r * sn, 0};
    const double t0[3] = {0, -r * theta, 0}, t1[3] = {-r * theta * sn, -r * theta * c, 0};
    std::memcpy(s.p0, p0, sizeof p0);
    std::memcpy(s.p1, p1, sizeof p1);
    std::memcpy(s.t0, t0, sizeof t0);
    std::memcpy(s.t1, t1, sizeof t1);
}

void reverse_segment_data(cedge& s)
{
    auto d = static_cast<double*>(s.data);
    if (!d && s.type != SEG_BSPLINE)
        return;
    switch (s.type)
    {
    case SEG_GSELLIPS:
        for (int k = 4; k < 7; ++k)
            d[k] = -d[k];
        break;
    case SEG_PQUAD:
        reverse_polys(s.planar ? d : d + 10, s.n, 1);
        break;
    case SEG_POLY:
        reverse_polys(d, s.n, s.planar ? 1 : 2);
        break;
    case SEG_PPOLY:
        reverse_polys(d, s.n, 3);
        break;
    case SEG_RAT:
        reverse_polys(d, s.n, 4);
        break;
    case SEG_INTERSECTION:
        for (int k = 0; k < 2; ++k)
        {
            std::swap(d[2 * k], d[6 - 2 * k]);
            std::swap(d[2 * k + 1], d[7 - 2 * k]);
        }
        if (s.planar)
            s.planar = uint8_t(3 - s.planar);
        if (s.comp)
            s.comp = uint8_t(3 - s.comp);
        break;
    case SEG_TRIGCIRCLE:
        reverse_trigcircle(s);
        break;
    case SEG_BSPLINE:
        if (auto b = static_cast<cedge_bspline_data*>(s.data); b && b->curve && b->curve->knots)
        {
            const iges_bspline_curve* c = b->curve;
            const double k0 = c->knots[0], kl = c->knots[c->K + c->M + 1];
            const double start = s.t_start;
            s.t_start = kl - (s.t_end - k0);
            s.t_end = kl - (start - k0);
        }
        break;
    default:
        break;
    }
}
} // namespace

void cedge_reverse(cedge* head)
{
    if (!head)
        return;
    const int32_t last = head->last;
    // Each B-spline record once, however many segments share it.
    const auto seen_before = [&](int32_t i)
    {
        for (int32_t j = 0; j < i; ++j)
            if (head[j].type == SEG_BSPLINE && head[j].data == head[i].data)
                return true;
        return false;
    };
    for (int32_t i = 0; i <= last; ++i)
        if (head[i].type == SEG_BSPLINE && head[i].data && !seen_before(i))
            reverse_bspline(static_cast<cedge_bspline_data*>(head[i].data));
    std::reverse(head, head + last + 1);
    for (int32_t k = 0; k <= last; ++k)
    {
        cedge& s = head[k];
        for (int i = 0; i < 3; ++i)
        {
            std::swap(s.p0[i], s.p1[i]);
            const double t0 = s.t0[i];
            s.t0[i] = -s.t1[i];
            s.t1[i] = -t0;
        }
        reverse_segment_data(s);
        s.last = last;
        s.idx = k;
    }
    const int32_t treated = cedge_has_distinct_sfcdata(head) ? last : 0;
    for (int32_t i = 0; i <= treated; ++i)
    {
        cedge& s = head[i];
        if (!s.sfcdata)
            continue;
        if (s.type == SEG_INTERSECTION)
        {
            typed_data** list = cedge_surface_list(&s);
            if (shvec_size(list) >= 2)
                std::swap(list[0], list[1]);
            continue;
        }
        auto sfc = static_cast<sfcdata*>(s.sfcdata);
        if (!s.sfcdata_shared && hvec_size(sfc->vertex_uv) == 2)
            for (int k = 0; k < 2; ++k)
                std::swap(sfc->vertex_uv[0][k], sfc->vertex_uv[1][k]);
    }
}
