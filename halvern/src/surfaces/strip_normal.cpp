/*
 * Finds the normal of the surface under a strip, choosing the route by what the segment carries. A
 * head without surface data is tried as a plane curve on a mesh, then as a projected curve;
 * otherwise the segment's own type and surface code decide. Implicit surfaces work from the
 * position's point, parametric ones from the (u, v) read off the segment. The output is zeroed
 * first, so a route that finds nothing simply returns.
 */
#include "surfaces/strip_normal.h"

#include "curves/affine_map.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge.h"
#include "curves/cedge_seg_point.h"
#include "curves/planar_curve_on_surface.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "numerics/geom.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/projected_curve_point.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_normal.h"

#include <cmath>
#include <cstring>

namespace
{
point3 at(const double* b, int i)
{
    return {b[i], b[i + 1], b[i + 2]};
}

void put(double* d, point3 p)
{
    d[0] = p.x, d[1] = p.y, d[2] = p.z;
}

int32_t int_slot(const double* b, int i)
{
    // The integer lies in the bytes of a double slot; memcpy reads it without an aliasing
    // violation or a numeric conversion.
    int32_t n;
    std::memcpy(&n, b + i, sizeof n);
    return n;
}

// The superelliptic gradient direction of codes 7 (two local coordinates)
// and 8 (three): radii at b[0..dims), the exponent in the next slot, then
// the frame rows and origin.
point3 superelliptic_normal(const double* b, int dims, point3 P)
{
    // With dims 2 the exponent is slot 2, the rows fill 3 to 11 and the origin 12 to 14; with dims
    // 3 each of these moves up by one.
    const int32_t N = int_slot(b, dims);
    const int rows = dims + 1;
    const point3 O = at(b, rows + 9);
    double g[3] = {0, 0, 0};
    for (int i = 0; i < dims; ++i)
    {
        const double c = point3_dot(point3_sub(P, O), at(b, rows + 3 * i));
        const double r = b[i];
        // Gradient of the sum of |c / r|^N without the common factor N, which normalising removes.
        // For odd N the even power loses the sign of c, so it is put back: N = 3, c = -2, r = 2
        // gives 0.5, then -0.5.
        g[i] = pow_int(c / r, N - 1) / r;
        if (N % 2 != 0 && c < 0)
            g[i] = -g[i];
    }
    const point3 gn = point3_normalize({g[0], g[1], g[2]});
    point3 n{0, 0, 0};
    const double gc[3] = {gn.x, gn.y, gn.z};
    for (int i = 0; i < dims; ++i)
        n = point3_add(n, point3_scale(gc[i], at(b, rows + 3 * i)));
    return n;
}

point3 implicit_normal(uint32_t code, const double* b, point3 P)
{
    switch (code)
    {
    case 2:
        return point3_normalize(at(b, 0));
    case 3:
        return point3_normalize(point3_sub(P, at(b, 1)));
    case 4:
    {
        // lambda places the foot of P on the axis: A = (0, 0, 0), AB = (0, 0, 2) and P = (3, 0, 1)
        // give lambda 0.5, foot (0, 0, 1) and normal (1, 0, 0).
        const point3 A = at(b, 1), AB = point3_sub(at(b, 4), A);
        const double lambda = point3_dot(point3_sub(P, A), AB) / point3_dot(AB, AB);
        return point3_normalize(point3_sub(P, point3_add(A, point3_scale(lambda, AB))));
    }
    case 5:
    {
        const point3 A = at(b, 1), B = at(b, 4);
        // side is perpendicular to the plane through the axis and P, so crossing it with the line
        // from A to P gives a normal within that plane. For A at the origin, B = (0, 0, 1) and P =
        // (1, 0, 1) it points along (1, 0, -1), away from the axis.
        const point3 side = point3_cross(point3_sub(P, B), point3_sub(A, B));
        return point3_normalize(point3_cross(side, point3_sub(P, A)));
    }
    case 6:
        return point3_normalize({2 * b[0] * P.x + b[1] * P.y + b[2] * P.z + b[6],
                                 b[1] * P.x + 2 * b[3] * P.y + b[4] * P.z + b[7],
                                 b[2] * P.x + b[4] * P.y + 2 * b[5] * P.z + b[8]});
    case 7:
        return superelliptic_normal(b, 2, P);
    default:
        return superelliptic_normal(b, 3, P);
    }
}

bool no_surface_code(uint32_t code)
{
    return code <= 1 || (code >= 11 && code <= 16) || code == 21 || code > 39;
}

// The normal of a parametric surface at (u, v), or zero when its point is
// not finite.
point3 parametric_normal(const typed_data* surface, double u, double v)
{
    double n[3];
    const point3 p = sfcdata_eval(surface, n, nullptr, u, v);
    return std::isfinite(p.x) ? at(n, 0) : point3{0, 0, 0};
}

// The strip's (u, v): the segment's raw point through its pre-map only.
point3 strip_uv(const cedge* seg, double t)
{
    double q[3];
    cedge_seg_point(q, seg, t);
    point3 p = at(q, 0);
    if (seg->pre_xform)
        p = affine_point(seg->pre_xform, p);
    return p;
}
// The cedge-normalised parameter of a position: on the head's explicit
// range, or shared out by the segments' parameter lengths.
double normalised_param(const cedge* head, const cedge_point_rec& pos)
{
    const double lo = head->t_start, hi = head[head->last].t_end;
    if (lo != hi)
        return (pos.t - lo) / (hi - lo);
    double before = 0, total = 0, prev = 1, own = 1;
    // Each length feeds the next call through prev, so the segments must be visited in order.
    // Lengths 1 and 3 with t = 0.5 on segment 1 give (1 + 0.5 * 3) / 4 = 0.625.
    for (int32_t i = 0; i <= head->last; ++i)
    {
        prev = cedge_seg_param_length(const_cast<cedge*>(head + i), prev);
        if (i < pos.seg)
            before += prev;
        if (i == pos.seg)
            own = prev;
        total += prev;
    }
    return (before + pos.t * own) / total;
}
} // namespace

