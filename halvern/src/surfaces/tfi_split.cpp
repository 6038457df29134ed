/*
 * Cuts a four-sided region in two at a junction where the surface under one boundary changes, and
 * builds a patch mesh for each part. Working copies of the boundaries are turned into one closed
 * loop, the junction is found by comparing surface derivatives on both sides, and a target is
 * chosen on the opposite boundary or at a corner. A strip joining the two with matching end
 * normals then becomes a shared side of both parts. The curves made on the way belong to one
 * curve_set, which frees them on return; the meshes keep their own copies.
 */
#include "surfaces/tfi_split.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_deriv_nth.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_pts.h"
#include "curves/cedge_reverse.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_segments.h"
#include "curves/cedge_split.h"
#include "curves/cedge_tangent.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/boundary_point.h"
#include "surfaces/strip_two_points.h"
#include "surfaces/surface_derivs.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_normal.h"
#include "surfaces/tfi_patch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* name = "tfi_split_at_junction";

// Accepts codes 9, 10, 17 to 20 and 22 to 39. A junction with any other code on either side makes
// find_junction report invalid input.
bool parametric(uint32_t code)
{
    return !(code <= 8 || (code >= 11 && code <= 16) || code == 21 || code > 39);
}

// The surface a segment lies on: its own, or the one its comp names in an
// INTERSECTION list.
const typed_data* seg_surface(const cedge* seg)
{
    if (!seg->sfcdata)
        return nullptr;
    if (seg->type != SEG_INTERSECTION)
        return static_cast<const typed_data*>(seg->sfcdata);
    typed_data** list = cedge_surface_list(seg);
    const uint64_t count = shvec_size(list);
    // comp counts from 1, so comp 2 takes list[1]; a value outside the list gives null, which the
    // callers treat as no surface.
    return seg->comp >= 1 && uint64_t(seg->comp) <= count ? list[seg->comp - 1] : nullptr;
}

double seg_t0(const cedge* s)
{
    // Equal parameter limits stand for the range 0 to 1, here and in seg_t1.
    return s->t_start == s->t_end ? 0 : s->t_start;
}
double seg_t1(const cedge* s)
{
    return s->t_start == s->t_end ? 1 : s->t_end;
}

// The strip's (u, v) of a segment at t: its raw point under its pre-map.
point3 strip_uv(const cedge* seg, double t)
{
    double q[3];
    cedge_seg_point(q, seg, t);
    point3 p{q[0], q[1], q[2]};
    if (seg->pre_xform)
        p = affine_point(seg->pre_xform, p);
    return p;
}

point3 sub(const double* a, const double* b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// Curves owned for the duration of the split.
struct curve_set
{
    // The split keeps at most 12 curves in any mode, which the 16 slots hold. Code that keeps more
    // must raise the size, because a curve beyond it would be returned without being owned.
    cedge* c[16] = {};
    int n = 0;
    // Null passes straight through, so a failed copy or split can be tested on the returned
    // pointer.
    cedge* keep(cedge* e)
    {
        if (e && n < 16)
            c[n++] = e;
        return e;
    }
    ~curve_set()
    {
        for (int i = 0; i < n; ++i)
            cedge_free(c[i]);
    }
};

// Reverses in place and returns the same pointer, so ownership does not move. Null in or a failed
// reversal gives null, which lets calls be nested and checked once at the end.
cedge* reversed(cedge* e)
{
    return e && cedge_reverse(e) == 0 ? e : nullptr;
}

// Whether the derivative lists of two surfaces differ from vector k0 on.
bool derivs_differ(const double* da, const double* db, int k0)
{
    // Vector k takes three consecutive doubles, 42 in all. Its tolerance is relative to the
    // largest finite component on the first surface but at least 1e-4: a largest component of 50
    // allows a distance of 0.005.
    for (int k = k0; k < 14; ++k)
    {
        double m = 0;
        for (int c = 0; c < 3; ++c)
            if (std::isfinite(da[3 * k + c]) && da[3 * k + c] != 0)
                m = std::max(m, std::fabs(da[3 * k + c]));
        const double dx = da[3 * k] - db[3 * k], dy = da[3 * k + 1] - db[3 * k + 1],
                     dz = da[3 * k + 2] - db[3 * k + 2];
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > 1e-4 * std::max(1.0, m))
            return true;
    }
    return false;
}

