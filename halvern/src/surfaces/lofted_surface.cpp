#include "surfaces/lofted_surface.h"

#include "curves/cedge.h"
#include "curves/cedge_deriv_nth.h"
#include "curves/cedge_eval_by_length.h"
#include "curves/cedge_intersect_plane.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_tangent.h"
#include "numerics/jet2.h"
#include "numerics/loft_transition.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/boundary_point.h"
#include "surfaces/curve_on_surface_derivs.h"
#include "surfaces/offset_surface.h"
#include "surfaces/surface_derivs.h"
#include "surfaces/surface_frame.h"
#include "surfaces/surface_normal.h"
#include "surfaces/surface_point.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The section of one u: everything a point, S_v and S_vv need, each with
// its u-derivatives as jets.  The point is X0 + c1 x(v) + c2 y(v) with
// x = a v and y the profile: `pieces` polynomials of `stride` coefficients
// each (highest power of the global v first).
struct loft_section
{
    jet3 x0, c1, c2;
    jet2 a;
    jet2 coef[12];
    int32_t pieces, stride;
};

struct loft_cache
{
    uint64_t lock;
    double u;
    int64_t held; // 0: empty; else 1 + the u-derivative orders held
    loft_section section;
};
static_assert(sizeof(loft_cache) <= loft_cache_doubles * sizeof(double));

enum class variant
{
    c1,
    c2
};

const char* name_of(variant k)
{
    return k == variant::c2 ? "C2_general_lofted_surface_point" : "C1_general_lofted_surface_point";
}

point3 vec(const double* d)
{
    return {d[0], d[1], d[2]};
}

// Slot of the partial with a u- and b v-derivatives in the 14-vector list.
int slot(int a, int b)
{
    const int o = a + b;
    return o * (o + 1) / 2 - 1 + b;
}

// The partial (a, b) of S along the parameter motion (u_i(u), v_i(u)), from
// the partials up to order a + b + 2 (those not held are zero).
jet3 partial_along(const double* partials, int a, int b, const jet2& pu, const jet2& pv)
{
    auto P = [&](int i, int j) -> point3
    { return i + j > 4 ? point3{0, 0, 0} : vec(partials + 3 * slot(i, j)); };
    const point3 f = P(a, b), fu = P(a + 1, b), fv = P(a, b + 1);
    const point3 fuu = P(a + 2, b), fuv = P(a + 1, b + 1), fvv = P(a, b + 2);
    point3 d = point3_add(point3_scale(pu.d, fu), point3_scale(pv.d, fv));
    point3 dd = point3_add(point3_scale(pu.d * pu.d, fuu), point3_scale(2 * pu.d * pv.d, fuv));
    dd = point3_add(dd, point3_scale(pv.d * pv.d, fvv));
    dd = point3_add(dd, point3_add(point3_scale(pu.dd, fu), point3_scale(pv.dd, fv)));
    return jet3_of(f, d, dd);
}

// -1 for a strip surface placed by a mirrored frame (through nested
// offsets to their base), else +1.
double orientation_sign(const typed_data* s)
{
    uint32_t code = surface_code(s);
    const void* body = s->payload;
    while (code == SFC_OFFSET && body)
    {
        const offset_body* o = static_cast<const offset_body*>(body);
        code = surface_code(&o->base);
        body = o->base.payload;
    }
    return body && surface_frame_mirrored(code, body) ? -1.0 : 1.0;
}

// What the section needs of one strip at its cut.
struct strip_cut
{
    jet3 X, B, K;
};

