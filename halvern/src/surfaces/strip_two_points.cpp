/*
 * Builds a one-segment straight strip on a polynomial height surface z(x, y), set up in a frame
 * whose origin is P0. The end normals are brought into that frame and turned into slopes, and
 * given second derivatives into local ones. A profile along y = 0 then meets height, slope and,
 * with derivative data, second derivative at both ends, while the terms in y add the cross slopes
 * with minimum-norm coefficients. The returned segment holds the surface, which in turn holds the
 * coefficients.
 */
#include "surfaces/strip_two_points.h"

#include "curves/cedge.h"
#include "curves/rotation_frames.h"
#include "curves/typed_data.h"
#include "numerics/bipoly.h"
#include "numerics/geom.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/height_poly_surface.h"
#include "surfaces/surface_frame.h"

#include <cmath>
#include <limits>

namespace
{
point3 at(const double* p)
{
    return {p[0], p[1], p[2]};
}

// The minimum-norm solution of the rows x rows system a x = b (rows 1 or 2,
// three or two unknowns): x = a^T (a a^T)^-1 b.
void min_norm(int rows, int cols, const double* a, const double* b, double* x)
{
    // The matrix keeps a row stride of 2 even for one row, where only g[0] is used. The single
    // equation (4, 2) x = 1 gives g[0] = 20 and x = (0.2, 0.1).
    double g[4] = {0, 0, 0, 0};
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < rows; ++j)
            for (int k = 0; k < cols; ++k)
                g[2 * i + j] += a[i * cols + k] * a[j * cols + k];
    double y[2];
    if (rows == 1)
        y[0] = b[0] / g[0];
    else
    {
        const double det = g[0] * g[3] - g[1] * g[2];
        y[0] = (g[3] * b[0] - g[1] * b[1]) / det;
        y[1] = (g[0] * b[1] - g[2] * b[0]) / det;
    }
    for (int k = 0; k < cols; ++k)
    {
        x[k] = 0;
        for (int i = 0; i < rows; ++i)
            x[k] += a[i * cols + k] * y[i];
    }
}

// The second derivatives in the local frame (axes: columns of F) of the
// surface whose height over the end frame E (columns of e) has zero slopes
// and second derivatives h; (sx, sy) are its local slopes.
void local_second_derivs(double K[3], const double F[9], const mat3& e, const double h[3], double sx,
                         double sy)
{
    // The end-frame tangent components of the local graph's tangents
    // (1, 0, sx) and (0, 1, sy).
    double a[2][2];
    const double X[2][3] = {{1, 0, sx}, {0, 1, sy}};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 2; ++i)
        {
            double s = 0;
            for (int j = 0; j < 3; ++j)
            {
                double g = 0; // E_i . l_j
                for (int r = 0; r < 3; ++r)
                    g += e.m[3 * r + i] * F[3 * r + j];
                s += X[t][j] * g;
            }
            a[t][i] = s;
        }
    // The curvature form of a graph is its second derivatives divided by W, and in the end frame,
    // with zero slopes, it equals h; multiplying by W therefore gives the local second
    // derivatives. This holds for end normals on the local +z side.
    const double W = std::sqrt(1 + sx * sx + sy * sy);
    auto form = [&](const double* p, const double* q)
    { return W * (h[0] * p[0] * q[0] + h[1] * (p[0] * q[1] + p[1] * q[0]) + h[2] * p[1] * q[1]); };
    K[0] = form(a[0], a[0]);
    K[1] = form(a[0], a[1]);
    K[2] = form(a[1], a[1]);
}
} // namespace

