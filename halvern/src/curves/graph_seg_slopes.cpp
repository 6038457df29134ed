#include "curves/graph_seg_slopes.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/graph_segments.h"
#include "curves/poly_seg_derivs.h"
#include "curves/small_solvers.h"
#include "numerics/poly.h"
#include "runtime/hvec.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

bool is_planar(const cedge* seg)
{
    return seg->planar || seg->comp;
}

// Slope and second derivative of the conic A x^2 + B x y + C y^2 + D x + E y
// + F of a CONIC segment (q: its six coefficients) at (x, y).
void conic_derivs(const double* q, double x, double y, double* m, double* k)
{
    const double den = q[1] * x + 2 * q[2] * y + q[4];
    *m = -(2 * q[0] * x + q[1] * y + q[3]) / den;
    *k = -2 * (q[0] + q[1] * *m + q[2] * *m * *m) / den;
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

// v^T H v for v = (1, y', z').
double second_form(const quadric_jet& j, const double d1[2])
{
    const double v[3] = {1, d1[0], d1[1]};
    double s = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            s += v[a] * j.h[a][b] * v[b];
    return s;
}

void biquad_derivs(const double* q, const double p[3], double d1[2], double d2[2])
{
    const quadric_jet j1 = quadric_at(q, p), j2 = quadric_at(q + 10, p);
    const double a[4] = {j1.g[1], j1.g[2], j2.g[1], j2.g[2]};
    const double b1[2] = {-j1.g[0], -j2.g[0]};
    solve2x2_copy(a, b1, d1);
    const double b2[2] = {-second_form(j1, d1), -second_form(j2, d1)};
    solve2x2_copy(a, b2, d2);
}

// y from the polynomial in s = (x - x0)/D, z from the quadric.
void pquad_derivs(const cedge* seg, const double* q, const double p[3], double s, double D, double d1[2],
                  double d2[2])
{
    const int deg = seg->n - 1;
    d1[0] = poly_eval_deriv(q + 10, deg, s) / D;
    d2[0] = poly_eval_deriv2(q + 10, deg, s) / (D * D);
    const quadric_jet j = quadric_at(q, p);
    d1[1] = -(j.g[0] + j.g[1] * d1[0]) / j.g[2];
    d2[1] = -(second_form(j, d1) + j.g[1] * d2[0]) / j.g[2];
}

// f(x, y) = sum over rows j of row_j(x) y^j: its partials up to order 2.
struct implicit_partials
{
    double fx = 0, fy = 0, fxx = 0, fxy = 0, fyy = 0;
};

bool implicit_poly_partials(const cedge* seg, double x, double y, implicit_partials* f)
{
    const auto* rec = static_cast<const implicit_poly_data*>(seg->data);
    if (!rec || !rec->p)
        return false;
    const hvec_header* h = hvec_header_of(rec->p);
    const int nx = int32_t(uint32_t(h->extra1)), ny = int32_t(uint32_t(h->extra2));
    if (nx < 0 || ny < 0 || h->count < (uint64_t(nx) + 1) * (uint64_t(ny) + 1))
        return false;
    for (int j = 0; j <= ny; ++j)
    {
        const double* row = rec->p + size_t(j) * (size_t(nx) + 1);
        const double r = poly_eval(row, nx, x), r1 = poly_eval_deriv(row, nx, x);
        const double yj = std::pow(y, j);
        const double yj1 = j >= 1 ? j * std::pow(y, j - 1) : 0;
        const double yj2 = j >= 2 ? j * (j - 1) * std::pow(y, j - 2) : 0;
        f->fx += r1 * yj;
        f->fxx += poly_eval_deriv2(row, nx, x) * yj;
        f->fy += r * yj1;
        f->fxy += r1 * yj1;
        f->fyy += r * yj2;
    }
    return true;
}

void planar_derivs(const cedge* seg, const double p[3], double t, double D, double* m, double* k)
{
    const auto* d = static_cast<const double*>(seg->data);
    *m = *k = 0;
    if (!d)
        return;
    const double x = p[0], y = p[1];
    switch (seg->type)
    {
    case SEG_CONIC:
        conic_derivs(d, x, y, m, k);
        return;
    case SEG_POLY:
        *m = poly_eval_deriv(d, seg->n - 1, t) / D;
        *k = poly_eval_deriv2(d, seg->n - 1, t) / (D * D);
        return;
    case SEG_SELLIPS:
    {
        const sellips_end e = sellips_end_derivs(int(d[2]), d[0], d[1], x, y);
        *m = e.m;
        *k = e.k;
        return;
    }
    case SEG_IMPLICIT_POLY:
    {
        implicit_partials f;
        if (!implicit_poly_partials(seg, x, y, &f))
        {
            *m = *k = inf;
            return;
        }
        *m = -f.fx / f.fy;
        *k = -(f.fxx + 2 * f.fxy * *m + f.fyy * *m * *m) / f.fy;
        return;
    }
    default: // BIQUAD and PQUAD carry no planar curve of their own
        return;
    }
}

void space_derivs(const cedge* seg, const double p[3], double t, double D, double d1[2], double d2[2])
{
    const auto* d = static_cast<const double*>(seg->data);
    d1[0] = d1[1] = d2[0] = d2[1] = 0;
    if (seg->type == SEG_LIN)
    {
        d1[0] = (seg->p1[1] - seg->p0[1]) / D;
        d1[1] = (seg->p1[2] - seg->p0[2]) / D;
        return;
    }
    if (!d)
        return;
    switch (seg->type)
    {
    case SEG_CONIC:
    {
        const double yz[2] = {p[1], p[2]};
        for (int c = 0; c < 2; ++c)
            conic_derivs(d + 6 * c, p[0], yz[c], &d1[c], &d2[c]);
        return;
    }
    case SEG_BIQUAD:
        biquad_derivs(d, p, d1, d2);
        return;
    case SEG_PQUAD:
        pquad_derivs(seg, d, p, t, D, d1, d2);
        return;
    case SEG_POLY:
        for (int c = 0; c < 2; ++c)
        {
            const double* y = d + size_t(c) * size_t(seg->n);
            d1[c] = poly_eval_deriv(y, seg->n - 1, t) / D;
            d2[c] = poly_eval_deriv2(y, seg->n - 1, t) / (D * D);
        }
        return;
    default: // space-form SELLIPS and IMPLICIT_POLY have ordinates 0
        return;
    }
}
} // namespace

void graph_seg_x_derivs(const cedge* seg, const double p[3], double t, double d1[2], double d2[2])
{
    const double D = seg->p1[0] - seg->p0[0];
    if (t == -1)
        t = (p[0] - seg->p0[0]) / D;
    if (is_planar(seg))
    {
        planar_derivs(seg, p, t, D, &d1[0], &d2[0]);
        d1[1] = d2[1] = 0;
    }
    else
        space_derivs(seg, p, t, D, d1, d2);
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
        double m, k;
        planar_derivs(seg, pt.p, t == -1 ? (pt.p[0] - seg->p0[0]) / D : t, D, &m, &k);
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
    double d1[2], d2[2];
    graph_seg_x_derivs(seg, pt.p, t, d1, d2);
    out[0] = d1[0];
    out[1] = d1[1];
}
