#include "curves/seg_plane_graph.h"

#include "curves/cedge.h"
#include "curves/cedge_seg_point.h"
#include "curves/conic.h"
#include "curves/graph_segments.h"
#include "curves/small_solvers.h"
#include "numerics/poly.h"
#include "numerics/poly_roots.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

// An affine form c0 + c1 s + c2 w of the plane's coordinates (s, w).
struct form
{
    double c0, c1, c2;
};

// The six coefficients (s^2, s w, w^2, s, w, 1) of the product of two forms.
void product(double out[6], form f, form g, double k)
{
    out[0] += k * f.c1 * g.c1;
    out[1] += k * (f.c1 * g.c2 + f.c2 * g.c1);
    out[2] += k * f.c2 * g.c2;
    out[3] += k * (f.c0 * g.c1 + f.c1 * g.c0);
    out[4] += k * (f.c0 * g.c2 + f.c2 * g.c0);
    out[5] += k * f.c0 * g.c0;
}

// The quadric q0 x^2 + q1 x y + q2 x z + q3 y^2 + q4 y z + q5 z^2 + q6 x +
// q7 y + q8 z + q9 = 0 on the plane's points, as a conic in (s, w) in the
// library's convention (... = 1).
void on_plane(double out[6], const double q[10], const form X[3])
{
    std::fill(out, out + 6, 0.0);
    const form one{1, 0, 0};
    product(out, X[0], X[0], q[0]);
    product(out, X[0], X[1], q[1]);
    product(out, X[0], X[2], q[2]);
    product(out, X[1], X[1], q[3]);
    product(out, X[1], X[2], q[4]);
    product(out, X[2], X[2], q[5]);
    product(out, X[0], one, q[6]);
    product(out, X[1], one, q[7]);
    product(out, X[2], one, q[8]);
    out[5] += q[9] + 1;
}

// The plane's points O + s u + w v, with u and v unit vectors in it.
void plane_frame(const double n[4], form X[3])
{
    // u across the axis least aligned with the normal, v = n x u.
    const int k = std::fabs(n[0]) <= std::fabs(n[1]) && std::fabs(n[0]) <= std::fabs(n[2]) ? 0
                  : std::fabs(n[1]) <= std::fabs(n[2])                                      ? 1
                                                                                            : 2;
    double e[3] = {0, 0, 0};
    e[k] = 1;
    double u[3] = {n[1] * e[2] - n[2] * e[1], n[2] * e[0] - n[0] * e[2], n[0] * e[1] - n[1] * e[0]};
    const double len = std::hypot(u[0], u[1], u[2]);
    for (double& c : u)
        c /= len;
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
    for (int i = 0; i < 3; ++i)
        X[i] = {-n[3] * n[i], u[i], v[i]};
}

// Appends the parameters of the common points of the two plane conics that
// lie on the segment (x within its ends, y and z those of its own point).
bool segment_points(const cedge* seg, const double g[6], const double h[6], const form X[3], lib_array<double>& R)
{
    double(*pts)[2] = conic_pair_intersect(g, h);
    const size_t count = pts ? hvec_size(pts) : 0;
    const double x0 = seg->p0[0], x1 = seg->p1[0];
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i)
    {
        const double s = pts[i][0], w = pts[i][1];
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = X[k].c0 + s * X[k].c1 + w * X[k].c2;
        if (!(p[0] >= std::min(x0, x1) && p[0] <= std::max(x0, x1)))
            continue;
        const double t = (p[0] - x0) / (x1 - x0);
        double own[3];
        cedge_seg_point(own, seg, t);
        const double tol = std::max({1.0, std::fabs(p[1]), std::fabs(p[2])}) * 1e-9;
        if (std::fabs(p[1] - own[1]) < tol && std::fabs(p[2] - own[2]) < tol)
            ok = R.push_back(t);
    }
    hvec_free(pts);
    return ok;
}

