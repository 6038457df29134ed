#include "curves/poly_seg_derivs.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/coincide.h"
#include "numerics/poly.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

int fail(double* out, int k)
{
    for (int i = 0; i < 3 * k; ++i)
        out[i] = inf;
    return -1;
}

const cedge* typed_seg(const cedge* edge, const cedge_point_rec& pt, uint8_t type, double* t)
{
    const cedge* seg = cedge_seg_at(edge, pt, t);
    return seg && seg->type == type && seg->data && seg->n >= 1 ? seg : nullptr;
}

// One Horner sweep per coordinate carries orders 1 to K: h[j] ends as the
// j-th derivative divided by j!, h[0] as the value (poly_eval's own sweep).
// A lower order never reads a higher one, so sweeping only the orders asked
// for leaves their values unchanged.
template <int K>
void ppoly_horner(const double* d, int n, double t, double* out, double* value = nullptr)
{
    constexpr double factorial[5] = {1, 1, 2, 6, 24};
    for (int c = 0; c < 3; ++c)
    {
        const double* p = d + size_t(c) * size_t(n);
        double h[K + 1] = {p[0]};
        for (int i = 1; i < n; ++i)
        {
            for (int j = K; j >= 1; --j)
                h[j] = h[j] * t + h[j - 1];
            h[0] = h[0] * t + p[i];
        }
        for (int j = 1; j <= K; ++j)
            out[3 * (j - 1) + c] = factorial[j] * h[j];
        if (value)
            value[c] = h[0];
    }
}

using point_callback = void (*)(double* out, double t, void* data);
} // namespace

const cedge* cedge_seg_at(const cedge* edge, const cedge_point_rec& pt, double* t)
{
    const cedge* head = edge - edge->idx;
    if (pt.seg < 0 || pt.seg > head->last)
        return nullptr;
    const cedge* seg = head + pt.seg;
    *t = pt.t;
    if (*t == -1)
    {
        if (points_coincide(pt.p[0], pt.p[1], pt.p[2], seg->p0[0], seg->p0[1], seg->p0[2]))
            *t = 0;
        else if (points_coincide(pt.p[0], pt.p[1], pt.p[2], seg->p1[0], seg->p1[1], seg->p1[2]))
            *t = 1;
    }
    return seg;
}

int ppoly_seg_derivs(const cedge* edge, int k, double* out, const cedge_point_rec& pt)
{
    double t;
    const cedge* seg = typed_seg(edge, pt, SEG_PPOLY, &t);
    if (!seg)
        return fail(out, k);
    const auto* d = static_cast<const double*>(seg->data);
    const int n = seg->n;
    if (!std::isfinite(t) || k > 4 || n < 1)
    {
        for (int c = 0; c < 3; ++c)
            for (int j = 1; j <= k; ++j)
                out[3 * (j - 1) + c] = poly_eval_deriv_k(d + size_t(c) * size_t(n), n - 1, j, t);
        return 0;
    }
    switch (k)
    {
    case 1:
        ppoly_horner<1>(d, n, t, out);
        break;
    case 2:
        ppoly_horner<2>(d, n, t, out);
        break;
    case 3:
        ppoly_horner<3>(d, n, t, out);
        break;
    default:
        ppoly_horner<4>(d, n, t, out);
    }
    return 0;
}

void ppoly_point_derivs(const cedge* seg, int k, double t, double* out)
{
    const auto* d = static_cast<const double*>(seg->data);
    if (k == 1)
        ppoly_horner<1>(d, seg->n, t, out + 3, out);
    else
        ppoly_horner<2>(d, seg->n, t, out + 3, out);
}

int rat_seg_derivs(const cedge* edge, int k, double* out, const cedge_point_rec& pt)
{
    double t;
    const cedge* seg = typed_seg(edge, pt, SEG_RAT, &t);
    if (!seg)
        return fail(out, k);
    const auto* d = static_cast<const double*>(seg->data);
    const int deg = seg->n - 1;
    lib_array<double> w, r, binom;
    if (!w.resize(size_t(k) + 1) || !r.resize(size_t(k) + 1) || !binom.resize(size_t(k) + 1))
        return fail(out, k);
    const double* W = d + 3 * size_t(seg->n);
    for (int i = 0; i <= k; ++i)
        w[size_t(i)] = poly_eval_deriv_k(W, deg, i, t);
    for (int c = 0; c < 3; ++c)
    {
        const double* N = d + size_t(c) * size_t(seg->n);
        r[0] = poly_eval(N, deg, t) / w[0];
        for (int j = 1; j <= k; ++j)
        {
            double v = poly_eval_deriv_k(N, deg, j, t);
            // Row j of Pascal's triangle, built in place.
            binom[size_t(j)] = 1;
            for (int i = j - 1; i >= 1; --i)
                binom[size_t(i)] += binom[size_t(i - 1)];
            binom[0] = 1;
            for (int i = 1; i <= j; ++i)
                v -= binom[size_t(i)] * w[size_t(i)] * r[size_t(j - i)];
            r[size_t(j)] = v / w[0];
            out[3 * (j - 1) + c] = r[size_t(j)];
        }
        for (int i = 0; i <= k; ++i)
            binom[size_t(i)] = 0;
    }
    return 0;
}

int function_seg_derivs(const cedge* seg, int k, double* out, double t)
{
    void* const* slots = static_cast<void* const*>(seg->data);
    const int n = seg->n;
    if (seg->type != SEG_FUNCTION || !slots || n < 1 || !slots[n - 1])
        return fail(out, k);
    void* data = slots[n + FN_DATA];
    const auto last = reinterpret_cast<point_callback>(slots[n - 1]);
    constexpr double h = 1e-4;
    for (int j = 1; j <= k; ++j)
    {
        double* o = out + 3 * (j - 1);
        if (j < n)
        {
            if (slots[j])
                reinterpret_cast<point_callback>(slots[j])(o, t, data);
            else
                o[0] = o[1] = o[2] = inf;
            continue;
        }
        const int beyond = j - (n - 1);
        if (beyond > 2)
        {
            o[0] = o[1] = o[2] = 0;
            continue;
        }
        double fp[3], fm[3], f0[3];
        last(fp, t + h, data);
        last(fm, t - h, data);
        if (beyond == 1)
            for (int c = 0; c < 3; ++c)
                o[c] = (fp[c] - fm[c]) / (2 * h);
        else
        {
            last(f0, t, data);
            for (int c = 0; c < 3; ++c)
                o[c] = (fp[c] + fm[c] - 2 * f0[c]) / (h * h);
        }
    }
    return 0;
}
