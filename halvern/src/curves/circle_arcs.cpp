#include "curves/circle_arcs.h"

#include "curves/angle_wrap.h"
#include "curves/cedge_reverse.h"
#include "curves/cedge_transform.h"
#include "numerics/geom.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double pi = std::numbers::pi, half_pi = pi / 2, two_pi = 2 * pi;
constexpr double five_degrees = 0.08726646259971649;

// (x, y) turned by q quarter turns, exactly.
void quarter_turn(int q, double& x, double& y)
{
    for (int i = 0; i < (q & 3); ++i)
    {
        const double t = x;
        x = -y;
        y = t;
    }
}

// Segment s as the RAT arc of radius r about (cx, cy) from angle q pi/2
// through rho (below pi): the stereographic form with t scaled by
// tan(rho / 2), turned and moved in its homogeneous coefficients.  0, or -1
// without memory.
int rat_arc(cedge& s, int q, double cx, double cy, double r, double rho)
{
    auto* d = static_cast<double*>(lib_calloc(12, sizeof(double)));
    if (!d)
        return -1;
    const double tau = rho == half_pi ? 1 : std::tan(rho / 2);
    // Rows x, y, z, w, highest power first, about the origin from angle 0.
    double x[3] = {-r * tau * tau, 0, r}, y[3] = {0, 2 * r * tau, 0};
    const double w[3] = {tau * tau, 0, 1};
    for (int i = 0; i < 3; ++i)
    {
        quarter_turn(q, x[i], y[i]);
        d[i] = x[i] + cx * w[i];
        d[3 + i] = y[i] + cy * w[i];
        d[9 + i] = w[i];
    }
    double ex = rho == half_pi ? 0 : r * std::cos(rho), ey = rho == half_pi ? r : r * std::sin(rho);
    double sx = r, sy = 0, ax = 0, ay = 1, bx = -ey / r, by = ex / r;
    quarter_turn(q, ex, ey);
    quarter_turn(q, sx, sy);
    quarter_turn(q, ax, ay);
    quarter_turn(q, bx, by);
    s.p0[0] = sx + cx, s.p0[1] = sy + cy;
    s.p1[0] = ex + cx, s.p1[1] = ey + cy;
    s.t0[0] = ax, s.t0[1] = ay;
    s.t1[0] = bx, s.t1[1] = by;
    s.type = SEG_RAT;
    s.n = 3;
    s.planar = 1;
    s.data = d;
    return 0;
}

// Quarter arcs 0 .. k - 1, then (when rho > 0 or k is 0) the arc rho from
// angle k pi/2.
cedge* rat_chain(int32_t k, double rho, double cx, double cy, double r)
{
    const int32_t count = k + (rho > 0 || k == 0 ? 1 : 0);
    auto* head = static_cast<cedge*>(lib_calloc(size_t(count), sizeof(cedge)));
    if (!head)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        head[i].last = count - 1, head[i].idx = i;
        if (rat_arc(head[i], i, cx, cy, r, i < k ? half_pi : rho) != 0)
        {
            cedge_free(head);
            return nullptr;
        }
    }
    return head;
}

// Turns a curve built from angle 0 about the origin to start along u.
cedge* turn_to(cedge* c, double ux, double uy)
{
    const double m[12] = {ux, uy, 0, -uy, ux, 0, 0, 0, 1, 0, 0, 0};
    if (c && cedge_transform(c, m) != 0)
    {
        cedge_free(c);
        return nullptr;
    }
    return c;
}

// A right-handed frame (axes as columns of m) with third axis n, and the
// local 2-D coordinates of v in it.
void local2(const mat3& f, const double v[3], double out[2])
{
    out[0] = v[0] * f.m[0] + v[1] * f.m[3] + v[2] * f.m[6];
    out[1] = v[0] * f.m[1] + v[1] * f.m[4] + v[2] * f.m[7];
}

cedge* arc_of_kind(int32_t kind, const double A[2], const double B[2])
{
    return kind == 1 ? arc_cedge_from_points(A, B) : circle_arc_cedge(A, B);
}

// Maps a local arc back with the frame and origin o.
cedge* place(cedge* c, const mat3& f, const double o[3])
{
    const double m[12] = {f.m[0], f.m[3], f.m[6], f.m[1], f.m[4], f.m[7], f.m[2], f.m[5], f.m[8], o[0], o[1], o[2]};
    if (c && cedge_transform(c, m) != 0)
    {
        cedge_free(c);
        return nullptr;
    }
    return c;
}

// The frame of the plane of P1 - O and P2 - O, and the two vectors' local
// 2-D coordinates A and B in it.
mat3 local_pair(const double O[3], const double P1[3], const double P2[3], double A[2], double B[2]);

// Frame whose third axis is the unit normal of the plane of u and v (any
// plane through u when they are parallel).
mat3 frame_of(const double u[3], const double v[3])
{
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    mat3 f;
    if (n[0] == 0 && n[1] == 0 && n[2] == 0)
    {
        frame_from_axis(&f, u[0], u[1], u[2]);
        n[0] = f.m[0], n[1] = f.m[3], n[2] = f.m[6];
    }
    frame_from_axis(&f, n[0], n[1], n[2]);
    return f;
}

mat3 local_pair(const double O[3], const double P1[3], const double P2[3], double A[2], double B[2])
{
    const double u[3] = {P1[0] - O[0], P1[1] - O[1], P1[2] - O[2]};
    const double v[3] = {P2[0] - O[0], P2[1] - O[1], P2[2] - O[2]};
    const mat3 f = frame_of(u, v);
    local2(f, u, A);
    local2(f, v, B);
    return f;
}
} // namespace

cedge* rational_quarter_arcs(int32_t k, double cx, double cy, double r)
{
    return k < 1 ? nullptr : rat_chain(k, 0, cx, cy, r);
}

