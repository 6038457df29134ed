// Surfaces made from curved edges for the surface tests: each builder
// returns a new sfcdata (freed with sfcdata_free) whose body owns the
// curves it is given.
#pragma once

#include "curves/cedge.h"
#include "curves/cedge_hermite.h"
#include "curves/circle_arcs.h"
#include "runtime/alloc.h"
#include "support/surface_fixtures.h"
#include "surfaces/curve_strip_surface.h"
#include "surfaces/curve_surfaces.h"
#include "surfaces/height_poly_surface.h"
#include "surfaces/lofted_surface.h"
#include "surfaces/torus_surface.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace curve_surface_fixtures
{
using surface_fixtures::identity_frame;

// A turned, scaled and moved frame (not orthonormal), and a mirrored one.
inline const double skew_frame[12] = {0.8, 0.6, 0, -0.6, 0.8, 0.1, 0, 0, 1.5, 1, -2, 0.5};
inline const double mirror_frame[12] = {1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0};

template <class Body> Body* body_of(sfcdata* s)
{
    return static_cast<Body*>(s->payload);
}

inline cedge* line(point3 a, point3 b)
{
    const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z};
    return cedge_line(p0, p1);
}

// One PPOLY segment of the given cubics (rows x, y, z, highest power
// first), over [t0, t1] of their parameter when the range is not empty.
inline cedge* cubic(const double (&c)[3][4], double t0 = 0, double t1 = 0)
{
    auto* seg = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    auto* data = static_cast<double*>(lib_malloc(12 * sizeof(double)));
    std::memcpy(data, c, sizeof c);
    seg->type = SEG_PPOLY;
    seg->n = 4;
    seg->data = data;
    seg->t_start = t0, seg->t_end = t1;
    const double a = t0 == t1 ? 0 : t0, b = t0 == t1 ? 1 : t1;
    for (int i = 0; i < 3; ++i)
    {
        auto at = [&](double t) { return ((c[i][0] * t + c[i][1]) * t + c[i][2]) * t + c[i][3]; };
        seg->p0[i] = at(a), seg->p1[i] = at(b);
    }
    return seg;
}

// A planar cubic in z = 0 rising from (0, 1) to (4, 2).
inline cedge* planar_spline()
{
    const double c[3][4] = {{0.5, -1, 3.5, 0}, {-0.3, 0.6, 0.7, 1}, {0, 0, 0, 0}};
    return cubic(c);
}

inline sfcdata* extrusion(cedge* curve, int mode, int swap, const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(SFC_EXTRUSION);
    auto* b = body_of<extrusion_body>(s);
    b->curve = curve;
    std::copy(frame, frame + 12, b->frame);
    b->mode = mode;
    b->swap = swap;
    return s;
}

inline sfcdata* revolution(cedge* profile, double v_period, double u_period, const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(SFC_REVOLUTION);
    auto* b = body_of<revolution_body>(s);
    b->profile = profile;
    b->v_period = v_period;
    b->u_period = u_period;
    std::copy(frame, frame + 12, b->frame);
    return s;
}

inline sfcdata* ruled(cedge* c1, cedge* c2, int mode, const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(SFC_RULED);
    auto* b = body_of<ruled_body>(s);
    b->curve1 = c1;
    b->curve2 = c2;
    std::copy(frame, frame + 12, b->frame);
    b->mode = mode;
    return s;
}

inline sfcdata* torus(double a, double b, double c, double e, int start, const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(SFC_TORUS);
    auto* t = body_of<torus_body>(s);
    t->major_x = a, t->major_y = b, t->minor_r = c, t->minor_z = e;
    t->start = start;
    std::copy(frame, frame + 12, t->frame);
    return s;
}

inline sfcdata* height_poly(double* coeffs, const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(SFC_HEIGHT_POLY);
    auto* b = body_of<height_poly_body>(s);
    b->coeffs = coeffs;
    std::copy(frame, frame + 12, b->frame);
    return s;
}