void surface_strip_normal(double normal[3], const cedge* edge, const cedge_point_rec& pos)
{
    put(normal, {0, 0, 0});
    if (!edge)
        return;
    // edge may point at any segment; idx steps back to the head, from which pos.seg counts.
    const cedge* head = edge - edge->idx;
    if (pos.seg < 0 || pos.seg > head->last)
        return;
    const cedge* seg = head + pos.seg;
    if (!head->sfcdata)
    {
        const planar_curve_on_surface_data* plane_curve = planar_curve_on_surface_of(seg);
        double uv[2];
        if (plane_curve && plane_curve->mesh && planar_curve_on_surface_uv(uv, pos.t, plane_curve))
        {
            const typed_data* surface = reinterpret_cast<const typed_data*>(plane_curve->mesh->sfcdata);
            if (surface)
                put(normal, parametric_normal(surface, uv[0], uv[1]));
            return;
        }
        if (const projected_curve_data* projected = projected_curve_of(seg))
        {
            double uv[2], point[3];
            const typed_data* surface = nullptr;
            // projected is non-null here, so the call writes both uv and surface before they are
            // tested.
            tmesh_sfc_point_of_curve(point, projected, uv, &surface, normalised_param(head, pos));
            if (surface && std::isfinite(uv[0]))
                put(normal, parametric_normal(surface, uv[0], uv[1]));
            return;
        }
        if (log_level != 0)
            print_warning("surface_strip_normal(): no sfcdata\n");
        return;
    }
    if (!seg->sfcdata)
        return;
    if (seg->type == SEG_INTERSECTION)
    {
        const int c = seg->comp;
        typed_data** list = cedge_surface_list(seg);
        const uint64_t count = shvec_size(list);
        // comp counts from 1, so comp 2 takes list[1]. A negative comp becomes huge in the
        // unsigned cast and fails the range test too.
        if (c == 0 || (count != 2 && count != 3) || uint64_t(c) > count || !list[c - 1])
        {
            print_warning("surface_strip_normal(): set comp field of e[%d] to 1 or 2 to specify surface\n",
                          pos.seg);
            return;
        }
        const point3 uv = strip_uv(seg, pos.t);
        put(normal, parametric_normal(list[c - 1], uv.x, uv.y));
        return;
    }
    const typed_data* surface = static_cast<const typed_data*>(seg->sfcdata);
    const uint32_t code = surface_code(surface);
    if (code >= 2 && code <= 8)
    {
        if (surface->payload)
            put(normal, implicit_normal(code, static_cast<const double*>(surface->payload), at(pos.p, 0)));
        return;
    }
    if (no_surface_code(code))
    {
        put(normal, {0, 0, 1});
        return;
    }
    const point3 uv = strip_uv(seg, pos.t);
    point3 n = parametric_normal(surface, uv.x, uv.y);
    // Only the linear part applies, since a direction takes no translation.
    if (seg->xform)
        n = affine_linear(seg->xform, n);
    put(normal, n);
}