// The cut of strip i by the plane normal to the path: the hit nearest to P
// (the first of equally near ones), its motion along the strip as the plane
// moves, the surface normal, the in-plane direction and (C2) the curvature
// vector of the surface's plane section, each with its u-derivatives.
bool cut_strip(strip_cut* out, cedge* strip, int i, const jet3& P, const jet3& T, const jet3& n, int order,
               variant kind)
{
    const point3 p = jet3_value(P), nv = jet3_value(n);
    cedge_point_rec* hits = cedge_intersect_plane(strip, 1, 0, 0.1, nv.x, nv.y, nv.z, -point3_dot(nv, p));
    const uint64_t count = hits ? hvec_size(hits) : 0;
    if (count == 0)
    {
        hvec_free(hits);
        if (log_level != 0)
            print_warning_line(name_of(kind), __LINE__, "plane does not intersect ss%d", i);
        return false;
    }
    uint64_t best = 0;
    double best_d = std::numeric_limits<double>::infinity();
    for (uint64_t h = 0; h < count; ++h)
    {
        const double d = point3_distance(vec(hits[h].p), p);
        if (d < best_d)
            best_d = d, best = h;
    }
    const point3 X = vec(hits[best].p);
    const int32_t k = hits[best].seg;
    const double t = hits[best].t;
    hvec_free(hits);

    const cedge* seg = strip + k;
    const typed_data* surface = static_cast<const typed_data*>(seg->sfcdata);
    if (!seg->comp || seg->type == SEG_INTERSECTION || !surface)
        return false;
    cedge_point_rec at{};
    cedge_seg_point(at.p, seg, t);
    at.t = t;
    at.seg = k;
    at.deriv_flag = 1;

    // The segment parameter's motion keeping the cut in the moving plane:
    // (X(t(u)) - P(u)) . T(u) = 0, differentiated once and twice.
    jet2 tj{t, 0, 0};
    point3 Xt{0, 0, 0}, Xtt{0, 0, 0};
    if (order >= 1)
    {
        double d[3], dd[3];
        if (order >= 2)
            cedge_tangent_deriv2(d, dd, strip, at);
        else
            cedge_tangent(d, strip, at);
        Xt = vec(d);
        const point3 t0 = jet3_value(T), t1 = jet3_d(T), t2 = jet3_dd(T);
        const point3 XP = point3_sub(X, p);
        const double den = point3_dot(Xt, t0);
        tj.d = (point3_dot(t0, t0) - point3_dot(XP, t1)) / den;
        if (order >= 2)
        {
            Xtt = vec(dd);
            const point3 moved = point3_sub(point3_scale(tj.d * tj.d, Xtt), t1);
            const point3 lead = point3_sub(point3_scale(tj.d, Xt), t0);
            tj.dd = -(point3_dot(moved, t0) + 2 * point3_dot(lead, t1) + point3_dot(XP, t2)) / den;
        }
    }
    out->X = jet3_of(X, point3_scale(tj.d, Xt), point3_add(point3_scale(tj.d * tj.d, Xtt), point3_scale(tj.dd, Xt)));

    // The surface parameters and their motion through the segment's trace.
    point3 uv;
    double trace[6] = {};
    if (!surface_param_derivs(seg, at, order >= 2 ? 2 : 1, &uv, trace))
        return false;
    const jet2 pu{uv.x, trace[0] * tj.d, trace[3] * tj.d * tj.d + trace[0] * tj.dd};
    const jet2 pv{uv.y, trace[1] * tj.d, trace[4] * tj.d * tj.d + trace[1] * tj.dd};

    // Partials of the strip surface up to the order the jets need.
    const int need = (kind == variant::c2 ? 2 : 1) + order;
    double partials[42] = {};
    if (need > 2)
        sfcdata_derivs_uv(surface, partials, uv.x, uv.y);
    if (std::isinf(sfcdata_point(surface, partials, need > 1 ? partials + 6 : nullptr, uv.x, uv.y).x))
        return false;

    const jet3 Su = partial_along(partials, 1, 0, pu, pv), Sv = partial_along(partials, 0, 1, pu, pv);
    const jet3 N = orientation_sign(surface) * jet_normalize(jet_cross(Su, Sv));
    out->B = jet_normalize(jet_cross(N, T));
    if (kind == variant::c2)
    {
        // The normal curvature along B and the curvature vector of the plane
        // section: K . B = 0, K . T = 0, K . N = kappa.
        const jet2 E = jet_dot(Su, Su), F = jet_dot(Su, Sv), G = jet_dot(Sv, Sv);
        const jet2 r1 = jet_dot(out->B, Su), r2 = jet_dot(out->B, Sv);
        const jet2 det = E * G - F * F;
        const jet2 al = (r1 * G - F * r2) / det, be = (E * r2 - F * r1) / det;
        const jet3 Suu = partial_along(partials, 2, 0, pu, pv), Suv = partial_along(partials, 1, 1, pu, pv);
        const jet3 Svv = partial_along(partials, 0, 2, pu, pv);
        const jet2 kappa = al * al * jet_dot(Suu, N) + 2 * (al * be * jet_dot(Suv, N)) + be * be * jet_dot(Svv, N);
        const jet3 BT = jet_cross(out->B, T);
        out->K = (kappa / jet_dot(N, BT)) * BT;
    }
    return true;
}

// (x, y) turned by the angle whose cosine and sine are c and s.
void rotate(jet2* x, jet2* y, const jet2& c, const jet2& s)
{
    const jet2 rx = *x * c - *y * s, ry = *x * s + *y * c;
    *x = rx, *y = ry;
}

