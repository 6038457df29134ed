#include "curves/graph_seg_slopes.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/poly_seg_derivs.h"
#include "curves/small_solvers.h"
#include "numerics/binomial.h"
#include "numerics/poly.h"
#include "runtime/hvec.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

bool is_planar(const cedge* seg)
{
    return seg->planar || seg->comp;
}

// k (k - 1) ... (k - m + 1).
double falling(int k, int m)
{
    double f = 1;
    for (int i = 0; i < m; ++i)
        f *= k - i;
    return f;
}

// The partial derivatives f[a][b] = d^(a+b) F / dx^a dy^b, a + b <= 4, of
// the function whose zero set is a planar curve, at a point of the curve.
struct implicit_jet
{
    double f[5][5] = {};
};

// A x^2 + B x y + C y^2 + D x + E y + F.
implicit_jet conic_jet(const double* q, double x, double y)
{
    implicit_jet j;
    j.f[1][0] = 2 * q[0] * x + q[1] * y + q[3];
    j.f[0][1] = q[1] * x + 2 * q[2] * y + q[4];
    j.f[2][0] = 2 * q[0];
    j.f[1][1] = q[1];
    j.f[0][2] = 2 * q[2];
    return j;
}

// ((x + y)/a)^k + ((sqrt(2) b + y - x)/b)^k: both terms are powers of
// linear forms.
implicit_jet sellips_jet(const double* d, double x, double y)
{
    const double a = d[0], b = d[1];
    const int k = int(d[2]);
    const double u = (x + y) / a, w = (std::numbers::sqrt2 * b + y - x) / b;
    implicit_jet j;
    for (int p = 0; p <= 4; ++p)
        for (int q = 0; p + q <= 4; ++q)
        {
            const int m = p + q;
            const double c = falling(k, m);
            if (m == 0 || c == 0)
                continue;
            j.f[p][q] = c * (std::pow(u, k - m) / std::pow(a, m) +
                             (p % 2 ? -1 : 1) * std::pow(w, k - m) / std::pow(b, m));
        }
    return j;
}

// sum over the rows r of row_r(x) y^r; false when the array does not match
// its degrees.
bool implicit_poly_jet(const cedge* seg, double x, double y, implicit_jet* j)
{
    const auto* rec = static_cast<const implicit_poly_data*>(seg->data);
    if (!rec || !rec->p)
        return false;
    const hvec_header* h = hvec_header_of(rec->p);
    const int nx = int32_t(uint32_t(h->extra1)), ny = int32_t(uint32_t(h->extra2));
    if (nx < 0 || ny < 0 || h->count < (uint64_t(nx) + 1) * (uint64_t(ny) + 1))
        return false;
    for (int r = 0; r <= ny; ++r)
    {
        const double* row = rec->p + size_t(r) * (size_t(nx) + 1);
        for (int p = 0; p <= 4; ++p)
        {
            const double rp = poly_eval_deriv_k(row, nx, p, x);
            for (int q = 0; p + q <= 4 && q <= r; ++q)
                j->f[p][q] += rp * falling(r, q) * std::pow(y, r - q);
        }
    }
    return true;
}

// y' to y^(n) of the curve F(x, y) = 0 by implicit differentiation; every
// order divides by F_y.
void implicit_y_derivs(const implicit_jet& J, int n, double* y)
{
    const auto& f = J.f;
    const double y1 = -f[1][0] / f[0][1];
    y[0] = y1;
    if (n < 2)
        return;
    const double y2 = -(f[0][2] * y1 * y1 + 2 * f[1][1] * y1 + f[2][0]) / f[0][1];
    y[1] = y2;
    if (n < 3)
        return;
    const double y3 = -(3 * f[0][2] * y1 * y2 + 3 * f[1][1] * y2 + f[0][3] * y1 * y1 * y1 +
                        3 * f[1][2] * y1 * y1 + 3 * f[2][1] * y1 + f[3][0]) /
                      f[0][1];
    y[2] = y3;
    if (n < 4)
        return;
    y[3] = -(f[0][2] * (4 * y1 * y3 + 3 * y2 * y2) + 4 * f[1][1] * y3 + 6 * f[0][3] * y1 * y1 * y2 +
             12 * f[1][2] * y1 * y2 + 6 * f[2][1] * y2 + f[0][4] * y1 * y1 * y1 * y1 +
             4 * f[1][3] * y1 * y1 * y1 + 6 * f[2][2] * y1 * y1 + 4 * f[3][1] * y1 + f[4][0]) /
           f[0][1];
}

