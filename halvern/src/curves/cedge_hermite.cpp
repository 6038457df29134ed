#include "curves/cedge_hermite.h"

#include "curves/angle_wrap.h"
#include "curves/cedge_polyline.h"
#include "curves/rotation_frames.h"
#include "numerics/geom.h"
#include "numerics/linalg.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double two_pi = 2 * std::numbers::pi;

// End data of one coordinate of a span, in the span's local frame, scaled
// to u in [0, 1]: value at the end, slopes, second and third derivatives.
struct graph_ends
{
    double Y, c, d, M, O, H, L;
};

// Coefficients (highest power first) of the Hermite polynomial with f(0) =
// 0, f(1) = Y and the given end derivatives; n is 4, 6 or 8.
void hermite_coeffs(double* f, int n, const graph_ends& e)
{
    const double Y = e.Y, c = e.c, d = e.d, M = e.M, O = e.O;
    if (n == 4)
    {
        const double v[4] = {c + d - 2 * Y, 3 * Y - 2 * c - d, c, 0};
        std::copy(v, v + 4, f);
    }
    else if (n == 6)
    {
        const double A = Y - M / 2 - c, B = d - c - M, E = (O - M) / 2;
        const double v[6] = {6 * A - 3 * B + E, 7 * B - 15 * A - (O - M), 10 * A - 4 * B + E, M / 2, c, 0};
        std::copy(v, v + 6, f);
    }
    else
    {
        const double q = e.H / 6, A = Y - q - M / 2 - c, B = d - c - M - 3 * q, Q = O - M - 6 * q;
        const double K = e.L - e.H, S = K / 6;
        const double v[8] = {10 * B - 20 * A - 2 * Q + S,
                             70 * A - 34 * B + 6.5 * Q - K / 2,
                             K / 2 - 84 * A + 39 * B - 7 * Q,
                             35 * A - 15 * B + 2.5 * Q - S,
                             q,
                             M / 2,
                             c,
                             0};
        std::copy(v, v + 8, f);
    }
}

// dy/dx, d2y/dx2 and d3y/dx3 of coordinate k at an end, from the local
// derivatives T, S, U (S and U may be null).
void graph_derivs(const double* T, const double* S, const double* U, int k, double out[3])
{
    const double c = T[k] / T[0];
    out[0] = c;
    out[1] = out[2] = 0;
    if (S)
    {
        out[1] = (S[k] - c * S[0]) / (T[0] * T[0]);
        if (U)
            out[2] = (U[k] - 3 * out[1] * T[0] * S[0] - c * U[0]) / (T[0] * T[0] * T[0]);
    }
}

// Builds segment s as a POLY span from local end data: ends (X, Y, Z),
// local derivatives at the start (T0, S0, U0) and end (T1, S1, U1), dims
// ordinates (1 in the plane, 2 in space), degree code n; the frame's axis
// images and origin go into its xform.  0, or -1 without memory.
int build_span(cedge& s, const double end[3], const double* T0, const double* S0, const double* U0,
               const double* T1, const double* S1, const double* U1, int dims, int n, const double frame[12])
{
    auto* data = static_cast<double*>(lib_calloc(size_t(2 * n), sizeof(double)));
    auto* xf = static_cast<double*>(lib_malloc(12 * sizeof(double)));
    if (!data || !xf)
    {
        lib_free(data);
        lib_free(xf);
        return -1;
    }
    std::copy(frame, frame + 12, xf);
    const double X = end[0];
    s.t0[0] = s.t1[0] = 1;
    for (int k = 1; k <= dims; ++k)
    {
        double a[3], b[3];
        graph_derivs(T0, S0, U0, k, a);
        graph_derivs(T1, S1, U1, k, b);
        s.t0[k] = a[0], s.t1[k] = b[0];
        const graph_ends e{end[k], a[0] * X, b[0] * X, a[1] * X * X, b[1] * X * X, a[2] * X * X * X,
                           b[2] * X * X * X};
        hermite_coeffs(data + (k - 1) * n, n, e);
    }
    s.type = SEG_POLY;
    s.planar = dims == 1;
    s.n = n;
    s.data = data;
    s.xform = xf;
    s.p1[0] = end[0], s.p1[1] = end[1], s.p1[2] = dims == 1 ? 0 : end[2];
    return 0;
}

