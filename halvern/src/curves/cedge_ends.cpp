#include "curves/cedge_ends.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_seg_point.h"
#include "curves/intersection_segment.h"
#include "curves/typed_data.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/surface_point.h"

#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

const cedge* head_of(const cedge* c)
{
    return c - c->idx;
}

point3 point_of(const double p[3])
{
    return {p[0], p[1], p[2]};
}

cedge_point_rec record(point3 p, double s, double t, int32_t seg)
{
    cedge_point_rec r{};
    r.p[0] = p.x;
    r.p[1] = p.y;
    r.p[2] = p.z;
    r.spare = s;
    r.t = t;
    r.seg = seg;
    return r;
}

cedge_point_rec missing_record()
{
    return record({inf, inf, inf}, inf, inf, 0);
}

double range_start(const cedge* s)
{
    return s->t_start == s->t_end ? 0.0 : s->t_start;
}

double range_end(const cedge* s)
{
    return s->t_start == s->t_end ? 1.0 : s->t_end;
}
} // namespace

const typed_data* cedge_seg_carrier(const cedge* seg)
{
    if (!seg->sfcdata)
        return nullptr;
    if (seg->type != SEG_INTERSECTION)
        return static_cast<const typed_data*>(seg->sfcdata);
    typed_data** list = cedge_surface_list(seg);
    const size_t n = shvec_size(list);
    if (n == 2)
        return seg->comp >= 1 && seg->comp <= 2 ? list[seg->comp - 1] : nullptr;
    return n == 3 ? list[2] : nullptr;
}

point3 cedge_transform_point(const cedge* seg, double x, double y, double z)
{
    point3 p{x, y, z};
    if (seg->pre_xform)
        p = affine_point(seg->pre_xform, p);
    if (seg->comp)
    {
        const typed_data* surface = cedge_seg_carrier(seg);
        if (!surface)
            return {inf, inf, inf};
        p = sfcdata_point(surface, nullptr, nullptr, p.x, p.y);
    }
    if (seg->type == SEG_IMPLICIT_POLY && seg->data)
    {
        const double k = static_cast<const implicit_poly_data*>(seg->data)->scale;
        if (k != 1)
            p = {p.x * k, p.y * k, p.z * k};
    }
    if (seg->xform)
        p = affine_point(seg->xform, p);
    if (seg->fixed_z)
        p.z = seg->z_value;
    return p;
}

point3 cedge_seg_point_final(const cedge* seg, double t)
{
    double local[3];
    cedge_seg_point(local, seg, t);
    return cedge_transform_point(seg, local[0], local[1], local[2]);
}

point3 cedge_seg_point_pre_xform(const cedge* seg, double t)
{
    double local[3];
    cedge_seg_point(local, seg, t);
    const point3 p = point_of(local);
    return seg->pre_xform ? affine_point(seg->pre_xform, p) : p;
}

point3 cedge_seg_local_end(const cedge* seg, int end)
{
    if (seg->type == SEG_INTERSECTION)
    {
        const int plane = seg->planar == 1 || seg->comp == 1 ? 1 : seg->planar == 2 || seg->comp == 2 ? 2 : 0;
        if (plane)
        {
            double uv[4];
            intersection_seg_uv(uv, seg, end ? 1.0 : 0.0);
            return {uv[2 * plane - 2], uv[2 * plane - 1], 0};
        }
    }
    return point_of(end ? seg->p1 : seg->p0);
}

point3 cedge_seg_start_point(const cedge* seg)
{
    if (!seg)
        return {0, 0, 0};
    const point3 p = cedge_seg_local_end(seg, 0);
    return cedge_transform_point(seg, p.x, p.y, p.z);
}

point3 cedge_seg_end_point(const cedge* seg)
{
    if (!seg)
        return {0, 0, 0};
    const point3 p = cedge_seg_local_end(seg, 1);
    return cedge_transform_point(seg, p.x, p.y, p.z);
}

point3 cedge_start_point(const cedge* c)
{
    return c ? cedge_seg_start_point(head_of(c)) : point3{0, 0, 0};
}

point3 cedge_end_point(const cedge* c)
{
    if (!c)
        return {0, 0, 0};
    const cedge* head = head_of(c);
    return cedge_seg_end_point(head + head->last);
}

cedge_point_rec cedge_start_pt(const cedge* c)
{
    if (!c)
        return missing_record();
    const cedge* head = head_of(c);
    return record(cedge_seg_start_point(head), 0, range_start(head), 0);
}

cedge_point_rec cedge_start5(const cedge* c)
{
    if (!c)
        return missing_record();
    const cedge* head = head_of(c);
    return record(cedge_seg_local_end(head, 0), 0, range_start(head), 0);
}

cedge_point_rec cedge_end_pt(const cedge* c)
{
    if (!c)
        return missing_record();
    const cedge* head = head_of(c);
    const cedge* last = head + head->last;
    return record(cedge_seg_end_point(last), 1, range_end(last), head->last);
}

cedge_point_rec cedge_end5(const cedge* c)
{
    if (!c)
    {
        print_warning("cedge_end5(): invalid argument\n");
        return missing_record();
    }
    const cedge* head = head_of(c);
    const cedge* last = head + head->last;
    return record(cedge_seg_local_end(last, 1), 1, range_end(last), head->last);
}