// Gradient and Hessian of a x^2 + b xy + c xz + d y^2 + e yz + f z^2 + g x
// + h y + i z + k at p.
struct quadric_jet
{
    double g[3];
    double h[3][3];
};

quadric_jet quadric_at(const double* q, const double p[3])
{
    const double x = p[0], y = p[1], z = p[2];
    return {{2 * q[0] * x + q[1] * y + q[2] * z + q[6], q[1] * x + 2 * q[3] * y + q[4] * z + q[7],
             q[2] * x + q[4] * y + 2 * q[5] * z + q[8]},
            {{2 * q[0], q[1], q[2]}, {q[1], 2 * q[3], q[4]}, {q[2], q[4], 2 * q[5]}}};
}

// The k-th derivative in x of Q(x, y(x), z(x)) without its gradient term
// g . w_k: half the sum over i = 1..k-1 of C(k, i) w_i^T H w_(k-i), with
// w_1 = (1, y', z') and w_i = (0, y^(i), z^(i)).  The Hessian is constant,
// so no higher derivatives of Q enter.
double quadric_rest(const quadric_jet& j, int k, const double* dy, const double* dz)
{
    double s = 0;
    for (int i = 1; i < k; ++i)
    {
        const double a[3] = {i == 1 ? 1.0 : 0.0, dy[i - 1], dz[i - 1]};
        const double b[3] = {k - i == 1 ? 1.0 : 0.0, dy[k - i - 1], dz[k - i - 1]};
        double form = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                form += a[r] * j.h[r][c] * b[c];
        s += binomial(k, i) * form;
    }
    return s / 2;
}

// The curve where two quadrics meet: each order solves the same 2 x 2
// system in (y^(k), z^(k)).
void biquad_derivs(const double* q, const double p[3], int n, double* dy, double* dz)
{
    const quadric_jet j1 = quadric_at(q, p), j2 = quadric_at(q + 10, p);
    const double a[4] = {j1.g[1], j1.g[2], j2.g[1], j2.g[2]};
    for (int k = 1; k <= n; ++k)
    {
        const double b[2] = {-(k == 1 ? j1.g[0] : quadric_rest(j1, k, dy, dz)),
                             -(k == 1 ? j2.g[0] : quadric_rest(j2, k, dy, dz))};
        double x[2];
        solve2x2_copy(a, b, x);
        dy[k - 1] = x[0];
        dz[k - 1] = x[1];
    }
}

// y from the polynomial in s = (x - x0)/D, z from the quadric.
void pquad_derivs(const cedge* seg, const double* q, const double p[3], double s, double D, int n, double* dy,
                  double* dz)
{
    const quadric_jet j = quadric_at(q, p);
    for (int k = 1; k <= n; ++k)
    {
        dy[k - 1] = poly_eval_deriv_k(q + 10, seg->n - 1, k, s) / std::pow(D, k);
        dz[k - 1] = 0;
        const double rest = k == 1 ? j.g[0] : quadric_rest(j, k, dy, dz);
        dz[k - 1] = -(rest + j.g[1] * dy[k - 1]) / j.g[2];
    }
}

void poly_derivs(const double* c, int count, double t, double D, int n, double* d)
{
    for (int k = 1; k <= n; ++k)
        d[k - 1] = poly_eval_deriv_k(c, count - 1, k, t) / std::pow(D, k);
}

