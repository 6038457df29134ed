/*
 * Finds the parameters at which a surface point is the foot of a given space point. Newton steps
 * run from the caller's start, a converged result is shifted into the window along closed
 * directions, and it is accepted only if it then lies inside. Where this fails on a surface that
 * may have poles, the last iterate is compared with the collapsed edges of the domain. The pair
 * (inf, inf) reports that nothing was found.
 */
#include "surfaces/surface_project.h"

#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/coincide.h"
#include "curves/small_solvers.h"
#include "numerics/bspline_sfc_eval.h"
#include "surfaces/curve_surfaces.h"
#include "surfaces/surface_domain.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_point.h"
#include "surfaces/ubspline_surface.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

bool curve_closed(const cedge* curve)
{
    if (!curve)
        return false;
    const point3 a = cedge_start_point(curve), b = cedge_end_point(curve);
    return points_coincide(a.x, a.y, a.z, b.x, b.y, b.z) != 0;
}

bool close_1e9(point3 a, point3 b)
{
    return points_coincide_tol(1e-9, a, b) != 0;
}

bool within(double x, double lo, double hi)
{
    if (lo > hi)
        std::swap(lo, hi);
    // Either end admits 1e-9 on both sides, so 1 + 5e-10 still counts as within [0, 1].
    return std::fabs(x - lo) <= 1e-9 || std::fabs(x - hi) <= 1e-9 || (x > lo && x < hi);
}

// Surfaces whose domain edges may collapse to a pole.
bool has_pole_rescue(uint32_t code)
{
    return code == SFC_BSPLINE || code == SFC_COEFF_PATCH || code == SFC_RATIONAL_PATCH ||
           code == SFC_REVOLUTION || code == SFC_SPHERE;
}

point2 rescue_at_pole(const typed_data* sfc, double u, double v)
{
    double d[4];
    sfcdata_domain(sfc->code_word, sfc->payload, d);
    // The corners run around the rectangle, so edge k joins corner k to corner (k + 1) % 4: edge 0
    // is v = vmin, edge 1 is u = umax.
    const double corners[4][2] = {{d[0], d[2]}, {d[1], d[2]}, {d[1], d[3]}, {d[0], d[3]}};
    int edges[4];
    const int count = sfc_degenerate_edges(sfc, corners, edges);
    // The tolerance grows with the domain but never falls below 1e-4. A sphere, 2 pi wide, gets
    // about 6.3e-4.
    const double tau = 1e-4 * fmax3(1, d[1] - d[0], d[3] - d[2]);
    for (int i = 0; i < count; ++i)
    {
        const double* a = corners[edges[i]];
        const double* b = corners[(edges[i] + 1) % 4];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double len2 = ex * ex + ey * ey;
        const double t = len2 > 0 ? ((u - a[0]) * ex + (v - a[1]) * ey) / len2 : 0;
        // All points of a collapsed edge are one point in space, so its midpoint stands for them.
        // Near the upper pole of a sphere this returns (pi, pi/2). The distance is measured to the
        // whole line, as t is not clamped.
        if (std::hypot(u - a[0] - t * ex, v - a[1] - t * ey) < tau)
            return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
    }
    return {inf, inf};
}
} // namespace

int sfcdata_is_closed(uint32_t code, const void* body, int dir)
{
    code &= 0xffff;
    if (!body)
        return 0;
    switch (code)
    {
    case SFC_BSPLINE: {
        const iges_bspline_sfc* s = static_cast<const bspline_sfc_eval*>(body)->sfc;
        return s ? (dir == 0 ? s->PROP1 : s->PROP2) : 0;
    }
    case SFC_EXTRUSION:
        return dir == 0 && curve_closed(static_cast<const extrusion_body*>(body)->curve);
    case SFC_REVOLUTION:
        return dir == 0 || curve_closed(static_cast<const revolution_body*>(body)->profile);
    case SFC_UBSPLINE: {
        double d[4];
        sfcdata_domain(code, body, d);
        // A temporary record around the borrowed body, needed only because the evaluator takes
        // records. It is not released here.
        const typed_data t{code, const_cast<void*>(body)};
        const point3 a = sfcdata_point(&t, nullptr, nullptr, d[0], d[2]);
        const point3 b = dir == 0 ? sfcdata_point(&t, nullptr, nullptr, d[1], d[2])
                                  : sfcdata_point(&t, nullptr, nullptr, d[0], d[3]);
        return close_1e9(a, b);
    }
    case SFC_SPHERE:
        return dir == 0;
    default:
        return 0;
    }
}

