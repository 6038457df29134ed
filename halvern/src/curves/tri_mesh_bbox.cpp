/*
 * Computes the axis-aligned box of a mesh from its vertices and, on request, its edge curves and
 * instance placements, then stores box and center in the mesh. The box starts inverted (lo = inf,
 * hi = -inf) and widen only enlarges it, so points can arrive in any order. Curves are sampled,
 * and local extremes among the samples are refined by golden-section search. The place of the
 * inflation matters: it precedes the curves in the base box but follows them in the instance box.
 */
#include "curves/tri_mesh_bbox.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
// Samples per segment; extremes between them are then refined.
constexpr int samples = 48;

point3 mapped(const double* m, point3 p)
{
    return m ? affine_point(m, p) : p;
}

// Coordinates that are not finite carry no extent and are left out.
void widen(double lo[3], double hi[3], point3 p)
{
    const double c[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k)
        if (std::isfinite(c[k]))
        {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
}

double coord(point3 p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The largest of sign * coordinate on [a, b] by golden-section search.
point3 refine_extreme(const cedge* seg, const double* m, int axis, double sign, double a, double b)
{
    // As g * g = 1 - g, one inner point serves again after each cut, leaving one new evaluation
    // per step. On [0, 1] the points are 0.382 and 0.618; if a moves to 0.382, the old 0.618
    // becomes x1 and x2 is 0.764.
    const double g = 0.5 * (std::sqrt(5.0) - 1);
    const auto f = [&](double t) { return mapped(m, cedge_seg_point_final(seg, t)); };
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    point3 p1 = f(x1), p2 = f(x2);
    // Relative to the size of the parameters; the cap of 100 steps ends the loop should rounding
    // keep the interval wider than this.
    const double tol = 1e-15 * std::max(1.0, std::fabs(a) + std::fabs(b));
    for (int it = 0; it < 100 && b - a > tol; ++it)
    {
        if (sign * coord(p1, axis) < sign * coord(p2, axis))
        {
            a = x1;
            x1 = x2, p1 = p2;
            x2 = a + g * (b - a);
            p2 = f(x2);
        }
        else
        {
            b = x2;
            x2 = x1, p2 = p1;
            x1 = b - g * (b - a);
            p1 = f(x1);
        }
    }
    return sign * coord(p1, axis) > sign * coord(p2, axis) ? p1 : p2;
}

void widen_by_segment(double lo[3], double hi[3], const cedge* seg, const double* m)
{
    // Equal ends mean that no range is stored, and the segment runs over [0, 1].
    double a = seg->t_start, b = seg->t_end;
    if (a == b)
        a = 0, b = 1;
    point3 p[samples + 1];
    double t[samples + 1];
    bool finite[samples + 1];
    for (int k = 0; k <= samples; ++k)
    {
        // The last sample takes b itself, so rounding cannot miss the segment's end.
        t[k] = k == samples ? b : a + (b - a) * k / samples;
        p[k] = mapped(m, cedge_seg_point_final(seg, t[k]));
        finite[k] = std::isfinite(p[k].x) && std::isfinite(p[k].y) && std::isfinite(p[k].z);
        widen(lo, hi, p[k]);
    }
    for (int k = 1; k < samples; ++k)
    {
        if (!finite[k - 1] || !finite[k] || !finite[k + 1])
            continue;
        for (int axis = 0; axis < 3; ++axis)
            for (double sign : {1.0, -1.0})
            {
                const double c = sign * coord(p[k], axis);
                // With >=, a peak midway between two equal samples is still refined. A constant
                // coordinate passes too, for both signs, at the cost of needless searches.
                if (c >= sign * coord(p[k - 1], axis) && c >= sign * coord(p[k + 1], axis))
                {
                    widen(lo, hi, refine_extreme(seg, m, axis, sign, t[k - 1], t[k + 1]));
                }
            }
    }
}

void widen_by_curves(double lo[3], double hi[3], const tri_mesh* mesh, const double* m)
{
    for (uint64_t i = 0; i < hvec_size(mesh->edge_curves); ++i)
        cedge_widen_box(lo, hi, mesh->edge_curves[i].curve, m);
}

void vertex_box(double lo[3], double hi[3], const tri_mesh* mesh, const double* m)
{
    for (int32_t v = 0; v < mesh->numv; ++v)
        widen(lo, hi, mapped(m, {mesh->verts[v][0], mesh->verts[v][1], mesh->verts[v][2]}));
}

void inflate_flat(double lo[3], double hi[3], bool fallback)
{
    // e is the longest finite side; sides under a thousandth of it grow by e / 2, at the upper end
    // only. A 10 x 4 x 0 box becomes 10 x 4 x 5.
    double e = 0;
    for (int k = 0; k < 3; ++k)
        if (std::isfinite(hi[k] - lo[k]))
            e = std::max(e, hi[k] - lo[k]);
    // A box shrunk to a point has no side to measure by, so its largest coordinate magnitude
    // serves: the point (2, 0, 0) grows by 1 along each axis.
    if (fallback && e < 1e-13)
    {
        e = 0;
        for (int k = 0; k < 3; ++k)
            for (double b : {lo[k], hi[k]})
                if (std::isfinite(b))
                    e = std::max(e, std::fabs(b));
    }
    // Reached with e = 0 by a box still inverted or a point at the origin; returning also avoids
    // dividing by zero below.
    if (e <= 0)
        return;
    for (int k = 0; k < 3; ++k)
        if ((hi[k] - lo[k]) / e < 0.001)
            hi[k] += 0.5 * e;
}
} // namespace

void cedge_widen_box(double lo[3], double hi[3], const cedge* c, const double* m)
{
    // Accepts only the first segment of a curve, since c is then indexed as an array up to and
    // including c->last.
    if (!c || c->idx != 0)
        return;
    for (int32_t i = 0; i <= c->last; ++i)
        widen_by_segment(lo, hi, &c[i], m);
}

int32_t tri_mesh_bbox(double out[6], tri_mesh* mesh, int32_t inflate, int32_t instances, int32_t curves)
{
    if (!mesh)
    {
        std::fill(out, out + 6, 0.0);
        return 1;
    }
    double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    const bool grid = mesh->kind > 3;
    const bool with_curves = curves && !grid && mesh->edge_curves;
    vertex_box(lo, hi, mesh, nullptr);
    if (inflate)
        inflate_flat(lo, hi, true);
    if (with_curves)
        widen_by_curves(lo, hi, mesh, nullptr);
    // The instance box replaces the base box, so the mesh's own untransformed position no longer
    // counts. An empty instance list leaves the box inverted, and the result is 1.
    if (instances == 1 && !grid && mesh->instances)
    {
        std::fill(lo, lo + 3, inf);
        std::fill(hi, hi + 3, -inf);
        for (uint64_t i = 0; i < shvec_size(mesh->instances); ++i)
        {
            const tri_mesh_instance& r = mesh->instances[i];
            const double m[12] = {r.m[0], r.m[1], r.m[2], r.m[3], r.m[4], r.m[5],
                                  r.m[6], r.m[7], r.m[8], r.t[0], r.t[1], r.t[2]};
            vertex_box(lo, hi, mesh, m);
            if (with_curves)
                widen_by_curves(lo, hi, mesh, m);
        }
        // Without the fallback, a box whose sides are all zero stays a point.
        if (inflate)
            inflate_flat(lo, hi, false);
    }
    bool empty = false;
    for (int k = 0; k < 3; ++k)
    {
        // out interleaves the bounds as min, max per axis. An axis that received no finite
        // coordinate keeps its infinite bounds, gets center 0 and makes the result 1.
        mesh->bbox_min[k] = out[2 * k] = lo[k];
        mesh->bbox_max[k] = out[2 * k + 1] = hi[k];
        empty |= lo[k] > hi[k];
        mesh->center[k] = lo[k] <= hi[k] ? 0.5 * (lo[k] + hi[k]) : 0;
    }
    return empty ? 1 : 0;
}

int32_t tri_mesh_bbox_full(double out[6], tri_mesh* mesh)
{
    return tri_mesh_bbox(out, mesh, 1, 1, 1);
}
