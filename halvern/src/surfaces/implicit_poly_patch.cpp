/*
 * Evaluates a patch that blends from an implicit surface F = 0 at v = 0 to a neighbouring surface
 * at v = 1. The spine's normal plane at u cuts both rails, and v picks a point L on the chord
 * between the cuts. The line through L along the strip normal of the first rail meets F = 0 at A
 * and a neighbour at S, and the result is (1 - v) A + v S. Derivatives repeat the same chain by
 * implicit differentiation, so each stage hands its rates in u to the next.
 */
#include "surfaces/implicit_poly_patch.h"

#include "curves/cedge.h"
#include "curves/cedge_deriv_nth.h"
#include "curves/cedge_eval_by_length.h"
#include "curves/cedge_intersect_plane.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "curves/point_in_curve.h"
#include "curves/tri_mesh_bbox.h"
#include "curves/typed_data.h"
#include "numerics/linalg.h"
#include "numerics/poly3d.h"
#include "numerics/poly_roots.h"
#include "numerics/vec3.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"
#include "surfaces/boundary_point.h"
#include "surfaces/line_intersect.h"
#include "surfaces/patch_grid.h"
#include "surfaces/single_face_loop.h"
#include "surfaces/strip_normal.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_point.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

vec3 operator+(vec3 a, vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
vec3 operator*(double s, vec3 a)
{
    return {s * a.x, s * a.y, s * a.z};
}
vec3 of(point3 p)
{
    return {p.x, p.y, p.z};
}
void put(double* out, vec3 a)
{
    out[0] = a.x, out[1] = a.y, out[2] = a.z;
}

// The partials of F up to the third order at a point.
struct poly_jet
{
    double*** f;
    vec3 X;
    // Nothing is cached: each call evaluates the polynomial again, so hess costs 6 evaluations and
    // third 27.
    double d(int i, int j, int k) const { return poly_patch_grid_eval(f, i, j, k, X.x, X.y, X.z); }
    vec3 grad() const { return {d(1, 0, 0), d(0, 1, 0), d(0, 0, 1)}; }
    // H a
    vec3 hess(vec3 a) const
    {
        const double xx = d(2, 0, 0), yy = d(0, 2, 0), zz = d(0, 0, 2);
        const double xy = d(1, 1, 0), xz = d(1, 0, 1), yz = d(0, 1, 1);
        return {xx * a.x + xy * a.y + xz * a.z, xy * a.x + yy * a.y + yz * a.z,
                xz * a.x + yz * a.y + zz * a.z};
    }
    // The third partials contracted twice with a.
    vec3 third(vec3 a) const
    {
        const double c[3] = {a.x, a.y, a.z};
        double out[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                {
                    // o counts how often each axis occurs among i, j, k: the triple (0, 0, 2)
                    // gives {2, 0, 1}, that is F_xxz.
                    int o[3] = {0, 0, 0};
                    ++o[i], ++o[j], ++o[k];
                    out[i] += d(o[0], o[1], o[2]) * c[j] * c[k];
                }
        return {out[0], out[1], out[2]};
    }
};

// The spine at relative arc length u: its point and the first three
// derivatives with respect to u (the last two only when asked).
struct spine_state
{
    // n is the spine's derivative in u and not a unit vector; its length matters in the rate
    // formulas of rail_at.
    vec3 P0, n, n1, n2;
};

bool spine_at(cedge* spine, double u, int order, spine_state& s)
{
    point3 p;
    cedge_point_rec at{};
    if (!boundary_position(spine, 0, u, &p, &at) || !std::isfinite(p.x))
        return false;
    double T[3];
    cedge_tangent(T, spine, at);
    const double L = cedge_normalised_scale(spine, at);
    s.P0 = of(p);
    s.n = L * vec3_of(T);
    if (order >= 1)
    {
        double n1[3];
        cedge_eval_by_length(n1, spine, at);
        s.n1 = vec3_of(n1);
    }
    if (order >= 2)
    {
        double k3[3];
        cedge_deriv_nth(k3, spine, 3, at);
        // The third derivative is turned from arc length to u by the cube of L, as the tangent was
        // by L itself.
        s.n2 = (L * L * L) * vec3_of(k3);
    }
    // Derivatives that were not asked for are tested too, so the caller must pass a
    // value-initialised state; otherwise leftover values could make this fail.
    return std::isfinite(s.n.x) && std::isfinite(s.n1.x) && std::isfinite(s.n2.x);
}

// Where the spine's normal plane cuts a rail, and how that point moves with u.
struct rail_state
{
    vec3 Q, Qu, Quu;
    cedge_point_rec at;  // the world point, as strip normals read it
    cedge_point_rec pos; // the segment's own point, for the rail's derivatives
};

bool rail_at(cedge* rail, const spine_state& s, int order, rail_state& r)
{
    const vec3 T = unit(s.n);
    // The plane passes through P0 with the unit tangent as its normal. A rail may cross it several
    // times, and the crossing nearest the spine point is taken.
    cedge_point_rec* hits = cedge_intersect_plane(rail, 1, 0, 0.1, T.x, T.y, T.z, -dot(T, s.P0));
    const uint64_t count = hvec_size(hits);
    double best = inf;
    for (uint64_t i = 0; i < count; ++i)
    {
        const double d = norm(vec3_of(hits[i].p) - s.P0);
        if (d < best)
            best = d, r.pos = hits[i];
    }
    hvec_free(hits);
    // Also false for a list of hits whose distances are all NaN, since no comparison with best
    // succeeds then.
    if (!(best < inf))
        return false;
    // Q and at must be copied before cedge_seg_point overwrites pos.p with the segment's own
    // point.
    r.Q = vec3_of(r.pos.p);
    r.at = r.pos;
    cedge_seg_point(r.pos.p, &rail[r.pos.seg], r.pos.t);
    r.pos.deriv_flag = 0;
    r.Qu = r.Quu = {0, 0, 0};
    if (order < 1)
        return true;
    double t[3], k[3] = {0, 0, 0};
    cedge_tangent(t, rail, r.pos);
    if (order >= 2)
        cedge_deriv_nth(k, rail, 2, r.pos);
    const vec3 tv = vec3_of(t), kv = vec3_of(k), w = r.Q - s.P0;
    const double nt = dot(s.n, tv);
    // Comes from differentiating n . (Q - P0) = 0 in u with Q_u = su * t. For a straight spine
    // with n = (2, 0, 0), n1 = 0 and a parallel rail with t = (1, 0, 0), su = 4 / 2 = 2 and the
    // cut moves as fast as the spine point.
    const double su = (dot(s.n, s.n) - dot(s.n1, w)) / nt;
    r.Qu = su * tv;
    // The same plane equation differentiated twice, with Q_uu = su^2 k + suu t, solved for suu.
    const double suu =
        -(dot(s.n2, w) + 2 * dot(s.n1, r.Qu - s.n) + dot(s.n, kv) * su * su - dot(s.n, s.n1)) / nt;
    r.Quu = (su * su) * kv + suu * tv;
    // A rail tangent lying in the plane makes nt zero and the rates non-finite. Testing x is
    // enough, because infinity times a zero component is NaN.
    return std::isfinite(r.Qu.x) && std::isfinite(r.Quu.x);
}

// The level-0 samples of a neighbour's search, or false when it has none.
struct level0
{
    const bbox_tree* tree;
    const double* points;
    const double* params;
};

bool first_level(const mesh_search* ms, level0& l)
{
    if (!ms || ms->levels < 1 || !ms->points)
        return false;
    // The points pointer is loaded with acquire order before the tree and the parameters are read,
    // so that data written ahead of a release store of this pointer is visible here. Keep this
    // order.
    l.points = std::atomic_ref<double*>(ms->points[0]).load(std::memory_order_acquire);
    if (!l.points)
        return false;
    l.tree = ms->trees[0];
    l.params = ms->params[0];
    return l.tree && l.params;
}

struct neighbour_hit
{
    int64_t mesh = -1;
    point2 uv{inf, inf};
};

struct shvec_deleter
{
    void operator()(void* p) const { shvec_free(p); }
};

// The neighbour whose surface the line L + s N meets: the nearest whose
// meeting point lies inside its face loop, else the nearest whose meeting
// point lies within 1 % of its loop's box from the loop.
neighbour_hit choose_neighbour(const implicit_poly_patch_body* body, vec3 L, vec3 N)
{
    neighbour_hit out;
    tri_mesh* const* meshes = body->meshes;
    const auto count = int64_t(hvec_size(meshes));
    if (count < 1 || !body->searches)
        return out;
    auto starts = static_cast<point2*>(lib_malloc(size_t(count) * sizeof(point2)));
    std::unique_ptr<point2, void (*)(void*)> starts_owner(starts, lib_free);
    if (!starts)
        return out;
    double nearest = inf;
    for (int64_t i = 0; i < count; ++i)
    {
        // An infinite start marks a neighbour without usable samples; project skips it in both
        // passes.
        starts[i] = {inf, inf};
        level0 l;
        if (!meshes[i] || !meshes[i]->sfcdata || !first_level(body->searches[i], l))
            continue;
        std::unique_ptr<int32_t, shvec_deleter> k(bbox_tree_k_nearest(1, l.tree, L.x, L.y, L.z));
        if (!k || shvec_size(k.get()) < 1)
            continue;
        // The sample nearest to L supplies the starting parameters for the line intersection, and
        // its distance feeds the threshold below.
        const int32_t j = k.get()[0];
        starts[i] = {l.params[2 * j], l.params[2 * j + 1]};
        nearest = std::fmin(nearest, norm(vec3_of(l.points + 3 * j) - L));
    }
    // Bounds the first pass: with the nearest sample 0.5 away, a meeting point at distance 1 or
    // more is ignored. This keeps out places where the line meets a neighbour far from L.
    const double threshold = 2 * nearest;
    const double q[3] = {L.x, L.y, L.z}, d[3] = {N.x, N.y, N.z};
    auto project = [&](int64_t i, point2& uv, double& dist)
    {
        if (!std::isfinite(starts[i].x))
            return false;
        auto sfc = reinterpret_cast<const typed_data*>(meshes[i]->sfcdata);
        uv = sfcdata_intersect_line(sfc, starts[i].x, starts[i].y, q, d);
        if (!std::isfinite(uv.x) || !std::isfinite(uv.y))
            return false;
        dist = norm(L - of(sfcdata_point(sfc, nullptr, nullptr, uv.x, uv.y)));
        return std::isfinite(dist);
    };
    double best = inf;
    for (int64_t i = 0; i < count; ++i)
    {
        point2 uv;
        double dist;
        // The distance tests come before the loop is built, so a loop is made just for a candidate
        // that could still win.
        if (!project(i, uv, dist) || !(dist < best) || !(dist < threshold))
            continue;
        cedge* loop = single_face_param_loop(meshes[i]);
        if (loop && point_in_closed_planar_curve(loop, uv.x, uv.y) == 1)
            best = dist, out = {i, uv};
        cedge_free(loop);
    }
    if (out.mesh >= 0)
        return out;
    // Reached with nothing accepted, so best is still infinite. The distance threshold does not
    // apply in this pass; closeness to the loop decides instead.
    for (int64_t i = 0; i < count; ++i)
    {
        point2 uv;
        double dist;
        if (!project(i, uv, dist) || !(dist < best))
            continue;
        cedge* loop = single_face_param_loop(meshes[i]);
        if (!loop)
            continue;
        double box[6];
        cedges_bbox(box, &loop, 1);
        cedge_point_rec B{};
        distance_of_point_from_closed_planar_curve(loop, &B, uv.x, uv.y);
        cedge_free(loop);
        // The gap to the nearest loop point is measured per axis against the box. In a box 10 wide
        // a gap of 0.05 gives 0.005 and passes, while 0.2 gives 0.02 and fails.
        if (std::fabs(B.p[0] - uv.x) / (box[1] - box[0]) < 0.01 &&
            std::fabs(B.p[1] - uv.y) / (box[3] - box[2]) < 0.01)
            best = dist, out = {i, uv};
    }
    return out;
}

// The parameter s of F(L + s N) = 0 nearest 0; +inf without a real root.
double implicit_root(double*** f, vec3 L, vec3 N)
{
    const double o[3] = {L.x, L.y, L.z}, d[3] = {N.x, N.y, N.z};
    std::unique_ptr<double, shvec_deleter> g(poly3d_restrict_to_line(f, o, d));
    if (!g)
        return inf;
    int count = 0, lost = 0;
    // The restriction of F to the line is a polynomial in s whose array length is one more than
    // its degree.
    std::unique_ptr<double, void (*)(void*)> roots(
        solve_poly(g.get(), int(shvec_size(g.get())) - 1, &count, 1, &lost), lib_free);
    // Starting at infinity covers a missing or empty root list. The sign is kept: roots -3, 0.5
    // and 2 give 0.5, and of two equally near roots the first one stays.
    double s = inf;
    for (int i = 0; roots && i < count; ++i)
        if (std::fabs(roots.get()[i]) < std::fabs(s))
            s = roots.get()[i];
    return s;
}

// Second-order index of the pair (a, b): uu 0, uv 1, vv 2.
constexpr int pair_index(int a, int b)
{
    return a + b;
}
} // namespace

void cedges_bbox(double box[6], const cedge* const* cedges, int32_t n)
{
    // With no curve to add, the box stays inverted, low ends at +inf and high ends at -inf. The
    // output alternates low and high for each axis.
    double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (int32_t i = 0; cedges && i < n; ++i)
        if (cedges[i])
            cedge_widen_box(lo, hi, cedges[i], nullptr);
    for (int k = 0; k < 3; ++k)
        box[2 * k] = lo[k], box[2 * k + 1] = hi[k];
}

void implicit_poly_patch_point(double point[3], const implicit_poly_patch_body* body, double* d1, double* d2,
                               int apply_frame, double u, double v)
{
    // Set first so that each early return below reports failure through the point, with d1 and d2
    // still untouched.
    point[0] = point[1] = point[2] = inf;
    if (!body || !body->poly || !body->spine || !body->rail1 || !body->rail2)
        return;
    // d2 without d1 counts as order 0, so second derivatives need both arrays.
    const int order = d1 ? (d2 ? 2 : 1) : 0;

    spine_state sp{};
    rail_state r1{}, r2{};
    if (!spine_at(body->spine, u, order, sp) || !rail_at(body->rail1, sp, order, r1) ||
        !rail_at(body->rail2, sp, order, r2))
        return;
    double normal[3];
    surface_strip_normal(normal, body->rail1, r1.at);
    const vec3 N = vec3_of(normal);
    if (!(norm(N) > 0))
        return;

    // N is taken at the first rail and does not change with v, which is why its v-derivatives
    // below are zero.
    const vec3 L = r1.Q + v * (r2.Q - r1.Q);
    const double s = implicit_root(body->poly, L, N);
    if (!std::isfinite(s))
        return;
    const vec3 A = L + s * N;
    const neighbour_hit hit = choose_neighbour(body, L, N);
    if (hit.mesh < 0)
        return;
    auto sfc = reinterpret_cast<const typed_data*>(body->meshes[hit.mesh]->sfcdata);
    double sd1[6], sd2[9];
    const vec3 S =
        of(sfcdata_point(sfc, order ? sd1 : nullptr, order == 2 ? sd2 : nullptr, hit.uv.x, hit.uv.y));
    if (!std::isfinite(S.x))
        return;
    const vec3 P = (1 - v) * A + v * S;

    if (order)
    {
        // The chord point and the line direction as functions of (u, v).
        const vec3 La[2] = {r1.Qu + v * (r2.Qu - r1.Qu), r2.Q - r1.Q};
        // First-order arrays hold u then v, second-order arrays uu, uv, vv. The chord is linear in
        // v, so its last entry is zero.
        const vec3 Lab[3] = {r1.Quu + v * (r2.Quu - r1.Quu), r2.Qu - r1.Qu, {0, 0, 0}};
        // N is F's unit normal at Q1, turned as the strip normal is.
        const poly_jet FQ{body->poly, r1.Q};
        const vec3 g = FQ.grad(), gu = FQ.hess(r1.Qu);
        const vec3 guu = FQ.hess(r1.Quu) + FQ.third(r1.Qu);
        // The sign is fixed once against the strip normal and then treated as constant in the
        // derivatives.
        const double rg = norm(g), sign = dot(g, N) < 0 ? -1 : 1;
        const vec3 G = (1 / rg) * g;
        // ru and ruu are the first and second derivatives of |g|; they remove the change in length
        // from gu and guu, leaving the change of the unit normal.
        const double ru = dot(g, gu) / rg;
        const vec3 Gu = (1 / rg) * (gu - ru * G);
        const double ruu = (dot(gu, gu) + dot(g, guu) - ru * ru) / rg;
        const vec3 Guu = (1 / rg) * (guu - ruu * G - (2 * ru) * Gu);
        const vec3 Na[2] = {sign * Gu, {0, 0, 0}};
        const vec3 Nab[3] = {sign * Guu, {0, 0, 0}, {0, 0, 0}};

        // A = L + s N on F = 0: the rates of s by implicit differentiation.
        const poly_jet FA{body->poly, A};
        const vec3 gA = FA.grad();
        const double den = dot(gA, N);
        double sa[2];
        vec3 Aa[2];
        for (int a = 0; a < 2; ++a)
        {
            const vec3 partial = La[a] + s * Na[a];
            // F(A) stays 0, so the gradient at A is perpendicular to A's motion; solving for the
            // part along N gives the rate of s. A line tangent to F makes den zero and the rates
            // non-finite.
            sa[a] = -dot(gA, partial) / den;
            Aa[a] = partial + sa[a] * N;
        }

        // S = L + t N on the neighbour: (u', v', t) from the matrix whose
        // columns are the neighbour's partials and -N.
        const vec3 Su = vec3_of(sd1), Sv = vec3_of(sd1 + 3);
        // Dividing by N . N gives the line parameter of S without relying on N having unit length.
        const double t = dot(S - L, N) / dot(N, N);
        double m[9] = {Su.x, Sv.x, -N.x, Su.y, Sv.y, -N.y, Su.z, Sv.z, -N.z};
        const bool solvable = matrix_inverse(m, 3) == 0;
        auto solve = [&](vec3 b)
        {
            // A singular matrix means the line lies in the neighbour's tangent plane. The
            // derivatives then come out non-finite while the point itself stays valid.
            if (!solvable)
                return vec3{inf, inf, inf};
            return vec3{m[0] * b.x + m[1] * b.y + m[2] * b.z, m[3] * b.x + m[4] * b.y + m[5] * b.z,
                        m[6] * b.x + m[7] * b.y + m[8] * b.z};
        };
        vec3 wa[2], Sa[2];
        for (int a = 0; a < 2; ++a)
        {
            wa[a] = solve(La[a] + t * Na[a]);
            Sa[a] = wa[a].x * Su + wa[a].y * Sv;
        }
        // The last term, S - A, comes from differentiating the weights 1 - v and v, so only the
        // v-derivative has it.
        const vec3 Pa[2] = {(1 - v) * Aa[0] + v * Sa[0], (1 - v) * Aa[1] + v * Sa[1] + (S - A)};
        put(d1, Pa[0]);
        put(d1 + 3, Pa[1]);

        if (order == 2)
        {
            const vec3 Suu = vec3_of(sd2), Suv = vec3_of(sd2 + 3), Svv = vec3_of(sd2 + 6);
            const int pairs[3][2] = {{0, 0}, {0, 1}, {1, 1}};
            vec3 Aab[3], Sab[3];
            for (const auto& ab : pairs)
            {
                const int a = ab[0], b = ab[1], i = pair_index(a, b);
                const vec3 partial = Lab[i] + sa[b] * Na[a] + sa[a] * Na[b] + s * Nab[i];
                // F(A) = 0 differentiated twice: the Hessian term accounts for the bending of F,
                // and the remainder is solved for the second derivative of s along N.
                const double sab = -(dot(Aa[a], FA.hess(Aa[b])) + dot(gA, partial)) / den;
                Aab[i] = partial + sab * N;
                const vec3 curv = (wa[a].x * wa[b].x) * Suu + (wa[a].x * wa[b].y + wa[b].x * wa[a].y) * Suv +
                                  (wa[a].y * wa[b].y) * Svv;
                // The matrix is the same as for the first derivatives. Known terms move to the
                // right side: the rates of t, held in the z components, times those of N, less the
                // neighbour's curvature along the path.
                const vec3 wab = solve(Lab[i] + t * Nab[i] + wa[b].z * Na[a] + wa[a].z * Na[b] - curv);
                Sab[i] = wab.x * Su + wab.y * Sv + curv;
            }
            put(d2, (1 - v) * Aab[0] + v * Sab[0]);
            // The weights are differentiated once here and add S_u - A_u; in the vv line both
            // product-rule terms are equal, hence the factor 2.
            put(d2 + 3, (1 - v) * Aab[1] + v * Sab[1] + (Sa[0] - Aa[0]));
            put(d2 + 6, (1 - v) * Aab[2] + v * Sab[2] + 2 * (Sa[1] - Aa[1]));
        }
    }
    // All of the above is in local coordinates, so the frame comes last and acts on the point and
    // its derivatives together.
    frame_place(body->frame, apply_frame, {P.x, P.y, P.z}, point, d1, d2);
}