// The n-point chain's span count, or 0 for bad input.
int32_t span_count(const void* points, const void* tangents, int32_t n, int32_t closed)
{
    if (!points || !tangents || n < 2)
        return 0;
    return closed ? n : n - 1;
}

cedge* new_chain(int32_t count)
{
    auto* head = static_cast<cedge*>(lib_calloc(size_t(count), sizeof(cedge)));
    if (head)
        for (int32_t i = 0; i < count; ++i)
            head[i].last = count - 1, head[i].idx = i;
    return head;
}

cedge* fail(cedge* partial, const char* func, const char* why)
{
    if (partial)
        cedge_free(partial);
    if (why)
        print_warning("%s(): %s\n", func, why);
    return nullptr;
}

void rotate2(const double r[4], const double* v, double out[3])
{
    const double x = v[0], y = v[1];
    out[0] = x * r[0] + y * r[2];
    out[1] = x * r[1] + y * r[3];
    out[2] = 0;
}

// v mapped by the 9-value rotation (images of the axes).
void rotate3(const double m[9], const double* v, double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = v[0] * m[i] + v[1] * m[3 + i] + v[2] * m[6 + i];
}

bool perpendicular(const double* T0, const double* T1)
{
    return !(std::fabs(T0[0]) > 0) || !(std::fabs(T1[0]) > 0) || !std::isfinite(T0[0] + T1[0]);
}
} // namespace

cedge* cedge_line(const double p0[3], const double p1[3])
{
    const double pts[2][3] = {{p0[0], p0[1], p0[2]}, {p1[0], p1[1], p1[2]}};
    return cedge_polyline_3d(pts, 2, 0);
}

cedge* cedge_polyline_2d(const double (*points)[2], int32_t n, int32_t closed)
{
    if (!points || n < 1)
        return nullptr;
    auto* pts = static_cast<double(*)[3]>(lib_malloc(sizeof(double[3]) * size_t(n)));
    if (!pts)
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
        pts[i][0] = points[i][0], pts[i][1] = points[i][1], pts[i][2] = 0;
    cedge* c = cedge_polyline_3d(pts, n, closed);
    lib_free(pts);
    return c;
}

void rotation2d_balancing_tangents(const double p0[2], double p1[2], double a[2], double b[2], double r[4])
{
    const double d[2] = {p1[0] - p0[0], p1[1] - p0[1]};
    const double phi = std::atan2(d[1], d[0]);
    const double alpha = wrap_angle(std::atan2(a[1], a[0]) - phi);
    const double beta = wrap_angle(std::atan2(b[1], b[0]) - phi);
    const bool over = alpha > std::numbers::pi;
    double f = ((over ? two_pi - alpha : alpha) - (over ? beta - std::numbers::pi : std::numbers::pi - beta)) / 2;
    if (over)
        f = -f;
    const double c = std::cos(phi + f), s = std::sin(phi + f);
    r[0] = c, r[1] = -s, r[2] = s, r[3] = c;
    double v[3];
    rotate2(r, d, v);
    p1[0] = v[0], p1[1] = v[1];
    rotate2(r, a, v);
    a[0] = v[0], a[1] = v[1];
    rotate2(r, b, v);
    b[0] = v[0], b[1] = v[1];
}

void point_rotate_about_axis(double out[3], int axis, double angle, const double p[3])
{
    const double x = p[0], y = p[1], z = p[2];
    out[0] = x, out[1] = y, out[2] = z;
    if (axis < 0 || axis > 2 || angle == 0)
        return;
    // The two coordinates that turn, in right-handed order.
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const double a = p[i], b = p[j];
    const double half = std::numbers::pi / 2;
    if (std::fabs(angle - half) < 1e-13)
        out[i] = -b, out[j] = a;
    else if (std::fabs(angle + half) < 1e-13)
        out[i] = b, out[j] = -a;
    else
    {
        const double c = std::cos(angle), s = std::sin(angle);
        out[i] = c * a - s * b, out[j] = s * a + c * b;
    }
}