// Polynomials lowest power first, of at most 2 * 50 + 1 coefficients.
constexpr int max_terms = 101;
struct poly
{
    double c[max_terms] = {};
    int deg = 0;
};

poly times(const poly& a, const poly& b)
{
    poly r;
    r.deg = a.deg + b.deg;
    for (int i = 0; i <= a.deg; ++i)
        for (int j = 0; j <= b.deg; ++j)
            r.c[i + j] += a.c[i] * b.c[j];
    return r;
}

void add(poly& to, const poly& p, double k)
{
    to.deg = std::max(to.deg, p.deg);
    for (int i = 0; i <= p.deg; ++i)
        to.c[i] += k * p.c[i];
}

// Roots of p (lowest power first) with the tolerant processing of the
// quadric path: sorted, one per cluster within 1e-13, in [0, 1] up to 1e-13.
bool pquad_roots(const cedge* seg, const poly& p, const double local[4], lib_array<double>& R)
{
    int deg = p.deg;
    while (deg > 0 && p.c[deg] == 0)
        --deg;
    if (deg < 1)
        return true;
    double high[max_terms];
    for (int i = 0; i <= deg; ++i)
        high[i] = p.c[deg - i];
    int count = 0;
    double* roots = solve_poly(high, deg, &count, 1, nullptr);
    if (!roots)
        return count >= 0;
    sort_doubles_tol(roots, count);
    const auto* q = static_cast<const double*>(seg->data);
    const double x0 = seg->p0[0], dx = seg->p1[0] - x0;
    bool ok = true;
    double last_kept = inf;
    for (int i = 0; i < count && ok; ++i)
    {
        const double r = roots[i];
        if (i > 0 && std::fabs(r - last_kept) < 1e-13)
            continue;
        last_kept = r;
        if (!(std::fabs(r) < 1e-13 || std::fabs(r - 1) < 1e-13 || (0 < r && r < 1)))
            continue;
        double pt[3], refined[3];
        pquad_point(pt, seg, x0 + r * dx);
        pquad_refine_plane_point(refined, q, q + 10, seg->n - 1, pt, dx, x0, local[0], local[1], local[2], local[3]);
        ok = R.push_back((refined[0] - x0) / dx);
    }
    lib_free(roots);
    return ok;
}

bool pquad_plane_roots(const cedge* seg, const double l[4], lib_array<double>& R)
{
    const auto* q = static_cast<const double*>(seg->data);
    const int n = seg->n;
    if (n < 2 || n > 26)
        return true;
    const double x0 = seg->p0[0], dx = seg->p1[0] - x0;
    poly X, Y;
    X.deg = 1, X.c[0] = x0, X.c[1] = dx;
    Y.deg = n - 1;
    for (int i = 0; i < n; ++i)
        Y.c[i] = q[10 + n - 1 - i];
    const size_t before = R.size();
    const double cl = l[2];
    if (std::fabs(cl) >= 1e-6)
    {
        // cl z = -(al x + bl y + dl) on the plane; cl^2 q(x, Y, z) in t.
        poly Z;
        add(Z, X, -l[0]);
        add(Z, Y, -l[1]);
        Z.c[0] -= l[3];
        poly F;
        add(F, times(X, X), q[0] * cl * cl);
        add(F, times(X, Y), q[1] * cl * cl);
        add(F, times(X, Z), q[2] * cl);
        add(F, times(Y, Y), q[3] * cl * cl);
        add(F, times(Y, Z), q[4] * cl);
        add(F, times(Z, Z), q[5]);
        add(F, X, q[6] * cl * cl);
        add(F, Y, q[7] * cl * cl);
        add(F, Z, q[8] * cl);
        F.c[0] += q[9] * cl * cl;
        if (!pquad_roots(seg, F, l, R))
            return false;
    }
    if (R.size() > before)
        return true;
    // The plane without its z term, the points then brought onto it.
    poly G;
    add(G, Y, l[1]);
    add(G, X, l[0]);
    G.c[0] += l[3];
    return pquad_roots(seg, G, l, R);
}
} // namespace