bool build_section(loft_section* out, const lofted_body* body, double u, int order, variant kind)
{
    cedge* path = body->path;
    if (!path || !body->ss[0] || !body->ss[1])
        return false;
    const cedge_point_rec pos = patch_boundary_point(path, 1, u);
    if (!std::isfinite(pos.p[0]))
        return false;
    cedge_point_rec at = pos;
    cedge_seg_point(at.p, path + pos.seg, pos.t);
    at.deriv_flag = 1;
    const double L = cedge_normalised_scale(path, at);
    double t[3], A[3] = {}, W[3] = {};
    cedge_tangent(t, path, at);
    for (double& c : t)
        c *= L;
    if (order >= 1)
        cedge_eval_by_length(A, path, at);
    if (order >= 2 && kind == variant::c2)
    {
        cedge_deriv_nth(W, path, 3, at);
        for (double& c : W)
            c *= L * L * L;
    }
    const jet3 P = jet3_of(vec(pos.p), vec(t), vec(A));
    const jet3 T = jet3_of(vec(t), vec(A), vec(W));
    const jet3 n = jet_normalize(T);

    strip_cut cut[2];
    for (int i = 0; i < 2; ++i)
        if (!cut_strip(&cut[i], body->ss[i], i, P, T, n, order, kind))
            return false;
    const jet3 D = cut[1].X - cut[0].X;
    if (jet_dot(D, cut[0].B).v < 0)
    {
        if (log_level != 0)
            print_warning("%s(): Ppath has wrong orientation\n", name_of(kind));
        return false;
    }

    // The section frame: origin X0, e1 = B0, e2 = n x B0; in-plane data.
    const jet3 e1 = cut[0].B, e2 = jet_cross(n, cut[0].B);
    jet2 px = jet_dot(D, e1), py = jet_dot(D, e2);
    jet2 bx[2], by[2], kx[2], ky[2];
    for (int i = 0; i < 2; ++i)
    {
        bx[i] = jet_dot(cut[i].B, e1), by[i] = jet_dot(cut[i].B, e2);
        if (kind == variant::c2)
            kx[i] = jet_dot(cut[i].K, e1), ky[i] = jet_dot(cut[i].K, e2);
    }
    // Turned so that the two end directions lie symmetric about the x axis.
    const jet2 theta = -0.5 * jet_atan2(by[1], bx[1]);
    const jet2 c = jet_cos(theta), s = jet_sin(theta);
    rotate(&px, &py, c, s);
    jet2 m[2], q[2];
    for (int i = 0; i < 2; ++i)
    {
        rotate(&bx[i], &by[i], c, s);
        m[i] = by[i] / bx[i];
        if (kind == variant::c2)
        {
            rotate(&kx[i], &ky[i], c, s);
            q[i] = (ky[i] - m[i] * kx[i]) / (bx[i] * bx[i]);
        }
    }
    // End directions opposite each other in the plane leave no slope.
    if (!std::isfinite(m[0].v) || !std::isfinite(m[1].v))
        return false;
    const jet2 a = px, h = py;
    const jet2 d0 = a * m[0], d1 = a * m[1];

    out->x0 = cut[0].X;
    out->c1 = c * e1 - s * e2;
    out->c2 = s * e1 + c * e2;
    out->a = a;
    if (kind == variant::c1)
    {
        out->pieces = 1, out->stride = 4;
        const jet2 coef[4] = {-2 * h + d0 + d1, 3 * h - 2 * d0 - d1, d0, jet_const(0)};
        std::copy(coef, coef + 4, out->coef);
        return true;
    }
    const jet2 e0 = a * a * q[0], e1v = a * a * q[1];
    if (body->section_mode == 5)
    {
        const jet2 Dq = h - d0 - 0.5 * e0, Eq = d1 - d0 - e0, Fq = e1v - e0;
        out->pieces = 1, out->stride = 6;
        const jet2 coef[6] = {6 * Dq - 3 * Eq + 0.5 * Fq, -15 * Dq + 7 * Eq - Fq, 10 * Dq - 4 * Eq + 0.5 * Fq,
                              0.5 * e0, d0, jet_const(0)};
        std::copy(coef, coef + 6, out->coef);
        return true;
    }
    // The three cubics are linear in the end data: each derivative order
    // of the coefficients from the same order of the data.
    double k[3][12];
    if (!c2_cubic_spline3_coeffs(0, d0.v, e0.v, h.v, d1.v, e1v.v, k[0]) ||
        !c2_cubic_spline3_coeffs(0, d0.d, e0.d, h.d, d1.d, e1v.d, k[1]) ||
        !c2_cubic_spline3_coeffs(0, d0.dd, e0.dd, h.dd, d1.dd, e1v.dd, k[2]))
        return false;
    out->pieces = 3, out->stride = 4;
    for (int i = 0; i < 12; ++i)
        out->coef[i] = {k[0][i], k[1][i], k[2][i]};
    return true;
}