// The copy and junction whose surfaces' derivatives differ: 1 found, 0 none,
// 2 more than one copy has one, -1 invalid input.
int find_junction(cedge* const c[4], int k0, int* copy, int* junction)
{
    *copy = -1;
    for (int i = 0; i < 4; ++i)
    {
        const cedge* e = c[i];
        if (e->last < 1)
            continue;
        // In a boundary of several segments each one must carry its own surface data, also when no
        // junction turns out to differ.
        for (int s = 0; s <= e->last; ++s)
            if (!e[s].sfcdata)
                return -1;
        int found = -1;
        for (int j = 0; j < e->last; ++j)
        {
            const typed_data *a = seg_surface(&e[j]), *b = seg_surface(&e[j + 1]);
            if (!a || !b || !parametric(surface_code(a)) || !parametric(surface_code(b)))
                return -1;
            // The same place is expressed in two parameter planes: the end of segment j on its
            // surface and the start of segment j + 1 on the next one.
            const point3 ua = strip_uv(&e[j], seg_t1(&e[j])), ub = strip_uv(&e[j + 1], seg_t0(&e[j + 1]));
            double da[42], db[42];
            sfcdata_derivs_uv(a, da, ua.x, ua.y);
            sfcdata_derivs_uv(b, db, ub.x, ub.y);
            if (derivs_differ(da, db, k0))
                found = j;
        }
        if (found < 0)
            continue;
        // A second boundary with a differing junction ends the search, since one cut can serve
        // just one of them.
        if (*copy >= 0)
            return 2;
        *copy = i, *junction = found;
    }
    return *copy >= 0 ? 1 : 0;
}

// The position on o farthest from its chord, searched segment by segment
// from the farthest of 20 samples by Newton's method on the squared
// distance; false when no segment's iteration converges.
bool farthest_from_chord(cedge* o, cedge_point_rec* target)
{
    const point3 A = cedge_start_point(o), E = cedge_end_point(o);
    const point3 d = point3_sub(E, A);
    const double dd = point3_dot(d, d);
    // Q = I - d d^T / |d|^2 is symmetric and idempotent, so M = Q^T Q = Q.
    auto proj = [&](point3 x) { return dd > 0 ? point3_sub(x, point3_scale(point3_dot(x, d) / dd, d)) : x; };
    // A boundary whose ends coincide has no chord direction; proj then leaves vectors alone and
    // this becomes the distance from the start point.
    auto dist = [&](point3 x) { return point3_norm(proj(point3_sub(x, A))); };
    bool found = false;
    for (int k = 0; k <= o->last; ++k)
    {
        // The clone is a curve of one segment, so positions on it use segment 0, while the target
        // records the index k on the whole boundary.
        cedge* one = cedge_seg_clone(&o[k]);
        if (!one)
            return false;
        const double T0 = seg_t0(one), T1 = seg_t1(one), tol = std::max(T1 - T0, 1.0) * 1e-9;
        cedge_point_rec* samples = cedge_pts(one, nullptr, 20, 1);
        if (!samples)
        {
            cedge_free(one);
            return false;
        }
        double t = samples[0].t, best = -1;
        for (int i = 0; i < 20; ++i)
            if (const double di = dist({samples[i].p[0], samples[i].p[1], samples[i].p[2]}); di > best)
                best = di, t = samples[i].t;
        lib_free(samples);
        bool converged = false;
        for (int it = 0; it < 10; ++it)
        {
            cedge_point_rec pos{};
            cedge_seg_point(pos.p, one, t);
            pos.t = t, pos.seg = 0, pos.deriv_flag = 1;
            const point3 C = cedge_seg_point_final(one, t);
            double d1[3], d2[3];
            cedge_tangent(d1, one, pos);
            cedge_deriv_nth(d2, one, 2, pos);
            const point3 c1{d1[0], d1[1], d1[2]}, c2{d2[0], d2[1], d2[2]}, w = proj(point3_sub(C, A));
            // With w the part of C - A across the chord, the squared distance has first derivative
            // 2 c1.w and second derivative 2 c1.Q c1 + 2 c2.w; the Newton step seeks a zero of the
            // first.
            const double f1 = 2 * point3_dot(c1, w),
                         f2 = 2 * point3_dot(c1, proj(c1)) + 2 * point3_dot(c2, w);
            const double step = -f1 / f2;
            // A vanishing second derivative gives an infinite or undefined step, which ends the
            // search on this segment without a result.
            if (!std::isfinite(step))
                break;
            t += step;
            if (!(t > T0 - tol && t < T1 + tol))
                break;
            if (std::fabs(step) < 1e-12)
            {
                converged = true;
                break;
            }
        }
        if (converged)
        {
            const point3 C = cedge_seg_point_final(one, t), S = cedge_start_point(one),
                         F = cedge_end_point(one);
            const double dm = dist(C), ds = dist(S), de = dist(F);
            double tc = t;
            point3 P = C;
            // Newton can also settle on a minimum, so the converged point is compared with both
            // segment ends and the farthest of the three is taken.
            if (!(dm >= ds && dm >= de))
            {
                const bool start = ds >= dm && ds >= de;
                tc = start ? T0 : T1;
                P = start ? S : F;
            }
            *target = {{P.x, P.y, P.z}, std::numeric_limits<double>::infinity(), tc, k, 0};
            found = true;
        }
        cedge_free(one);
    }
    return found;
}

