#include "curves/cedge_equal.h"

#include "curves/cedge.h"
#include "runtime/hvec.h"
#include "curves/iges_bspline_curve.h"
#include "curves/typed_data.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr double tol = 1e-13;

bool close(const double* a, const double* b, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        if (!(std::fabs(a[i] - b[i]) < tol))
            return false;
    return true;
}

bool implicit_equal(const implicit_poly_data* a, const implicit_poly_data* b)
{
    const hvec_header none{};
    const hvec_header& ha = a->p ? *hvec_header_of(a->p) : none;
    const hvec_header& hb = b->p ? *hvec_header_of(b->p) : none;
    if (ha.count != hb.count || ha.extra1 != hb.extra1 || ha.extra2 != hb.extra2)
        return false;
    return ha.count == 0 || close(a->p, b->p, int64_t(ha.count));
}

bool bspline_equal(const cedge_bspline_data* a, const cedge_bspline_data* b)
{
    const iges_bspline_curve* x = a->curve;
    const iges_bspline_curve* y = b->curve;
    if (!x || !y)
        return x == y;
    if (x->K != y->K || x->M != y->M)
        return false;
    if ((!x->knots) != (!y->knots) || (!x->ctrl) != (!y->ctrl))
        return false;
    return (!x->knots || close(x->knots, y->knots, int64_t(x->K) + x->M + 2)) &&
           (!x->ctrl || close(&x->ctrl[0][0], &y->ctrl[0][0], 4 * (int64_t(x->K) + 1)));
}

// FUNCTION data: the same callbacks and the same callback data.  The data
// is opaque here, so it is equal when it is the one record or both are null.
bool function_equal(const cedge& a, const cedge& b)
{
    auto x = static_cast<void* const*>(a.data);
    auto y = static_cast<void* const*>(b.data);
    for (int32_t i = 0; i < a.n + FN_DATA; ++i)
        if (x[i] != y[i])
            return false;
    return x[a.n + FN_DATA] == y[a.n + FN_DATA];
}

bool data_equal(const cedge& a, const cedge& b)
{
    if (!a.data || !b.data)
        return a.data == b.data;
    switch (a.type)
    {
    case SEG_IMPLICIT_POLY:
        return implicit_equal(static_cast<const implicit_poly_data*>(a.data),
                              static_cast<const implicit_poly_data*>(b.data));
    case SEG_FUNCTION:
        return function_equal(a, b);
    case SEG_BSPLINE:
        return bspline_equal(static_cast<const cedge_bspline_data*>(a.data),
                             static_cast<const cedge_bspline_data*>(b.data));
    default:
    {
        const int64_t n = cedge_seg_data_count(&a);
        return n <= 0 || close(static_cast<const double*>(a.data), static_cast<const double*>(b.data), n);
    }
    }
}

bool surfaces_equal(const cedge& a, const cedge& b)
{
    if (a.type != SEG_INTERSECTION)
        return typed_data_equal(static_cast<const typed_data*>(a.sfcdata),
                                static_cast<const typed_data*>(b.sfcdata));
    auto x = cedge_surface_list(&a);
    auto y = cedge_surface_list(&b);
    const uint64_t n = shvec_size(x);
    if (n != shvec_size(y))
        return false;
    for (uint64_t i = 0; i < n; ++i)
        if (!typed_data_equal(x[i], y[i]))
            return false;
    return true;
}

bool segment_equal(const cedge& a, const cedge& b)
{
    return close(a.p0, b.p0, 3) && close(a.p1, b.p1, 3) && close(a.t0, b.t0, 3) && close(a.t1, b.t1, 3) &&
           a.planar == b.planar && a.type == b.type && a.n == b.n && xform_equal(a.xform, b.xform) &&
           xform_equal(a.pre_xform, b.pre_xform) && data_equal(a, b) && surfaces_equal(a, b);
}
} // namespace

int cedge_equal(const cedge* a, const cedge* b)
{
    if (!a && !b)
        return 1;
    if (!a || !b || a->last != b->last)
        return 0;
    for (int32_t i = 0; i <= a->last; ++i)
        if (!segment_equal(a[i], b[i]))
            return 0;
    return 1;
}
