#include "curves/cedge.h"

#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "curves/iges_bspline_curve.h"
#include "curves/typed_data.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t xform_bytes = 12 * sizeof(double);

bool is_head(const cedge* c)
{
    if (c->idx == 0)
        return true;
    print_warning("cedge_free(): not the head of a spline, idx=%d\n", c->idx);
    return false;
}

void free_surface_list(cedge* seg)
{
    auto list = cedge_surface_list(seg);
    if (!list)
        return;
    const uint64_t n = shvec_size(list);
    for (uint64_t k = 0; k < n && k < 2; ++k)
        typed_data_release(list[k]);
    if (n == 3 && !seg->sfcdata_shared)
        typed_data_release(list[2]);
    shvec_free(list);
}

cedge_bspline_data* bspline_data_copy(const cedge_bspline_data* src)
{
    auto copy = static_cast<cedge_bspline_data*>(lib_calloc(1, sizeof(cedge_bspline_data)));
    if (!copy)
        return nullptr;
    const iges_bspline_curve* c = src->curve;
    if (!c)
        return copy;
    auto curve = static_cast<iges_bspline_curve*>(lib_calloc(1, sizeof(iges_bspline_curve)));
    if (!curve)
    {
        lib_free(copy);
        return nullptr;
    }
    *curve = *c;
    curve->knots = static_cast<double*>(mem_dup(c->knots, c->K + c->M + 2, sizeof(double)));
    curve->ctrl = static_cast<double(*)[4]>(mem_dup(c->ctrl, c->K + 1, 4 * sizeof(double)));
    copy->curve = curve;
    bool ok = (curve->knots || !c->knots) && (curve->ctrl || !c->ctrl);
    if (ok && src->span_table)
    {
        const uint64_t rows = uint64_t(c->K + 1) * uint64_t(c->M + 1);
        const uint64_t cols = uint64_t(c->M + 1);
        copy->span_table = reinterpret_cast<double**>(alloc_2d(rows, cols, sizeof(double)));
        ok = copy->span_table != nullptr;
        for (uint64_t r = 0; ok && r < rows; ++r)
            std::memcpy(copy->span_table[r], src->span_table[r], cols * sizeof(double));
    }
    if (!ok)
    {
        free_2d(reinterpret_cast<void**>(copy->span_table));
        iges_bspline_curve_free(curve);
        lib_free(copy);
        return nullptr;
    }
    return copy;
}

void bspline_data_free(cedge_bspline_data* d)
{
    if (!d)
        return;
    if (d->curve)
        iges_bspline_curve_free(d->curve);
    free_2d(reinterpret_cast<void**>(d->span_table));
    lib_free(d);
}

void** function_data_copy(const cedge* src)
{
    auto slots = static_cast<void* const*>(src->data);
    auto copy = static_cast<void**>(mem_dup(slots, src->n + 5, sizeof(void*)));
    if (!copy)
        return nullptr;
    void* data = slots[src->n + FN_DATA];
    if (data)
    {
        auto dup = reinterpret_cast<cedge_fn_data_copy>(slots[src->n + FN_DATA_COPY]);
        copy[src->n + FN_DATA] = dup ? dup(data) : nullptr;
        if (!copy[src->n + FN_DATA])
        {
            // Sharing the source's data would release it twice.
            lib_free(copy);
            return nullptr;
        }
    }
    return copy;
}

typed_data** surface_list_copy(const cedge* seg)
{
    auto list = cedge_surface_list(seg);
    const uint64_t n = shvec_size(list);
    auto copy = static_cast<typed_data**>(shvec_new(n, sizeof(typed_data*)));
    if (!copy)
        return nullptr;
    std::fill(copy, copy + n, nullptr);
    for (uint64_t k = 0; k < n; ++k)
    {
        if (!list[k])
        {
            shvec_set_size(copy, k);
            cedge tmp{};
            tmp.sfcdata = copy;
            free_surface_list(&tmp);
            return nullptr;
        }
        copy[k] = k == 2 && seg->sfcdata_shared ? list[k] : typed_data_clone(list[k]);
        if (!copy[k])
        {
            shvec_set_size(copy, k);
            cedge tmp{};
            tmp.sfcdata = copy;
            free_surface_list(&tmp);
            return nullptr;
        }
    }
    return copy;
}