cedge* rational_circle_small_arc(double cx, double cy, double r, double theta)
{
    if (theta < 0 || !std::isfinite(theta))
    {
        print_warning("rational_circle_small_arc(): angle must be positive\n");
        return nullptr;
    }
    int32_t k = int32_t(std::floor(theta / half_pi));
    double rho = theta - k * half_pi;
    if (k > 0 && rho < five_degrees)
        --k, rho += half_pi;
    if (k == 0)
        rho = theta;
    return rat_chain(k, rho, cx, cy, r);
}

cedge* circle_arc_cedge(const double A[2], const double B[2])
{
    const double r = std::hypot(A[0], A[1]);
    if (!(r > 0))
        return nullptr;
    const double ux = A[0] / r, uy = A[1] / r;
    const double theta = wrap_angle(std::atan2(ux * B[1] - uy * B[0], ux * B[0] + uy * B[1]));
    return turn_to(rational_circle_small_arc(0, 0, r, theta), ux, uy);
}

cedge* arc_cedge_from_points(const double A[2], const double B[2])
{
    const double r = std::hypot(A[0], A[1]);
    if (!(r > 0))
        return nullptr;
    const double ux = A[0] / r, uy = A[1] / r;
    const double qx = ux * B[0] + uy * B[1], qy = ux * B[1] - uy * B[0];
    const double theta =
        qx > 0 && std::fabs(qy) < 1e-12 * std::fmax(std::fabs(qx), 1) ? two_pi : wrap_angle(std::atan2(qy, qx));
    auto* s = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    auto* d = static_cast<double*>(lib_malloc(2 * sizeof(double)));
    if (!s || !d)
    {
        lib_free(s);
        lib_free(d);
        return nullptr;
    }
    d[0] = theta, d[1] = r;
    s->type = SEG_TRIGCIRCLE;
    s->data = d;
    s->n = 2;
    s->planar = 1;
    const double c = std::cos(theta), sn = std::sin(theta);
    s->p0[0] = r;
    // The end on the circle, whatever the length of B.
    s->p1[0] = r * c, s->p1[1] = r * sn;
    s->t0[1] = r * theta;
    s->t1[0] = -r * theta * sn, s->t1[1] = r * theta * c;
    return turn_to(s, ux, uy);
}

cedge* circle_arc_about_centre(int32_t kind, const double C[3], const double P1[3], const double P2[3])
{
    double A[2], B[2];
    const mat3 f = local_pair(C, P1, P2, A, B);
    return place(arc_of_kind(kind, A, B), f, C);
}

cedge* circle_arc_in_plane(int32_t kind, const double P1[3], const double P2[3], const double C[3],
                           const double n[3], double d)
{
    const double off = C[0] * n[0] + C[1] * n[1] + C[2] * n[2] + d;
    const double n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(std::hypot(P1[0] - C[0], P1[1] - C[1], P1[2] - C[2]) > std::fabs(off)) || !(n2 > 0))
        return nullptr;
    const double Cp[3] = {C[0] - off / n2 * n[0], C[1] - off / n2 * n[1], C[2] - off / n2 * n[2]};
    double A[2], B[2];
    const mat3 f = local_pair(Cp, P1, P2, A, B);
    const double Y = (A[0] * B[1] - A[1] * B[0]) / std::hypot(A[0], A[1]);
    cedge* c = place(Y >= 0 ? arc_of_kind(kind, A, B) : arc_of_kind(kind, B, A), f, Cp);
    if (c && Y < 0)
        cedge_reverse(c);
    return c;
}

cedge* circle_arc_3pt(int32_t kind, const double P1[3], const double P2[3], const double P3[3])
{
    const auto larger = [](const double* p)
    {
        double a = 0;
        for (int i = 0; i < 2; ++i)
            if (std::isfinite(p[i]) && p[i] != 0)
                a = std::fmax(a, std::fabs(p[i]));
        return a;
    };
    const double w = 1e-13 * std::fmax(std::fmax(larger(P1), larger(P2)), 1);
    const double dx = P2[0] - P1[0], dy = P2[1] - P1[1];
    double n[3];
    if (std::fabs(dx) < w && std::fabs(dy) < w)
    {
        const double a[3] = {dx, dy, P2[2] - P1[2]}, b[3] = {P3[0] - P1[0], P3[1] - P1[1], P3[2] - P1[2]};
        n[0] = a[1] * b[2] - a[2] * b[1], n[1] = a[2] * b[0] - a[0] * b[2], n[2] = a[0] * b[1] - a[1] * b[0];
        const double len = std::hypot(n[0], n[1], n[2]);
        if (!(len > 0))
            return nullptr;
        for (double& x : n)
            x /= len;
    }
    else
    {
        const double len = std::hypot(dx, dy);
        n[0] = dy / len, n[1] = -dx / len, n[2] = 0;
    }
    const double d = -(n[0] * P1[0] + n[1] * P1[1] + n[2] * P1[2]);
    return circle_arc_in_plane(kind, P1, P2, P3, n, d);
}

void arc_centre_from_chord(double out[3], double alpha, const double P1[3], const double P2[3], const double N[3])
{
    const double c[3] = {P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
    const double len = std::hypot(c[0], c[1], c[2]);
    const double u[3] = {c[0] / len, c[1] / len, c[2] / len};
    const double h = len / (2 * std::tan(alpha / 2));
    const double nu[3] = {N[1] * u[2] - N[2] * u[1], N[2] * u[0] - N[0] * u[2], N[0] * u[1] - N[1] * u[0]};
    for (int i = 0; i < 3; ++i)
        out[i] = (P1[i] + P2[i]) / 2 + h * nu[i];
}
