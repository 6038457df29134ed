#include "curves/cedge_put_on_surface.h"

#include "curves/cedge.h"
#include "curves/typed_data.h"
#include "curves/typed_data_transform.h"
#include "runtime/alloc.h"

namespace
{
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
    const bool intersecting = cedge_has_intersection(head);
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
        affine_compose(m, m, q);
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
    const bool intersecting = cedge_has_intersection(head);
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
