#include "curves/intersection_segment.h"

#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/coincide.h"
#include "curves/small_solvers.h"
#include "numerics/poly_roots.h"
#include "runtime/hvec.h"
#include "surfaces/surface_point.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

using vec = point3;

vec at(const double* p)
{
    return {p[0], p[1], p[2]};
}

double dot(vec a, vec b)
{
    return point3_dot(a, b);
}

vec add(vec a, vec b)
{
    return point3_add(a, b);
}

vec sub(vec a, vec b)
{
    return point3_sub(a, b);
}

vec scale(double s, vec a)
{
    return point3_scale(s, a);
}

double component(vec a, int i)
{
    return i == 0 ? a.x : i == 1 ? a.y : a.z;
}

// The cutting plane n . X = h(t) through p0 + t (p1 - p0).
struct chord_frame
{
    vec p0, d, n;
    double L;
    double h(double t) const { return dot(n, add(p0, scale(t, d))); }
};

chord_frame chord_of(const cedge* seg)
{
    chord_frame c;
    c.p0 = at(seg->p0);
    c.d = sub(at(seg->p1), c.p0);
    c.L = point3_norm(c.d);
    c.n = c.L != 0 ? scale(1 / c.L, c.d) : c.d;
    return c;
}

// A surface point with its partial derivatives.
struct surface_jet
{
    vec X, Su, Sv, Suu, Suv, Svv;
};