// Gives the copy its surface data by the composition of the source; false
// when memory runs out.
bool copy_surfaces(cedge* dst, const cedge* src)
{
    const int32_t last = src->last;
    for (int32_t i = 0; i <= last; ++i)
        dst[i].sfcdata = nullptr;
    if (cedge_has_intersection(src))
    {
        for (int32_t i = 0; i <= last; ++i)
        {
            const cedge& s = src[i];
            if (!s.sfcdata)
                continue;
            if (s.type == SEG_INTERSECTION)
                dst[i].sfcdata = surface_list_copy(&s);
            else if (s.sfcdata_shared)
                dst[i].sfcdata = s.sfcdata;
            else
                dst[i].sfcdata = sfcdata_copy(static_cast<const sfcdata*>(s.sfcdata));
            if (!dst[i].sfcdata)
                return false;
        }
        return true;
    }
    if (src->sfcdata_shared)
    {
        for (int32_t i = 0; i <= last; ++i)
            dst[i].sfcdata = src[i].sfcdata;
        return true;
    }
    if (cedge_has_distinct_sfcdata(src))
    {
        for (int32_t i = 0; i <= last; ++i)
            if (src[i].sfcdata &&
                !(dst[i].sfcdata = sfcdata_copy(static_cast<const sfcdata*>(src[i].sfcdata))))
                return false;
        return true;
    }
    // One record shared by every segment that names one.
    const void* shared = nullptr;
    for (int32_t i = 0; i <= last && !shared; ++i)
        shared = src[i].sfcdata;
    if (!shared)
        return true;
    sfcdata* copy = sfcdata_copy(static_cast<const sfcdata*>(shared));
    if (!copy)
        return false;
    for (int32_t i = 0; i <= last; ++i)
        dst[i].sfcdata = src[i].sfcdata ? copy : nullptr;
    return true;
}

} // namespace

void cedge_seg_free_data(cedge* seg)
{
    switch (seg->type)
    {
    case SEG_BSPLINE:
        // A run of B-spline segments shares its first segment's record.
        if (seg->idx == 0 || seg[-1].type != SEG_BSPLINE || seg[-1].data != seg->data)
            bspline_data_free(static_cast<cedge_bspline_data*>(seg->data));
        break;
    case SEG_FUNCTION:
        if (auto slots = static_cast<void**>(seg->data))
        {
            auto release = reinterpret_cast<cedge_fn_data_free>(slots[seg->n + FN_DATA_FREE]);
            if (release && slots[seg->n + FN_DATA])
                release(slots[seg->n + FN_DATA]);
            lib_free(slots);
        }
        break;
    case SEG_IMPLICIT_POLY:
        if (auto d = static_cast<implicit_poly_data*>(seg->data))
        {
            hvec_free(d->p);
            lib_free(d->samples);
            lib_free(d);
        }
        break;
    default:
        lib_free(seg->data);
    }
    lib_free(seg->xform);
    lib_free(seg->pre_xform);
    seg->data = nullptr;
    seg->xform = nullptr;
    seg->pre_xform = nullptr;
}

int cedge_has_intersection(const cedge* head)
{
    for (int32_t i = 0; i <= head->last; ++i)
        if (head[i].type == SEG_INTERSECTION)
            return 1;
    return 0;
}

void cedge_seg_free_surfaces(cedge* seg)
{
    free_surface_list(seg);
    seg->sfcdata = nullptr;
}

int cedge_has_distinct_sfcdata(const cedge* head)
{
    if (head->sfcdata_shared || head->last == 0)
        return 0;
    // Distinct when two segments name two different surfaces; segments
    // without one do not count.
    const void* first = nullptr;
    for (int32_t i = 0; i <= head->last; ++i)
    {
        const void* s = head[i].sfcdata;
        if (!s)
            continue;
        if (!first)
            first = s;
        else if (s != first)
            return 1;
    }
    return 0;
}

