#include "curves/cedge_put_on_surface.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/typed_data.h"
#include "runtime/alloc.h"

#include <algorithm>

namespace
{
bool has_intersection(const cedge* head)
{
    for (int32_t i = 0; i <= head->last; ++i)
        if (head[i].type == SEG_INTERSECTION)
            return true;
    return false;
}

// The copies the cedge will own, made before anything changes: one for the
// whole cedge, or one per non-INTERSECTION segment.
bool make_copies(const cedge* head, const sfcdata* surface, bool per_segment, sfcdata** copies)
{
    if (!surface)
        return true;
    const int32_t n = per_segment ? head->last + 1 : 1;
    for (int32_t i = 0; i < n; ++i)
    {
        if (per_segment && head[i].type == SEG_INTERSECTION)
            continue;
        if (!(copies[i] = sfcdata_copy(surface)))
        {
            for (int32_t j = 0; j < i; ++j)
                sfcdata_free(copies[j]);
            return false;
        }
    }
    return true;
}
// Clears the caches, moves the maps in front of the surface, releases the
// surface records the cedge owned and attaches the new ones: per_segment[i]
// to segment i when given, else one to every segment.
void lay_on_surface(cedge* head, sfcdata* const* per_segment, sfcdata* one, uint8_t shared)
{
    const bool intersecting = has_intersection(head);
    if (!intersecting)
        cedge_free_sfcdata(head);
    for (int32_t i = 0; i <= head->last; ++i)
    {
        cedge& s = head[i];
        s.arclen = 0;
        s.arclen_panels = 0;
        s.param_len = 0;
        cedge_seg_xform_to_pre(&s);
        if (s.type == SEG_INTERSECTION)
        {
            s.comp = s.planar;
            s.planar = 0;
            continue;
        }
        if (intersecting && !s.sfcdata_shared)
            sfcdata_free(static_cast<sfcdata*>(s.sfcdata));
        s.sfcdata = per_segment ? per_segment[i] : one;
        s.sfcdata_shared = shared;
        s.comp = 1;
        s.planar = 0;
    }
}
} // namespace

void cedge_seg_xform_to_pre(cedge* seg)
{
    double* m = seg->xform;
    if (!m)
        return;
    if (double* q = seg->pre_xform)
    {
        // The composite of the two maps, written into the xform's block.
        double c[12];
        for (int axis = 0; axis < 3; ++axis)
        {
            const point3 a = affine_linear(m, {q[3 * axis], q[3 * axis + 1], q[3 * axis + 2]});
            c[3 * axis] = a.x, c[3 * axis + 1] = a.y, c[3 * axis + 2] = a.z;
        }
        const point3 o = affine_point(m, {q[9], q[10], q[11]});
        c[9] = o.x, c[10] = o.y, c[11] = o.z;
        std::copy(c, c + 12, m);
        lib_free(q);
    }
    seg->pre_xform = m;
    seg->xform = nullptr;
}

int32_t cedge_put_on_surface(cedge* head, const sfcdata* surface)
{
    if (!head || head->idx != 0 || head->last < 0)
        return -1;
    const int32_t count = head->last + 1;
    const bool intersecting = has_intersection(head);
    sfcdata* one = nullptr;
    sfcdata** copies = &one;
    if (intersecting && surface &&
        !(copies = static_cast<sfcdata**>(lib_calloc(size_t(count), sizeof(sfcdata*)))))
        return -1;
    if (!make_copies(head, surface, intersecting, copies))
    {
        if (copies != &one)
            lib_free(copies);
        return -1;
    }

    lay_on_surface(head, intersecting && surface ? copies : nullptr, one, 0);
    if (copies != &one)
        lib_free(copies);
    return 0;
}

void cedge_borrow_surface(cedge* head, sfcdata* surface)
{
    if (head && head->idx == 0 && head->last >= 0)
        lay_on_surface(head, nullptr, surface, 1);
}