surface_jet evaluate(const typed_data* s, double u, double v, bool second)
{
    double d1[6] = {0, 0, 0, 0, 0, 0}, d2[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    surface_jet j;
    j.X = sfcdata_point(s, d1, second ? d2 : nullptr, u, v);
    j.Su = at(d1);
    j.Sv = at(d1 + 3);
    j.Suu = at(d2);
    j.Suv = at(d2 + 3);
    j.Svv = at(d2 + 6);
    return j;
}

// The two intersected surfaces, or false when the list cannot provide them.
bool surfaces_of(const cedge* seg, const typed_data* s[2])
{
    typed_data** list = cedge_surface_list(seg);
    if (seg->type != SEG_INTERSECTION || !seg->data || !list || shvec_size(list) < 2 || !list[0] || !list[1])
        return false;
    s[0] = list[0];
    s[1] = list[1];
    return true;
}

void set_infinite(double* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = inf;
}

// The parameter step (du, dv) whose image best matches the vector r.
void parameter_step(const surface_jet& j, vec r, double out[2])
{
    double g[4] = {dot(j.Su, j.Su), dot(j.Su, j.Sv), dot(j.Sv, j.Su), dot(j.Sv, j.Sv)};
    double b[2] = {dot(j.Su, r), dot(j.Sv, r)};
    solve2x2(g, b, out, 1e-15);
}

vec second_form(const surface_jet& j, double du, double dv)
{
    return add(add(scale(du * du, j.Suu), scale(2 * du * dv, j.Suv)), scale(dv * dv, j.Svv));
}

// The intersection curve at a pair of surface points: its unit tangent T,
// its curvature vector K, and the first and second parameter steps of both
// surfaces along it.
struct curve_jet
{
    vec T, K;
    double step[2][2], second[2][2];
};

curve_jet curve_at(const surface_jet j[2], vec chord_n)
{
    curve_jet c;
    const vec N1 = point3_normalize(point3_cross(j[0].Su, j[0].Sv));
    const vec N2 = point3_normalize(point3_cross(j[1].Su, j[1].Sv));
    c.T = point3_normalize(point3_cross(N1, N2));
    // The surfaces' order and orientation fix the sign of N1 x N2; the steps
    // are measured forwards along the chord.
    if (dot(c.T, chord_n) < 0)
        c.T = scale(-1, c.T);
    vec q[2];
    for (int i = 0; i < 2; ++i)
    {
        parameter_step(j[i], c.T, c.step[i]);
        q[i] = second_form(j[i], c.step[i][0], c.step[i][1]);
    }
    double rows[9] = {N1.x, N1.y, N1.z, N2.x, N2.y, N2.z, c.T.x, c.T.y, c.T.z};
    double rhs[3] = {dot(N1, q[0]), dot(N2, q[1]), 0};
    double k[3] = {0, 0, 0};
    solve3x3_from_vectors(rows, rhs, k);
    c.K = at(k);
    for (int i = 0; i < 2; ++i)
        parameter_step(j[i], sub(c.K, q[i]), c.second[i]);
    return c;
}

// The step e along the curve from M to the plane, by the rules of t: none
// near the stored end the iteration starts from, else the root on the side
// of t.  False when there is no root on that side.
bool plane_step(double t, double a, double b, double c, double& e)
{
    e = 0;
    const bool from_start = t < 0.5;
    if ((from_start && std::fabs(t) < 0.01) || (!from_start && std::fabs(t - 1) < 0.01))
        return true;
    const bool forwards = from_start ? t > 0 : t >= 1;
    double roots[2];
    const int n = solve_quadratic(roots, a, b, c);
    bool found = false;
    for (int i = 0; i < n; ++i)
    {
        const double r = roots[i];
        if (forwards ? r > 0 && (!found || r < e) : r < 0 && (!found || r > e))
        {
            e = r;
            found = true;
        }
    }
    return found;
}

// The 4x4 matrix of the plane condition and the coincidence of the two
// surface points, row-major, in extended precision.
void system_matrix(long double m[16], vec n, const surface_jet& a, const surface_jet& b)
{
    m[0] = dot(n, a.Su);
    m[1] = dot(n, a.Sv);
    m[2] = m[3] = 0;
    for (int i = 0; i < 3; ++i)
    {
        long double* row = m + 4 * (i + 1);
        row[0] = component(a.Su, i);
        row[1] = component(a.Sv, i);
        row[2] = -component(b.Su, i);
        row[3] = -component(b.Sv, i);
    }
}

// The linear part of a 12-value map applied to a vector.
vec map_linear(const double* m, vec v)
{
    if (!m)
        return v;
    return {v.x * m[0] + v.y * m[3] + v.z * m[6], v.x * m[1] + v.y * m[4] + v.z * m[7],
            v.x * m[2] + v.y * m[5] + v.z * m[8]};
}

// What the derivative routines share: the segment, its surfaces and chord,
// the parameters at t, the surface jets there and the first derivatives of
// the four parameters.
struct derivative_setup
{
    const cedge* seg;
    chord_frame chord;
    surface_jet j[2];
    long double m[16];
    long double first[4];
};

bool prepare(derivative_setup& s, const cedge* edge, const cedge_point_rec& pt, bool second)
{
    const cedge* head = edge - edge->idx;
    const typed_data* surf[2];
    if (pt.seg < 0 || pt.seg > head->last || !surfaces_of(head + pt.seg, surf))
        return false;
    s.seg = head + pt.seg;
    double t = pt.t;
    if (t == -1)
    {
        if (points_coincide(pt.p[0], pt.p[1], pt.p[2], s.seg->p0[0], s.seg->p0[1], s.seg->p0[2]))
            t = 0;
        else if (points_coincide(pt.p[0], pt.p[1], pt.p[2], s.seg->p1[0], s.seg->p1[1], s.seg->p1[2]))
            t = 1;
    }
    double uv[4];
    intersection_seg_uv(uv, s.seg, t);
    s.chord = chord_of(s.seg);
    s.j[0] = evaluate(surf[0], uv[0], uv[1], second);
    s.j[1] = evaluate(surf[1], uv[2], uv[3], second);
    system_matrix(s.m, s.chord.n, s.j[0], s.j[1]);
    // The plane moves by L along n per unit t; both surface points stay together.
    s.first[0] = s.chord.L;
    s.first[1] = s.first[2] = s.first[3] = 0;
    solve_nxn_ext(s.m, s.first, 4);
    return true;
}

// The result in the segment's frame: the chosen parameter plane, or the
// space vector mapped like the segment's first derivative.
void finish(double out[3], const cedge* seg, const long double p[4], vec space)
{
    if (seg->planar == 2 || seg->planar == 1)
    {
        const int k = seg->planar == 2 ? 2 : 0;
        out[0] = double(p[k]);
        out[1] = double(p[k + 1]);
        out[2] = 0;
        return;
    }
    const vec r = map_linear(seg->xform, space);
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
}
} // namespace