void cedge_free_sfcdata(cedge* head)
{
    const int32_t last = head->last;
    if (cedge_has_intersection(head))
    {
        for (int32_t i = 0; i <= last; ++i)
        {
            if (head[i].type == SEG_INTERSECTION)
                free_surface_list(&head[i]);
            else if (!head[i].sfcdata_shared)
                sfcdata_free(static_cast<sfcdata*>(head[i].sfcdata));
        }
    }
    else if (!head->sfcdata_shared)
    {
        if (cedge_has_distinct_sfcdata(head))
        {
            for (int32_t i = 0; i <= last; ++i)
                sfcdata_free(static_cast<sfcdata*>(head[i].sfcdata));
        }
        else
        {
            // The one shared record may hang on any segment, not only the head.
            const void* shared = nullptr;
            for (int32_t i = 0; i <= last && !shared; ++i)
                shared = head[i].sfcdata;
            sfcdata_free(static_cast<sfcdata*>(const_cast<void*>(shared)));
        }
    }
    for (int32_t i = 0; i <= last; ++i)
    {
        head[i].sfcdata = nullptr;
        head[i].sfcdata_shared = 0;
    }
}

int cedge_free(cedge* head)
{
    if (!head)
        return 0;
    if (!is_head(head))
        return 1;
    // Backwards, so that each segment still sees whether its predecessor
    // shares its B-spline record.
    for (int32_t i = head->last; i >= 0; --i)
        cedge_seg_free_data(&head[i]);
    cedge_free_sfcdata(head);
    lib_free(head);
    return 0;
}

void cedgev_free(cedge** v)
{
    const uint64_t n = shvec_size(v);
    for (uint64_t i = 0; i < n; ++i)
        cedge_free(v[i]);
    shvec_free(v);
}

void cedgevv_free(cedge*** vv)
{
    const uint64_t n = shvec_size(vv);
    for (uint64_t i = 0; i < n; ++i)
        cedgev_free(vv[i]);
    shvec_free(vv);
}

int cedge_replace(cedge** slot, cedge* c)
{
    if (cedge_free(*slot) != 0)
        return 1;
    *slot = c;
    return 0;
}

void edge_network_free(edge_network* net)
{
    if (!net)
        return;
    for (int32_t i = 0; net->cedges && i < net->count; ++i)
        cedge_free(net->cedges[i]);
    lib_free(net->cedges);
    lib_free(net->name);
    lib_free(net->points);
    lib_free(net->array2);
    lib_free(net->array3);
    bbox_tree_destroy(net->tree);
    lib_free(net);
}

int64_t cedge_seg_data_count(const cedge* seg)
{
    switch (seg->type)
    {
    case SEG_CONIC:
        return seg->planar ? 6 : 12;
    case SEG_BIQUAD:
        return 20;
    case SEG_PQUAD:
        return int64_t(seg->n) + 10;
    case SEG_POLY:
        return 2 * int64_t(seg->n);
    case SEG_PPOLY:
        return 3 * int64_t(seg->n);
    case SEG_RAT:
        return 4 * int64_t(seg->n);
    case SEG_SELLIPS:
        return 3;
    case SEG_GSELLIPS:
        return 14;
    case SEG_INTERSECTION:
        return 8;
    case SEG_TRIGCIRCLE:
        return 2;
    default:
        return 0;
    }
}

implicit_poly_data* implicit_poly_data_copy(const implicit_poly_data* src)
{
    if (!src)
        return nullptr;
    auto copy = static_cast<implicit_poly_data*>(lib_calloc(1, sizeof(implicit_poly_data)));
    if (!copy)
        return nullptr;
    *copy = *src;
    copy->p = nullptr;
    copy->samples = nullptr;
    if (src->p && hvec_size(src->p) < max_array_elements &&
        !(copy->p = static_cast<double*>(hvec_copy(src->p))))
    {
        lib_free(copy);
        return nullptr;
    }
    if (src->samples && src->m >= 1 &&
        !(copy->samples = static_cast<double(*)[2]>(mem_dup(src->samples, src->m, 2 * sizeof(double)))))
    {
        hvec_free(copy->p);
        lib_free(copy);
        return nullptr;
    }
    if (!copy->samples)
        copy->m = src->m;
    return copy;
}