void sort_doubles_tol(double* values, int count)
{
    if (!values || count <= 1)
        return;
    // An exact order is one of the orders the tolerance allows, and a strict
    // one, as sorting needs.
    std::sort(values, values + count);
}

void pquad_refine_plane_point(double out[3], const double* q, const double* Y, int m, const double p[3], double dx,
                              double x0, double a, double b, double c, double d)
{
    auto residual = [&](const double x[3], double r[3])
    {
        const double u = (x[0] - x0) / dx;
        double y = 0;
        if (Y && m >= 0)
            y = std::isinf(u) ? (Y[0] > 0 ? 1 : -1) : poly_eval(Y, m, u);
        r[0] = a * x[0] + b * x[1] + c * x[2] + d;
        r[1] = q ? q[0] * x[0] * x[0] + q[1] * x[0] * x[1] + q[2] * x[0] * x[2] + q[3] * x[1] * x[1] +
                       q[4] * x[1] * x[2] + q[5] * x[2] * x[2] + q[6] * x[0] + q[7] * x[1] + q[8] * x[2] + q[9]
                 : 0;
        r[2] = x[1] - y;
        return std::hypot(r[0], r[1], r[2]);
    };
    double x[3] = {p[0], p[1], p[2]}, r[3];
    const double start = residual(x, r);
    double now = start;
    for (int k = 0; k < 20 && !(now < 4.440892098500626e-16); ++k)
    {
        const double u = (x[0] - x0) / dx;
        const double slope = Y && m >= 1 ? poly_eval_deriv(Y, m, u) : 0;
        const double J[9] = {a,
                             b,
                             c,
                             q ? 2 * q[0] * x[0] + q[1] * x[1] + q[2] * x[2] + q[6] : 0,
                             q ? q[1] * x[0] + 2 * q[3] * x[1] + q[4] * x[2] + q[7] : 0,
                             q ? q[2] * x[0] + q[4] * x[1] + 2 * q[5] * x[2] + q[8] : 0,
                             -slope / dx,
                             1,
                             0};
        double delta[3];
        solve3x3(J, r, delta);
        for (int i = 0; i < 3; ++i)
            x[i] -= delta[i];
        now = residual(x, r);
    }
    const bool better = now < start;
    for (int i = 0; i < 3; ++i)
        out[i] = better ? x[i] : p[i];
}

bool graph_plane_roots(const cedge* seg, const double local_plane[4], lib_array<double>& roots)
{
    const auto* d = static_cast<const double*>(seg->data);
    const double norm = std::hypot(local_plane[0], local_plane[1], local_plane[2]);
    if (!d || !(norm > 0))
        return true;
    const double n[4] = {local_plane[0] / norm, local_plane[1] / norm, local_plane[2] / norm,
                         local_plane[3] / norm};
    if (seg->type == SEG_PQUAD)
        return pquad_plane_roots(seg, n, roots);
    form X[3];
    plane_frame(n, X);
    double g[6], h[6];
    if (seg->type == SEG_CONIC)
    {
        // The y conic, and the z conic or, in the plane z = 0, z = 0 itself.
        const double qy[10] = {d[0], d[1], 0, d[2], 0, 0, d[3], d[4], 0, d[5] - 1};
        on_plane(g, qy, X);
        if (seg->planar)
        {
            const double flat[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
            on_plane(h, flat, X);
        }
        else
        {
            const double qz[10] = {d[6], 0, d[7], 0, 0, d[8], d[9], 0, d[10], d[11] - 1};
            on_plane(h, qz, X);
        }
    }
    else
    {
        on_plane(g, d, X);
        on_plane(h, d + 10, X);
    }
    return segment_points(seg, g, h, X, roots);
}