// The section at v: point, S_u, S_uu (value, d, dd of S) and S_v, S_uv
// (of S_v) and S_vv.
void eval_section(const loft_section& sec, double v, jet3* S, jet3* Sv, point3* Svv)
{
    int piece = 0;
    if (sec.pieces == 3)
    {
        const double f = std::floor(3 * v);
        piece = f < 0 ? 0 : f > 2 ? 2 : int(f);
    }
    const jet2* c = sec.coef + piece * sec.stride;
    const int deg = sec.stride - 1;
    jet2 y = c[0], yv = jet_const(0), yvv = jet_const(0);
    for (int i = 1; i <= deg; ++i)
    {
        yvv = v * yvv + 2 * yv;
        yv = v * yv + y;
        y = v * y + c[i];
    }
    const jet2 x = v * sec.a;
    *S = sec.x0 + x * sec.c1 + y * sec.c2;
    *Sv = sec.a * sec.c1 + yv * sec.c2;
    *Svv = jet3_value(yvv * sec.c2);
}

// The cache's lock, taken by a bounded spin: a block copied while it was
// held (or a thread that keeps it long) makes callers build their own
// section instead of waiting.
bool try_lock(loft_cache* c)
{
    std::atomic_ref<uint64_t> lock(c->lock);
    for (int spin = 0; spin < 4096; ++spin)
    {
        uint64_t expected = 0;
        if (lock.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void unlock(loft_cache* c)
{
    std::atomic_ref<uint64_t>(c->lock).store(0, std::memory_order_release);
}

void set_infinite(double out[3])
{
    out[0] = out[1] = out[2] = std::numeric_limits<double>::infinity();
}

void put(double* d, point3 p)
{
    d[0] = p.x, d[1] = p.y, d[2] = p.z;
}

void lofted_point(double out[3], const lofted_body* body, double* d1, double* d2, int flag, double u, double v,
                  variant kind)
{
    const int order = d1 ? (d2 && kind == variant::c2 ? 2 : 1) : 0;
    auto* cache = reinterpret_cast<loft_cache*>(body->cache);
    loft_section sec;
    if (std::isinf(v))
    {
        if (!cache || !build_section(&sec, body, u, order, kind))
        {
            set_infinite(out);
            return;
        }
        if (try_lock(cache))
        {
            cache->u = u;
            cache->held = order + 1;
            cache->section = sec;
            unlock(cache);
        }
        out[0] = out[1] = out[2] = 0;
        return;
    }
    bool cached = false;
    if (cache && try_lock(cache))
    {
        if (cache->held > order && cache->u == u)
        {
            sec = cache->section;
            cached = true;
        }
        unlock(cache);
    }
    if (!cached && !build_section(&sec, body, u, order, kind))
    {
        set_infinite(out);
        return;
    }
    jet3 S, Sv;
    point3 Svv;
    eval_section(sec, v, &S, &Sv, &Svv);
    if (d1)
    {
        put(d1, jet3_d(S));
        put(d1 + 3, jet3_value(Sv));
        if (d2 && kind == variant::c2)
        {
            put(d2, jet3_dd(S));
            put(d2 + 3, jet3_d(Sv));
            put(d2 + 6, Svv);
        }
    }
    frame_place(body->frame, flag, jet3_value(S), out, d1, kind == variant::c2 ? d2 : nullptr);
}
} // namespace

void C2_general_lofted_surface_point(double out[3], const lofted_body* body, double* d1, double* d2, int flag,
                                     double u, double v)
{
    lofted_point(out, body, d1, d2, flag, u, v, variant::c2);
}

void C1_general_lofted_surface_point(double out[3], const lofted_body* body, double* d1, int flag, double u,
                                     double v)
{
    lofted_point(out, body, d1, nullptr, flag, u, v, variant::c1);
}

void lofted_cache_clear(lofted_body* body)
{
    if (body->cache)
        std::memset(body->cache, 0, sizeof(loft_cache));
}