int sfc_degenerate_edges(const typed_data* sfc, const double corners[4][2], int edges[4])
{
    point3 c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = sfcdata_point(sfc, nullptr, nullptr, corners[k][0], corners[k][1]);
    int count = 0;
    for (int k = 0; k < 4; ++k)
    {
        const double* a = corners[k];
        const double* b = corners[(k + 1) % 4];
        const point3 mid = sfcdata_point(sfc, nullptr, nullptr, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
        // Equal ends alone would also fit a closed edge such as a full circle, whose midpoint lies
        // on the opposite side. The midpoint test tells the two apart.
        if (close_1e9(c[k], c[(k + 1) % 4]) && close_1e9(mid, c[k]))
            edges[count++] = k;
    }
    return count;
}

point2 sfcdata_project_point(const typed_data* sfc, double x, double y, double z, double us, double vs,
                             const double window[4])
{
    if (!sfc)
        return {inf, inf};
    const double umin = window[0], umax = window[1], vmin = window[2], vmax = window[3];
    const double du = umax - umin, dv = vmax - vmin;
    // A window with umax <= umin switches off all window tests, and a converged result is then
    // returned as it is.
    const bool windowed = umax > umin;
    double u = us, v = vs, step = inf;
    for (int it = 0; it < 10; ++it)
    {
        double d1[6], d2[9];
        const point3 s = sfcdata_point(sfc, d1, d2, u, v);
        const double r[3] = {s.x - x, s.y - y, s.z - z};
        auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
        // Second derivatives of half the squared distance: products of the first partials plus the
        // residual times the second partials. The mixed term is stored twice because the matrix is
        // symmetric.
        double h[4] = {dot(d1, d1) + dot(r, d2), dot(d1, d1 + 3) + dot(r, d2 + 3), 0,
                       dot(d1 + 3, d1 + 3) + dot(r, d2 + 6)};
        h[2] = h[1];
        // The step solves h * delta = g and is subtracted. On the plane (u, v, 0) with target (3,
        // 4, 5) and start (0, 0), delta is (-3, -4) and one step reaches (3, 4). The iteration
        // seeks a zero gradient, so the start decides which stationary point is found.
        double g[2] = {dot(r, d1), dot(r, d1 + 3)}, delta[2];
        solve2x2(h, g, delta, 1e-15);
        u -= delta[0];
        v -= delta[1];
        step = std::hypot(delta[0], delta[1]);
        if (step < 1e-12)
            break;
        // Half a window of overshoot is allowed, so that closed directions can cross the seam: for
        // [0, 1] the limits are -0.5 and 1.5.
        if (windowed && (u < umin - du / 2 || u > umax + du / 2 || v < vmin - dv / 2 || v > vmax + dv / 2))
            break;
    }
    // This is looser than the 1e-12 that ends the loop, so a run that used all ten steps can still
    // be accepted.
    if (step < 1e-9)
    {
        if (!windowed)
            return {u, v};
        if (sfcdata_is_closed(sfc->code_word, sfc->payload, 0))
        {
            // The window width serves as the period. One shift is enough for a value up to half a
            // window outside, and it must precede the range test below.
            if (u < umin)
                u += du;
            if (u > umax)
                u -= du;
        }
        if (sfcdata_is_closed(sfc->code_word, sfc->payload, 1))
        {
            if (v < vmin)
                v += dv;
            if (v > vmax)
                v -= dv;
        }
        if (within(u, umin, umax) && within(v, vmin, vmax))
            return {u, v};
    }
    // At a pole one first partial vanishes and Newton may not settle, so a finite last iterate is
    // still worth comparing with the collapsed edges.
    if (!has_pole_rescue(sfc->code_word & 0xffff) || !std::isfinite(u) || !std::isfinite(v))
        return {inf, inf};
    return rescue_at_pole(sfc, u, v);
}