void planar_derivs(const cedge* seg, const double p[3], double t, double D, int n, double* dy)
{
    const auto* d = static_cast<const double*>(seg->data);
    for (int k = 0; k < n; ++k)
        dy[k] = 0;
    if (!d)
        return;
    implicit_jet j;
    switch (seg->type)
    {
    case SEG_CONIC:
        j = conic_jet(d, p[0], p[1]);
        break;
    case SEG_POLY:
        poly_derivs(d, seg->n, t, D, n, dy);
        return;
    case SEG_SELLIPS:
        j = sellips_jet(d, p[0], p[1]);
        break;
    case SEG_IMPLICIT_POLY:
        if (!implicit_poly_jet(seg, p[0], p[1], &j))
        {
            for (int k = 0; k < n; ++k)
                dy[k] = inf;
            return;
        }
        break;
    default: // BIQUAD and PQUAD carry no planar curve of their own
        return;
    }
    implicit_y_derivs(j, n, dy);
}

void space_derivs(const cedge* seg, const double p[3], double t, double D, int n, double* dy, double* dz)
{
    const auto* d = static_cast<const double*>(seg->data);
    for (int k = 0; k < n; ++k)
        dy[k] = dz[k] = 0;
    if (seg->type == SEG_LIN)
    {
        dy[0] = (seg->p1[1] - seg->p0[1]) / D;
        dz[0] = (seg->p1[2] - seg->p0[2]) / D;
        return;
    }
    if (!d)
        return;
    switch (seg->type)
    {
    case SEG_CONIC:
        implicit_y_derivs(conic_jet(d, p[0], p[1]), n, dy);
        implicit_y_derivs(conic_jet(d + 6, p[0], p[2]), n, dz);
        return;
    case SEG_BIQUAD:
        biquad_derivs(d, p, n, dy, dz);
        return;
    case SEG_PQUAD:
        pquad_derivs(seg, d, p, t, D, n, dy, dz);
        return;
    case SEG_POLY:
        poly_derivs(d, seg->n, t, D, n, dy);
        poly_derivs(d + seg->n, seg->n, t, D, n, dz);
        return;
    default: // space-form SELLIPS and IMPLICIT_POLY have ordinates 0
        return;
    }
}
} // namespace

void graph_seg_x_derivs_n(const cedge* seg, const double p[3], double t, int n, double* dy, double* dz)
{
    const double D = seg->p1[0] - seg->p0[0];
    if (t == -1)
        t = (p[0] - seg->p0[0]) / D;
    if (is_planar(seg))
    {
        planar_derivs(seg, p, t, D, n, dy);
        for (int k = 0; k < n; ++k)
            dz[k] = 0;
    }
    else
        space_derivs(seg, p, t, D, n, dy, dz);
}

void graph_seg_slopes(double out[3], const cedge* edge, const cedge_point_rec& pt)
{
    double t;
    const cedge* seg = cedge_seg_at(edge, pt, &t);
    if (!seg)
    {
        out[0] = out[1] = out[2] = inf;
        return;
    }
    const double D = seg->p1[0] - seg->p0[0];
    out[2] = 0;
    if (is_planar(seg))
    {
        double m;
        planar_derivs(seg, pt.p, t == -1 ? (pt.p[0] - seg->p0[0]) / D : t, D, 1, &m);
        out[1] = 0;
        if (std::fabs(m) > 1e13)
        {
            out[0] = inf;
            return;
        }
        const double x = pt.p[0], y = pt.p[1];
        const double dy = (y + m) - y, dx = (x + 1) - x;
        out[0] = std::fabs(dy) < 1e-13 && std::fabs(dx) < 1e-13 ? (seg->p1[1] - seg->p0[1]) / D : dy / dx;
        return;
    }
    if (t == 0 || t == 1)
    {
        const double* tan = t == 0 ? seg->t0 : seg->t1;
        out[0] = tan[1] / tan[0];
        out[1] = tan[2] / tan[0];
        return;
    }
    double dy, dz;
    graph_seg_x_derivs_n(seg, pt.p, t, 1, &dy, &dz);
    out[0] = dy;
    out[1] = dz;
}