// A curve in the (u, v) plane of carrier, with its segments borrowing it.
inline cedge* on_surface(cedge* uv_curve, sfcdata* carrier)
{
    for (int i = 0; i <= uv_curve->last; ++i)
    {
        uv_curve[i].comp = 1;
        uv_curve[i].sfcdata = carrier;
        uv_curve[i].sfcdata_shared = 1;
    }
    return uv_curve;
}

// The strip over curve (on a surface the caller keeps).
inline sfcdata* curve_strip(cedge* curve, int mode, const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(SFC_CURVE_STRIP);
    auto* b = body_of<curve_strip_body>(s);
    b->curve = curve;
    b->pcurve = cedge_copy(curve);
    cedge_to_param_space(b->pcurve);
    std::copy(frame, frame + 12, b->frame);
    b->half_width = 1;
    b->mode = mode;
    return s;
}

// A general loft over the strips and path; the cache block when asked for.
inline sfcdata* loft(int code, cedge* ss0, cedge* ss1, cedge* path, int section_mode, bool cache,
                     const double* frame = identity_frame)
{
    sfcdata* s = sfcdata_new(code);
    auto* b = body_of<lofted_body>(s);
    b->ss[0] = ss0, b->ss[1] = ss1, b->path = path;
    std::copy(frame, frame + 12, b->frame);
    b->section_mode = section_mode;
    if (cache)
        b->cache = static_cast<double*>(lib_calloc(100, sizeof(double)));
    return s;
}

// The fillet gap of a floor (z = 0) and a wall (x = 0): strip 0 the line
// x = 1 on the floor, strip 1 the line z = 1 on the wall, both along y, and
// a path between them whose plane turns as it goes, so that the cuts move
// along the strips at a changing rate.  The surfaces outlive the loft.
struct fillet_gap
{
    // Floor (u, v) -> (u, v, 0); wall (u, v) -> (0, u, v), whose normal
    // (1, 0, 0) faces the gap like the floor's (0, 0, 1).
    sfcdata* floor = surface_fixtures::coeff_patch({surface_fixtures::bipoly_of(1, 1, {1, 0, 0, 0}),
                                                    surface_fixtures::bipoly_of(1, 1, {0, 0, 0, 1}),
                                                    surface_fixtures::bipoly_of(1, 1, {0, 0, 0, 0})});
    sfcdata* wall = surface_fixtures::coeff_patch({surface_fixtures::bipoly_of(1, 1, {0, 0, 0, 0}),
                                                   surface_fixtures::bipoly_of(1, 1, {1, 0, 0, 0}),
                                                   surface_fixtures::bipoly_of(1, 1, {0, 0, 0, 1})});
    // A curved floor for the C2 tests: z = 0.1 (u^2 - u v) + 0.05 v^2.
    sfcdata* dish = surface_fixtures::coeff_patch({surface_fixtures::bipoly_of(2, 2, {0, 1, 0, 0, 0, 0, 0, 0, 0}),
                                                   surface_fixtures::bipoly_of(2, 2, {0, 0, 0, 0, 0, 1, 0, 0, 0}),
                                                   surface_fixtures::bipoly_of(2, 2, {0.1, 0, 0, 0, -0.1, 0, 0, 0, 0.05})});

    cedge* strip0(bool curved = false) { return on_surface(line({1, -1, 0}, {1, 4, 0}), curved ? dish : floor); }
    cedge* strip1() { return on_surface(line({-1, 1, 0}, {4, 1, 0}), wall); }
    static cedge* path()
    {
        const double c[3][4] = {{0, 0.1, 0, 0.45}, {0, 0, 3, 0}, {0, 0, 0.15, 0.5}};
        return cubic(c);
    }
    ~fillet_gap()
    {
        sfcdata_free(floor);
        sfcdata_free(wall);
        sfcdata_free(dish);
    }
};
} // namespace curve_surface_fixtures