int cedge_seg_copy_data(cedge* dst, const cedge* src, const cedge* prev)
{
    dst->data = nullptr;
    if (!src->data)
        return 0;
    switch (src->type)
    {
    case SEG_LIN:
    case SEG_OFFSET:
        return 0;
    case SEG_IMPLICIT_POLY:
        dst->data = implicit_poly_data_copy(static_cast<const implicit_poly_data*>(src->data));
        break;
    case SEG_FUNCTION:
        dst->data = function_data_copy(src);
        break;
    case SEG_BSPLINE:
        if (prev)
        {
            dst->data = prev->data;
            return 0;
        }
        dst->data = bspline_data_copy(static_cast<const cedge_bspline_data*>(src->data));
        break;
    default:
    {
        const int64_t count = cedge_seg_data_count(src);
        if (count < 1 || count > INT32_MAX)
            return 0;
        dst->data = mem_dup(src->data, int32_t(count), sizeof(double));
    }
    }
    return dst->data ? 0 : -1;
}

cedge* cedge_copy(const cedge* head)
{
    if (!head)
        return nullptr;
    const int32_t count = head->last + 1;
    auto copy = static_cast<cedge*>(lib_calloc(size_t(count), sizeof(cedge)));
    if (!copy)
        return nullptr;
    bool ok = true;
    int32_t built = 0;
    for (; built < count && ok; ++built)
    {
        const cedge& s = head[built];
        cedge& d = copy[built];
        std::memcpy(&d, &s, sizeof(cedge));
        d.xform = d.pre_xform = nullptr;
        d.data = nullptr;
        d.sfcdata = nullptr;
        // A copy without its maps would describe another curve.
        if (s.xform && !(d.xform = static_cast<double*>(mem_dup(s.xform, 1, xform_bytes))))
            ok = false;
        if (ok && s.pre_xform && !(d.pre_xform = static_cast<double*>(mem_dup(s.pre_xform, 1, xform_bytes))))
            ok = false;
        const bool shares_bspline = built > 0 && s.type == SEG_BSPLINE &&
                                    head[built - 1].type == SEG_BSPLINE && head[built - 1].data == s.data;
        if (ok && cedge_seg_copy_data(&d, &s, shares_bspline ? &copy[built - 1] : nullptr) != 0)
            ok = false;
    }
    if (ok)
        ok = copy_surfaces(copy, head);
    if (!ok)
    {
        // Release what was built.  Borrowed surface data is skipped by the
        // release, and only the run's first frees a shared B-spline record.
        for (int32_t i = built - 1; i >= 0; --i)
            cedge_seg_free_data(&copy[i]);
        copy->last = head->last;
        cedge_free_sfcdata(copy);
        lib_free(copy);
        return nullptr;
    }
    return copy;
}

int cedge_own_data(cedge* head)
{
    if (!head->sfcdata_shared)
        return 0;
    sfcdata* copy = nullptr;
    if (head->sfcdata && !(copy = sfcdata_copy(static_cast<const sfcdata*>(head->sfcdata))))
        return -1;
    for (int32_t i = 0; i <= head->last; ++i)
    {
        head[i].sfcdata = copy;
        head[i].sfcdata_shared = 0;
    }
    return 0;
}

void cedge_to_param_space(cedge* head)
{
    const int32_t last = head->last;
    for (int32_t i = 0; i <= last; ++i)
        if (!head[i].comp)
            return;
    for (int32_t i = 0; i <= last; ++i)
    {
        head[i].arclen = 0;
        head[i].param_len = 0;
        head[i].arclen_panels = 0;
    }
    if (!cedge_has_intersection(head))
        cedge_free_sfcdata(head);
    else
        for (int32_t i = 0; i <= last; ++i)
            if (head[i].type != SEG_INTERSECTION && !head[i].sfcdata_shared)
                sfcdata_free(static_cast<sfcdata*>(head[i].sfcdata));
    for (int32_t i = 0; i <= last; ++i)
    {
        cedge& s = head[i];
        if (s.type != SEG_INTERSECTION)
        {
            s.sfcdata = nullptr;
            s.p0[2] = 0;
            s.p1[2] = 0;
        }
        s.planar = s.comp;
        s.comp = 0;
        lib_free(s.xform);
        s.xform = s.pre_xform;
        s.pre_xform = nullptr;
    }
}