void intersection_seg_uv(double out[4], const cedge* seg, double t)
{
    const typed_data* surf[2];
    if (!surfaces_of(seg, surf))
    {
        set_infinite(out, 4);
        return;
    }
    const chord_frame chord = chord_of(seg);
    const double h = chord.h(t);
    const auto* data = static_cast<const double*>(seg->data);
    double p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = data[t < 0.5 ? i : 4 + i];

    // Predictor: the curve's tangent and curvature at the stored end.
    surface_jet j[2] = {evaluate(surf[0], p[0], p[1], true), evaluate(surf[1], p[2], p[3], true)};
    const curve_jet c = curve_at(j, chord.n);
    const vec M = scale(0.5, add(j[0].X, j[1].X));
    double e;
    if (!plane_step(t, dot(chord.n, c.K) / 2, dot(chord.n, c.T), dot(chord.n, M) - h, e))
    {
        set_infinite(out, 4);
        return;
    }
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 2; ++k)
            p[2 * i + k] += e * c.step[i][k] + e * e / 2 * c.second[i][k];

    // Corrector: the point on the plane where both surfaces meet.
    double last = inf;
    for (int iter = 0; iter < 10; ++iter)
    {
        j[0] = evaluate(surf[0], p[0], p[1], false);
        j[1] = evaluate(surf[1], p[2], p[3], false);
        if (std::isinf(j[0].X.x) || std::isinf(j[1].X.x))
        {
            set_infinite(out, 4);
            return;
        }
        long double m[16];
        system_matrix(m, chord.n, j[0], j[1]);
        const vec diff = sub(j[0].X, j[1].X);
        long double delta[4] = {dot(chord.n, j[0].X) - h, diff.x, diff.y, diff.z};
        if (solve_nxn_ext(m, delta, 4) != 0)
        {
            last = inf;
            break;
        }
        last = std::sqrt(
            double(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2] + delta[3] * delta[3]));
        if (!(last <= 1))
            break;
        for (int i = 0; i < 4; ++i)
            p[i] -= double(delta[i]);
        if (last < 1e-12)
            break;
    }
    if (!(last <= 1e-10))
    {
        set_infinite(out, 4);
        return;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = p[i];
}

namespace
{
void first_derivative(double out[3], const derivative_setup& s)
{
    const surface_jet& a = s.j[0];
    finish(out, s.seg, s.first, add(scale(double(s.first[0]), a.Su), scale(double(s.first[1]), a.Sv)));
}

void second_derivative(double out[3], derivative_setup& s)
{
    vec Q[2];
    for (int i = 0; i < 2; ++i)
        Q[i] = second_form(s.j[i], double(s.first[2 * i]), double(s.first[2 * i + 1]));
    const vec rhs = sub(Q[1], Q[0]);
    long double second[4] = {-dot(s.chord.n, Q[0]), rhs.x, rhs.y, rhs.z};
    solve_nxn_ext(s.m, second, 4);
    const surface_jet& a = s.j[0];
    finish(out, s.seg, second,
           add(Q[0], add(scale(double(second[0]), a.Su), scale(double(second[1]), a.Sv))));
}
} // namespace

int intersection_seg_deriv1(double out[3], const cedge* edge, const cedge_point_rec& pt)
{
    derivative_setup s;
    if (!prepare(s, edge, pt, false))
    {
        set_infinite(out, 3);
        return -1;
    }
    first_derivative(out, s);
    return 0;
}

int intersection_seg_deriv2(double out[3], const cedge* edge, const cedge_point_rec& pt)
{
    derivative_setup s;
    if (!prepare(s, edge, pt, true))
    {
        set_infinite(out, 3);
        return -1;
    }
    second_derivative(out, s);
    return 0;
}

int intersection_seg_curvature(double out[3], const cedge* edge, const cedge_point_rec& pt)
{
    derivative_setup s;
    if (!prepare(s, edge, pt, true))
    {
        set_infinite(out, 3);
        return -1;
    }
    if (!s.seg->planar && !s.seg->xform)
    {
        const vec K = curve_at(s.j, s.chord.n).K;
        out[0] = K.x;
        out[1] = K.y;
        out[2] = K.z;
        return 0;
    }
    // A map does not carry curvature vectors linearly: the curvature is that
    // of the curve whose derivatives the segment reports.
    double d1[3], d2[3];
    first_derivative(d1, s);
    second_derivative(d2, s);
    const vec r1 = at(d1), r2 = at(d2);
    const double speed2 = dot(r1, r1);
    const vec K = scale(1 / (speed2 * speed2), sub(scale(speed2, r2), scale(dot(r1, r2), r1)));
    out[0] = K.x;
    out[1] = K.y;
    out[2] = s.seg->planar ? 0 : K.z;
    return 0;
}
