/*
 * Recognises FUNCTION segments that stand for a projected curve and evaluates such a projection at
 * one parameter. An installed callback, held atomically, is the identifying mark: a segment
 * matches only when its first data slot holds that same pointer. Evaluation goes from parameter to
 * segment, to transformed point, to inverted (u, v), to surface point.
 */
#include "surfaces/projected_curve_point.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_param.h"
#include "curves/cedge_seg_point.h"
#include "curves/typed_data.h"
#include "surfaces/point_inversion.h"
#include "surfaces/surface_domain.h"
#include "surfaces/surface_point.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
std::atomic<cedge_point_fn> installed{nullptr};
}

void set_projected_curve_fn(cedge_point_fn f)
{
    installed.store(f);
}

projected_curve_data* projected_curve_of(const cedge* seg)
{
    const cedge_point_fn f = installed.load();
    if (!f || !seg || seg->type != SEG_FUNCTION || seg->n < 1 || !seg->data)
        return nullptr;
    // Slot 0 of the segment's data holds the callback; the record pointer sits at slot n +
    // FN_DATA, so its place depends on the segment's own n.
    void* const* slots = static_cast<void* const*>(seg->data);
    if (reinterpret_cast<cedge_point_fn>(slots[0]) != f)
        return nullptr;
    return static_cast<projected_curve_data*>(slots[seg->n + FN_DATA]);
}

void tmesh_sfc_point_of_curve(double out[3], const projected_curve_data* data, double uv[2],
                              const typed_data** sfc, double g)
{
    out[0] = out[1] = out[2] = 0;
    if (!data)
        return;
    const typed_data* surface = data->mesh ? reinterpret_cast<const typed_data*>(data->mesh->sfcdata) : nullptr;
    if (sfc)
        *sfc = surface;
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity stands for a failed inversion, so a null surface, a null curve or a negative
    // segment index reaches the outputs without a separate path.
    point2 p{inf, inf};
    if (surface && data->curve)
    {
        double d[4];
        sfcdata_domain(surface->code_word, surface->payload, d);
        const double tol = std::max(std::max(d[1] - d[0], d[3] - d[2]), 1.0) * 1e-9;
        const cedge_seg_param at = cedge_param_to_segment(data->curve, g);
        if (at.seg >= 0)
        {
            const cedge* seg = data->curve + at.seg;
            double q[3];
            cedge_seg_point(q, seg, at.t);
            const point3 x = cedge_transform_point(seg, q[0], q[1], q[2]);
            // The tolerance widens the domain; no distance limit.
            p = sfcdata_invert_point(surface, data->search, tol, inf, x.x, x.y, x.z);
        }
    }
    if (uv)
    {
        uv[0] = p.x;
        uv[1] = p.y;
    }
    // p.x turns finite only through the inversion branch, which has already checked surface.
    const point3 s = std::isfinite(p.x) ? sfcdata_point(surface, nullptr, nullptr, p.x, p.y) : point3{inf, inf, inf};
    out[0] = s.x;
    out[1] = s.y;
    out[2] = s.z;
}
