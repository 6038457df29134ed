/*
 * Stores a segment's two end points, after its pre_xform, as the (u, v) pair of its surface
 * record.
 */
#include "curves/seg_sfcdata_end_uv.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/typed_data.h"
#include "runtime/hvec.h"

int seg_sfcdata_set_end_uv(cedge* seg)
{
    // An INTERSECTION segment's surface data is a list of surfaces.
    if (!seg || !seg->sfcdata || !seg->comp || seg->type == SEG_INTERSECTION)
        return 0;
    // Allocated before the record is touched, so a failure here leaves the old pair in place.
    auto* uv = static_cast<double(*)[2]>(hvec_new(2, 2 * sizeof(double)));
    if (!uv)
        return -1;
    for (int end = 0; end < 2; ++end)
    {
        const double* p = end ? seg->p1 : seg->p0;
        point3 q{p[0], p[1], p[2]};
        if (seg->pre_xform)
            q = affine_point(seg->pre_xform, q);
        uv[end][0] = q.x;
        uv[end][1] = q.y;
    }
    auto* s = static_cast<sfcdata*>(seg->sfcdata);
    // Only from version 5 on is vertex_uv freed as the record's own; an older record's pointer is
    // just overwritten.
    if (s->version >= 5)
        hvec_free(s->vertex_uv);
    s->vertex_uv = uv;
    s->version = 5;
    return 0;
}
