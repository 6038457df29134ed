#include "curves/cedge_pts.h"

#include "curves/arclength_points.h"
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_alone.h"
#include "curves/cedge_seg_point.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
bool explicit_range(const cedge* s)
{
    return s->t_start != s->t_end;
}

// Evenly spaced interior values a + i (b - a) / (count + 1), i = 1 .. count.
double* even_values(int32_t count, double a, double b)
{
    auto* v = static_cast<double*>(lib_malloc(sizeof(double) * size_t(count)));
    if (v)
        for (int32_t i = 1; i <= count; ++i)
            v[i - 1] = a + i * (b - a) / (count + 1);
    return v;
}
} // namespace

cedge_point_rec* cedge_seg_pts(double L, cedge* seg, const double* values, int32_t k, int32_t mode)
{
    if (k < 1)
        return nullptr;
    double* own = nullptr;
    if (!values)
    {
        const bool range = mode == 1 && explicit_range(seg);
        own = even_values(k, range ? seg->t_start : 0, range ? seg->t_end : 1);
        if (!own)
            return nullptr;
        values = own;
    }
    auto* out = static_cast<cedge_point_rec*>(lib_calloc(size_t(k), sizeof(cedge_point_rec)));
    if (!out)
    {
        lib_free(own);
        return nullptr;
    }
    if (seg->type == SEG_LIN && !seg->comp)
    {
        const double d[3] = {seg->p1[0] - seg->p0[0], seg->p1[1] - seg->p0[1], seg->p1[2] - seg->p0[2]};
        const double chord = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        std::atomic_ref<double>(seg->arclen).store(chord, std::memory_order_relaxed);
        for (int32_t j = 0; j < k; ++j)
        {
            const double w = values[j];
            double p[3] = {seg->p0[0] + w * d[0], seg->p0[1] + w * d[1], seg->p0[2] + w * d[2]};
            if (const double* m = seg->xform)
                for (int i = 0; i < 3; ++i)
                    out[j].p[i] = m[i] * p[0] + m[3 + i] * p[1] + m[6 + i] * p[2] + m[9 + i];
            else
                std::memcpy(out[j].p, p, sizeof p);
            out[j].spare = chord * w / L;
            out[j].t = w;
        }
    }
    else
    {
        if (mode == 1)
            for (int32_t j = 0; j < k; ++j)
            {
                cedge_seg_point(out[j].p, seg, values[j]);
                out[j].spare = out[j].t = values[j];
            }
        else
        {
            auto* lengths = static_cast<double*>(lib_malloc(sizeof(double) * size_t(k)));
            if (!lengths)
            {
                lib_free(own);
                lib_free(out);
                return nullptr;
            }
            const double A = cedge_seg_arclength(seg);
            for (int32_t j = 0; j < k; ++j)
                lengths[j] = values[j] * A;
            compute_pts_at_arclength_values_smallN(seg, lengths, k, out);
            lib_free(lengths);
            for (int32_t j = 0; j < k; ++j)
                out[j].spare /= L;
        }
        for (int32_t j = 0; j < k; ++j)
        {
            const point3 p = cedge_transform_point(seg, out[j].p[0], out[j].p[1], out[j].p[2]);
            out[j].p[0] = p.x, out[j].p[1] = p.y, out[j].p[2] = p.z;
        }
    }
    for (int32_t j = 0; j < k; ++j)
    {
        out[j].deriv_flag = mode;
        out[j].seg = 0;
    }
    lib_free(own);
    return out;
}