cedge* surface_strip_interpolating_two_points_and_derivs(const double points[6], const double normals[6],
                                                         const double* derivs)
{
    const point3 P0 = at(points), P1 = at(points + 3);
    const point3 d = point3_sub(P1, P0);
    const double L = point3_norm(d);
    point3 m;
    point3_angular_mean(&m, at(normals), at(normals + 3), 0.5);
    const point3 N = point3_normalize(point3_cross(d, point3_scale(L, m)));
    point3 q[2] = {at(normals), at(normals + 3)};
    // Each end tangent is perpendicular to N and to its end normal. Both are first pointed from P0
    // towards P1, then t1 is turned back to face P0.
    point3 t0 = point3_cross(N, q[0]), t1 = point3_cross(N, q[1]);
    if (point3_dot(t0, d) < 0)
        t0 = point3_scale(-1, t0);
    if (point3_dot(t1, d) < 0)
        t1 = point3_scale(-1, t1);
    t1 = point3_scale(-1, t1);
    point3 p0 = P0, p1 = P1;
    double F[9];
    conic_setup_frame(&p0, &p1, &t0, &t1, q, F, N);
    // From here p1 and q are read as local coordinates. The negated comparison also rejects NaN,
    // while a product of exactly zero passes.
    if (!(q[0].z * q[1].z >= 0))
    {
        print_warning("surface_strip_interpolating_two_points_and_derivs(): invalid normals\n");
        return nullptr;
    }
    if (q[0].z < 0)
    {
        // A half turn about the local x axis puts the normals on the +z side.
        for (int r = 0; r < 3; ++r)
            F[3 * r + 1] = -F[3 * r + 1], F[3 * r + 2] = -F[3 * r + 2];
        p1 = {p1.x, -p1.y, -p1.z};
        for (point3& n : q)
            n = {n.x, -n.y, -n.z};
    }
    const double inf = std::numeric_limits<double>::infinity();
    double sx[2], sy[2];
    for (int e = 0; e < 2; ++e)
    {
        // A graph has the normal direction (-sx, -sy, 1), so the normal (-0.6, 0, 0.8) means a
        // slope of 0.75 in x.
        const bool flat = std::fabs(q[e].z) < 1e-13;
        sx[e] = flat ? inf : -q[e].x / q[e].z;
        sy[e] = flat ? inf : -q[e].y / q[e].z;
    }
    double K[2][3] = {{0, 0, 0}, {0, 0, 0}};
    if (derivs)
        for (int e = 0; e < 2; ++e)
        {
            mat3 frame;
            // The world normal is used, not the local q, because the columns of F are world
            // directions as well.
            const point3 n = at(normals + 3 * e);
            frame_from_axis(&frame, n.x, n.y, n.z);
            local_second_derivs(K[e], F, frame, derivs + 3 * e, sx[e], sy[e]);
        }

    // The profile z(t) along the chord, t = x / R, highest power first.
    const double R = p1.x, c = p1.z, S = R * sx[0], U = R * sx[1];
    const int g = derivs ? 5 : 3;
    double z[6] = {0, 0, 0, 0, 0, 0};
    if (!derivs)
    {
        // Cubic with z(0) = 0, z(1) = c and end slopes S and U in t: S = 1, U = -1, c = 0 gives t
        // - t^2.
        z[0] = S + U - 2 * c, z[1] = 3 * c - 2 * S - U, z[2] = S;
    }
    else
    {
        const double A = R * R * K[0][0], B = R * R * K[1][0];
        // V, Q and W are the height, slope and second derivative at t = 1 that the three top terms
        // must still supply after A / 2 and S.
        const double V = c - A / 2 - S, Q = U - A - S, W = B - A;
        z[0] = 6 * V - 3 * Q + W / 2, z[1] = 7 * Q - 15 * V - W, z[2] = 10 * V - 4 * Q + W / 2;
        z[3] = A / 2, z[4] = S;
    }
    double* f = bipoly_new(g, g);
    if (!f)
        return nullptr;
    // Coefficient of x^i y^j.
    auto coef = [&](int i, int j) -> double& { return f[j * (g + 1) + (g - i)]; };
    // Dividing by R^k turns powers of t into powers of x; the linear term is set directly because
    // S / R is sx[0].
    for (int k = 2; k <= g; ++k)
        coef(k, 0) = z[g - k] / std::pow(R, k);
    coef(1, 0) = sx[0];
    coef(0, 1) = sy[0];
    if (!derivs)
    {
        // The y slope along y = 0 is sy[0] + c11 x + c21 x^2 and must reach sy[1] at x = R: one
        // equation, two unknowns.
        const double a[2] = {R * R, R}, rhs = sy[1] - sy[0];
        double x[2];
        min_norm(1, 2, a, &rhs, x);
        coef(2, 1) = x[0], coef(1, 1) = x[1];
    }
    else
    {
        coef(2, 0) = K[0][0] / 2, coef(1, 1) = K[0][1], coef(0, 2) = K[0][2] / 2;
        const double R2 = R * R, R3 = R2 * R, R4 = R3 * R;
        // The two rows ask for the y slope and the mixed derivative at x = R; the solve after it
        // does the same for the second y derivative.
        const double a[6] = {R4, R3, R2, 4 * R3, 3 * R2, 2 * R};
        const double rhs[2] = {sy[1] - R * K[0][1] - sy[0], K[1][1] - K[0][1]};
        double x[3];
        min_norm(2, 3, a, rhs, x);
        coef(4, 1) = x[0], coef(3, 1) = x[1], coef(2, 1) = x[2];
        const double b[3] = {2 * R3, 2 * R2, 2 * R}, rhs2 = K[1][2] - K[0][2];
        min_norm(1, 3, b, &rhs2, x);
        coef(3, 2) = x[0], coef(2, 2) = x[1], coef(1, 2) = x[2];
    }

    sfcdata* s = sfcdata_new(SFC_HEIGHT_POLY);
    auto seg = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    // f is not yet attached to the body at this point, so it needs its own free.
    if (!s || !seg)
    {
        hvec_free(f);
        sfcdata_free(s);
        lib_free(seg);
        return nullptr;
    }
    auto body = static_cast<height_poly_body*>(s->payload);
    body->coeffs = f;
    // F keeps its axes in columns, the body in consecutive triples, so this transposes.
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 3; ++r)
            body->frame[3 * j + r] = F[3 * r + j];
    body->frame[9] = P0.x, body->frame[10] = P0.y, body->frame[11] = P0.z;
    seg->p1[0] = R, seg->p1[1] = 0, seg->p1[2] = c;
    const point3 dir = point3_normalize({R, 0, c});
    seg->t0[0] = seg->t1[0] = dir.x, seg->t0[2] = seg->t1[2] = dir.z;
    seg->type = SEG_LIN;
    seg->sfcdata = s;
    seg->comp = 1;
    return seg;
}