cedge* cedge_from_points_tangents_2d(const double (*points)[2], const double (*tangents)[2],
                                     const double (*second)[2], int32_t n, int32_t closed,
                                     const double (*third)[2])
{
    const char* func = "cedge_from_points_tangents_2d";
    const int32_t count = span_count(points, tangents, n, closed);
    if (count < 1 || (third && !second))
        return fail(nullptr, func, "invalid argument");
    const int degree_n = third ? 8 : second ? 6 : 4;
    cedge* head = new_chain(count);
    if (!head)
        return nullptr;
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t i0 = k, i1 = (k + 1) % n;
        double chord[2] = {points[i1][0], points[i1][1]};
        double a[2] = {tangents[i0][0], tangents[i0][1]}, b[2] = {-tangents[i1][0], -tangents[i1][1]};
        double r[4];
        rotation2d_balancing_tangents(points[i0], chord, a, b, r);
        double T0[3], T1[3], S0[3], S1[3], U0[3], U1[3];
        rotate2(r, tangents[i0], T0);
        rotate2(r, tangents[i1], T1);
        if (second)
            rotate2(r, second[i0], S0), rotate2(r, second[i1], S1);
        if (third)
            rotate2(r, third[i0], U0), rotate2(r, third[i1], U1);
        if (perpendicular(T0, T1))
            return fail(head, func, "a tangent is perpendicular to its chord");
        const double frame[12] = {r[0], r[2], 0, r[1], r[3], 0, 0, 0, 1, points[i0][0], points[i0][1], 0};
        const double end[3] = {chord[0], chord[1], 0};
        if (build_span(head[k], end, T0, second ? S0 : nullptr, third ? U0 : nullptr, T1, second ? S1 : nullptr,
                       third ? U1 : nullptr, 1, degree_n, frame) != 0)
            return fail(head, func, nullptr);
    }
    return head;
}

cedge* cedge_from_points_tangents(const double (*points)[3], const double (*tangents)[3],
                                  const double (*second)[3], int32_t polyline_only, int32_t n, int32_t closed)
{
    const char* func = "cedge_from_points_tangents";
    if (polyline_only)
        return points && n > 0 ? cedge_polyline_3d(points, n, closed) : nullptr;
    const int32_t count = span_count(points, tangents, n, closed);
    if (count < 1)
        return fail(nullptr, func, "invalid argument");
    const int degree_n = second ? 6 : 4;
    cedge* head = new_chain(count);
    if (!head)
        return nullptr;
    for (int32_t k = 0; k < count; ++k)
    {
        const double *P0 = points[k], *P1 = points[(k + 1) % n];
        const double *A = tangents[k], *B = tangents[(k + 1) % n];
        const point3 quad[4] = {{P0[0], P0[1], P0[2]},
                                {P1[0], P1[1], P1[2]},
                                {P0[0] + A[0], P0[1] + A[1], P0[2] + A[2]},
                                {P1[0] + B[0], P1[1] + B[1], P1[2] + B[2]}};
        plane3 plane;
        best_fit_plane(&plane, quad, 4);
        point3 p0 = quad[0], p1 = quad[1], t0{A[0], A[1], A[2]}, t1{-B[0], -B[1], -B[2]};
        double R[9];
        conic_setup_frame(&p0, &p1, &t0, &t1, nullptr, R, plane.n);
        // A quarter turn about x, (x, y, z) -> (x, z, -y), brings the frame's
        // plane y = 0 to the local xy plane.
        double M[9];
        for (int col = 0; col < 3; ++col)
            M[3 * col] = R[3 * col], M[3 * col + 1] = R[3 * col + 2], M[3 * col + 2] = -R[3 * col + 1];
        const double d[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
        double end[3], T0[3], T1[3], S0[3], S1[3];
        rotate3(M, d, end);
        rotate3(M, A, T0);
        rotate3(M, B, T1);
        if (second)
            rotate3(M, second[k], S0), rotate3(M, second[(k + 1) % n], S1);
        if (perpendicular(T0, T1))
            return fail(head, func, "a tangent is perpendicular to its chord");
        // The inverse rotation (the transpose) as axis images, origin P0.
        double frame[12];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                frame[3 * i + j] = M[3 * j + i];
        frame[9] = P0[0], frame[10] = P0[1], frame[11] = P0[2];
        if (build_span(head[k], end, T0, second ? S0 : nullptr, nullptr, T1, second ? S1 : nullptr, nullptr, 2,
                       degree_n, frame) != 0)
            return fail(head, func, nullptr);
    }
    return head;
}