cedge_point_rec* cedge_pts(cedge* c, const double* values, int32_t n, int32_t s_or_t)
{
    if (s_or_t != 0 && s_or_t != 1)
    {
        print_warning("cedge_pts(): s_or_t must be 0 or 1\n");
        return nullptr;
    }
    if (!c || n < 1)
    {
        print_warning("cedge_pts(): invalid argument\n");
        return nullptr;
    }
    cedge* head = c - c->idx;
    const int32_t last = head->last;
    int32_t mode = s_or_t;
    {
        int ranged = 0;
        for (int32_t i = 0; i <= last; ++i)
            ranged += explicit_range(head + i);
        if (ranged != 0 && ranged != last + 1)
            mode = 0;
    }
    const bool head_range = mode == 1 && explicit_range(head);
    const double a = head_range ? head->t_start : 0, b = head_range ? head[last].t_end : 1;
    const int32_t inner = n > 2 ? n - 2 : 0;
    if (values)
        for (int32_t j = 0; j < inner; ++j)
            if (!(values[j] >= std::fmin(a, b) && values[j] <= std::fmax(a, b)) ||
                (j > 0 && (b > a ? values[j] < values[j - 1] : values[j] > values[j - 1])))
            {
                print_warning("cedge_pts(): values out of order or outside the curve's domain\n");
                return nullptr;
            }

    auto* out = static_cast<cedge_point_rec*>(lib_calloc(size_t(n), sizeof(cedge_point_rec)));
    if (!out)
        return nullptr;
    out[n - 1] = cedge_end_pt(head);
    if (n == 1)
    {
        out[0].deriv_flag = mode;
        return out;
    }
    out[0] = cedge_start_pt(head);
    out[0].deriv_flag = out[n - 1].deriv_flag = n == 2 ? 0 : mode;
    if (n == 2)
        return out;

    double* own = nullptr;
    if (!values)
    {
        if (!(own = even_values(inner, a, b)))
        {
            lib_free(out);
            return nullptr;
        }
        values = own;
    }
    // Each segment's share [lo, hi] of the sampled measure, walked once.
    const bool by_range = mode == 1 && explicit_range(head);
    double total = 0;
    if (!by_range)
    {
        double prev = explicit_range(head) ? head->t_end - head->t_start : 1;
        for (int32_t i = 0; i <= last; ++i)
            total += mode == 0 ? cedge_seg_arclength(head + i) : (prev = cedge_seg_param_length(head + i, prev));
    }
    const double L = mode == 0 ? total : 1;
    int32_t j = 0, filled = 1;
    double before = 0, prev = explicit_range(head) ? head->t_end - head->t_start : 1;
    bool failed = false;
    for (int32_t i = 0; i <= last && j < inner && !failed; ++i)
    {
        cedge* s = head + i;
        double lo, hi, share = 0;
        if (by_range)
            lo = s->t_start, hi = s->t_end;
        else
        {
            share = mode == 0 ? cedge_seg_arclength(s) : (prev = cedge_seg_param_length(s, prev));
            lo = total > 0 ? before / total : 0;
            hi = i == last ? 1 : total > 0 ? (before + share) / total : 0;
        }
        int32_t first = j;
        while (j < inner && (i == last || values[j] <= (by_range ? std::fmax(lo, hi) : hi)))
            ++j;
        const int32_t k = j - first;
        if (k > 0)
        {
            auto* local = static_cast<double*>(lib_malloc(sizeof(double) * size_t(k)));
            cedge one = cedge_seg_alone(s);
            cedge_point_rec* part = nullptr;
            if (local)
            {
                for (int32_t m = 0; m < k; ++m)
                {
                    const double v = values[first + m];
                    local[m] = by_range ? v : hi > lo ? (v - lo) / (hi - lo) : 0;
                }
                part = cedge_seg_pts(mode == 0 ? L : 1, &one, local, k, mode);
            }
            lib_free(local);
            if (!part)
                failed = true;
            else
            {
                for (int32_t m = 0; m < k; ++m)
                {
                    cedge_point_rec r = part[m];
                    r.seg = i;
                    if (mode == 0)
                        r.spare += L > 0 ? before / L : 0;
                    out[filled++] = r;
                }
                lib_free(part);
            }
        }
        before += share;
    }
    lib_free(own);
    if (failed)
    {
        lib_free(out);
        return nullptr;
    }
    return out;
}