// The unit normal and curvature triple of the surface of seg at t.
bool surface_frame_at(const cedge* seg, double t, double n[3], double curv[3])
{
    const typed_data* s = seg_surface(seg);
    if (!s)
        return false;
    const point3 uv = strip_uv(seg, t);
    // A non-finite x in the evaluated point is taken as a failed evaluation.
    return std::isfinite(sfcdata_eval(s, n, curv, uv.x, uv.y).x);
}
} // namespace

int32_t tfi_split_at_junction(cedge* const b[4], int32_t order, tri_mesh* out[2], int32_t continuity,
                              int32_t mode)
{
    if (!b || !out || !b[0] || !b[1] || !b[2] || !b[3])
        return -1;
    order = std::clamp(order, 2, 4);
    continuity = std::clamp(continuity, 1, 2);
    curve_set own;
    cedge* c[4];
    for (int i = 0; i < 4; ++i)
        if (!(c[i] = own.keep(cedge_copy(b[i]))))
            return -1;
    // Boundaries 0 and 3 run against the other two. Once turned, the copies go corner 0, 1, 2, 3
    // and back to 0, so c[(a + 1) % 4] starts where c[a] ends; the index arithmetic below relies
    // on this.
    if (!reversed(c[0]) || !reversed(c[3]))
        return -1;
    // The lists hold two first, three second, four third and five fourth derivatives, so the
    // second start at vector 2, the third at 5 and the fourth at 9.
    const int k0 = order == 2 ? 2 : order == 3 ? 5 : 9;
    int a = -1, j = -1;
    if (const int found = find_junction(c, k0, &a, &j); found != 1)
        return found;
    if (mode == 2)
    {
        // Its parts are chunk surfaces with cross-boundary derivatives
        // (chunk flags 1 and 2, the continuity), which do not evaluate yet.
        print_warning("%s(): the split in the parameter square needs cross-boundary chunk patches, which are "
                      "not available\n",
                      name);
        return -1;
    }
    cedge* ci = c[a];
    const cedge* js = &ci[j + 1];
    // J holds the stored start of the segment after the junction, which cedge_split works with,
    // while J3 is the final space point that the strip must meet.
    const cedge_point_rec J{{js->p0[0], js->p0[1], js->p0[2]}, 0, seg_t0(js), j + 1, 0};
    const point3 J3 = cedge_seg_point_final(js, seg_t0(js));

    // The target on the opposite boundary, or the corner.
    cedge* o = c[(a + 2) % 4];
    cedge_point_rec T{};
    int corner = 0;
    if (mode == 0)
    {
        if (!farthest_from_chord(o, &T))
        {
            print_warning("%s(): no farthest point on the opposite boundary\n", name);
            return -1;
        }
    }
    else
    {
        const point3 stored{J.p[0], J.p[1], J.p[2]};
        const double scale = std::max(1.0, point3_norm(J3));
        if (point3_distance(stored, J3) > 1e-12 * scale)
        {
            print_warning("%s(): the junction is stored in another space than the corners\n", name);
            return -1;
        }
        // The two ends of the junction's own boundary are left out. With a = 0 the candidates are
        // corner 2, the end of c[1], and corner 3, the end of c[2]; a tie takes the latter.
        const point3 E1 = cedge_end_point(c[(a + 1) % 4]), E2 = cedge_end_point(o);
        corner = point3_distance(stored, E1) < point3_distance(stored, E2) ? 1 : 2;
        T = patch_boundary_point(corner == 1 ? c[(a + 1) % 4] : o, 0, 1);
    }
    const cedge* tcurve = mode == 0 ? o : c[(a + corner) % 4];
    const cedge* ts = &tcurve[T.seg];

    // The cutting strip from the junction to the target.
    double nJ[3], cJ[3], nT[3], cT[3];
    if (!surface_frame_at(js, J.t, nJ, cJ) || !surface_frame_at(ts, T.t, nT, cT))
        return -1;
    const double pts[6] = {J3.x, J3.y, J3.z, T.p[0], T.p[1], T.p[2]};
    const double nrm[6] = {nJ[0], nJ[1], nJ[2], nT[0], nT[1], nT[2]};
    const double curv[6] = {cJ[0], cJ[1], cJ[2], cT[0], cT[1], cT[2]};
    // Without curvature data the strip is asked to match the points and normals alone.
    cedge* C = own.keep(
        surface_strip_interpolating_two_points_and_derivs(pts, nrm, continuity == 2 ? curv : nullptr));
    if (!C)
        return -1;
    // This block reports how well the strip meets the requested data; the result does not depend
    // on it.
    if (continuity == 2)
    {
        auto s = static_cast<const typed_data*>(C->sfcdata);
        double n0[3], k0v[3], n1[3], k1[3];
        sfcdata_eval(s, n0, k0v, C->p0[0], C->p0[1]);
        sfcdata_eval(s, n1, k1, C->p1[0], C->p1[1]);
        print_info("D2zerr=%g,%g, nerr=%g,%g\n", point3_norm(sub(cJ, k0v)), point3_norm(sub(cT, k1)),
                   point3_norm(sub(nJ, n0)), point3_norm(sub(nT, n1)));
    }

    // The two parts' sides.
    cedge *P1 = nullptr, *P2 = nullptr, *O1 = nullptr, *O2 = nullptr;
    cedge_split(ci, J, &P1, &P2, 1e-13);
    own.keep(P1), own.keep(P2);
    if (!P1 || !P2)
        return -1;
    if (mode == 0)
    {
        cedge_split(o, T, &O1, &O2, 1e-13);
        own.keep(O1), own.keep(O2);
        if (!O1 || !O2)
            return -1;
    }
    // Both parts use C and may need it in opposite directions, and reversal works in place, so
    // each use gets a copy of its own.
    auto copy = [&](const cedge* e) { return own.keep(cedge_copy(e)); };
    cedge* next = c[(a + 1) % 4];
    cedge* last = c[(a + 3) % 4];
    cedge* part0[4];
    cedge* part1[4];
    int sides1 = 4;
    if (mode == 0)
    {
        // Sides follow the order of tfi_boundary4. In the first part corner 1 is the end of the
        // cut boundary and corner 0 the junction, so P2 must run backwards; O1 ends at the target,
        // where C arrives as the fourth side.
        cedge* const l0[4] = {reversed(P2), copy(next), O1, copy(C)};
        cedge* const l1[4] = {reversed(P1), copy(C), O2, reversed(copy(last))};
        std::copy(l0, l0 + 4, part0), std::copy(l1, l1 + 4, part1);
    }
    else if (corner == 2)
    {
        cedge* const l0[4] = {reversed(P2), copy(next), copy(o), copy(C)};
        // The triangle starts at the junction: P1 reversed goes to the loop's previous corner, C
        // to the target, and c[(a + 3) % 4] already runs from the target back to that corner.
        cedge* const l1[3] = {reversed(P1), copy(C), copy(last)};
        std::copy(l0, l0 + 4, part0), std::copy(l1, l1 + 3, part1);
        sides1 = 3;
    }
    else
    {
        cedge* const l0[4] = {reversed(P1), copy(C), copy(o), reversed(copy(last))};
        // Here the triangle lies on the other side of the cut, with the end of the split boundary
        // as its corner 1, and C has to return from the target to the junction.
        cedge* const l1[3] = {reversed(P2), copy(next), reversed(copy(C))};
        std::copy(l0, l0 + 4, part0), std::copy(l1, l1 + 3, part1);
        sides1 = 3;
    }
    // One test catches the failures of all the copies and reversals above. part1[3] is not set for
    // a triangle, hence the bound.
    for (int k = 0; k < 4; ++k)
        if (!part0[k] || (k < sides1 && !part1[k]))
            return -1;
    out[0] = tfi_boundary4(part0, 13);
    out[1] = sides1 == 4 ? tfi_boundary4(part1, 13) : tfi_boundary3(part1);
    return 1;
}
