/*
 * Finds surface parameters where a line meets or touches a surface. Both iterations measure the
 * surface point against two directions perpendicular to the line, held in a frame built once per
 * call. The crossing search runs Newton from the caller's start and, if that pass asks for a
 * restart, once more from the best grid sample. Near tangency it passes its current parameters to
 * the tangent iteration, which can also be called directly. Failure is reported as (inf, inf).
 */
#include "surfaces/line_intersect.h"

#include "curves/small_solvers.h"
#include "curves/typed_data.h"
#include "surfaces/surface_domain.h"
#include "surfaces/surface_point.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double five_degrees = 0.08726646259971649;

struct line_frame
{
    point3 q, d, e1, e2;
    double diag; // diagonal of the surface's domain
    // Ordered u min, u max, v min, v max, as the diagonal and the grid use it.
    double d_box[4];
};

line_frame make_frame(const typed_data* sfc, const double q[3], const double d[3])
{
    line_frame f;
    f.q = {q[0], q[1], q[2]};
    f.d = {d[0], d[1], d[2]};
    f.e1 = line_normal_e1(d);
    // e1 is a unit vector but e2 has the length of d, so residuals along e2 scale with that
    // length.
    f.e2 = point3_cross(f.d, f.e1);
    sfcdata_domain(sfc->code_word, sfc->payload, f.d_box);
    f.diag = std::hypot(f.d_box[1] - f.d_box[0], f.d_box[3] - f.d_box[2]);
    return f;
}

point3 at(const double* v)
{
    return {v[0], v[1], v[2]};
}

// Residual r accepted: at round-off, or after a tiny last step at a
// residual small against the size of S - Q.
bool accepted(double r, double h, point3 sq)
{
    if (r < 2.220446049250313e-16)
        return true;
    double m = 0;
    for (double c : {sq.x, sq.y, sq.z})
        if (std::isfinite(c) && c != 0)
            m = std::max(m, std::fabs(c));
    // With a largest component of 500 in S - Q, r must be below 5e-10. A NaN residual fails both
    // tests, and a large last step leaves only the round-off test above.
    return h < 1e-12 && r < 1e-12 * std::max(1.0, m);
}

// Angle between the line and the surface's tangent plane; NaN where the
// normal or the direction vanishes.
double tangent_plane_angle(const double* d1, point3 d)
{
    point3 n = point3_cross(at(d1), at(d1 + 3));
    const double nn = point3_norm(n), dn = point3_norm(d);
    // NaN compares false with the five-degree limit, so a degenerate normal never causes a
    // hand-over to the tangent iteration.
    if (nn < 1e-13 || dn < 1e-13)
        return std::numeric_limits<double>::quiet_NaN();
    n = point3_scale(1 / nn, n);
    const double c = std::clamp(point3_dot(n, d) / dn, -1.0, 1.0);
    return std::fabs(M_PI / 2 - std::acos(c));
}

double line_distance(point3 s, const line_frame& f)
{
    const point3 r = point3_sub(s, f.q);
    // Dividing by d . d makes the projection right for a direction of any nonzero length.
    const double t = point3_dot(r, f.d) / point3_dot(f.d, f.d);
    return point3_norm(point3_sub(r, point3_scale(t, f.d)));
}

// The strictly closest sample of the 10 x 10 grid to the line; false when
// none is at a finite distance.
bool grid_restart(const typed_data* sfc, const line_frame& f, double* u, double* v)
{
    const double* b = f.d_box;
    double best = inf;
    for (int j = 0; j < 10; ++j)
        for (int k = 0; k < 10; ++k)
        {
            // Dividing by 9 puts samples on both domain edges: k = 0 gives b[0] and k = 9 gives
            // b[1].
            const double gu = b[0] + k * (b[1] - b[0]) / 9, gv = b[2] + j * (b[3] - b[2]) / 9;
            const double dist = line_distance(sfcdata_point(sfc, nullptr, nullptr, gu, gv), f);
            if (dist < best)
            {
                best = dist;
                *u = gu;
                *v = gv;
            }
        }
    return best < inf;
}

point2 tangent_point(const typed_data* sfc, const line_frame& f, double u, double v);

// One Newton pass from (u, v): true with the result in *out when it ends
// (accepted or handed over); false to restart.
bool newton_pass(const typed_data* sfc, const line_frame& f, double u, double v, point2* out)
{
    double h = inf;
    for (int i = 1;; ++i)
    {
        double d1[6];
        const point3 s = sfcdata_point(sfc, d1, nullptr, u, v);
        if (std::isinf(s.x))
            return false;
        const double g = tangent_plane_angle(d1, f.d);
        // On the tenth pass the tangent result is final, (inf, inf) included; after an oversized
        // step below, an infinite one leads to a restart instead.
        if (i == 10 && g < five_degrees)
        {
            *out = tangent_point(sfc, f, u, v);
            return true;
        }
        const point3 su = at(d1), sv = at(d1 + 3), sq = point3_sub(s, f.q);
        // The unknowns are u and v; the equations are e1 . (S - Q) = 0 and e2 . (S - Q) = 0, which
        // together leave S - Q parallel to d. The matrix holds their partials, and its determinant
        // vanishes when the line lies in the tangent plane.
        double a[4] = {point3_dot(f.e1, su), point3_dot(f.e1, sv), point3_dot(f.e2, su), point3_dot(f.e2, sv)};
        double b[2] = {point3_dot(f.e1, sq), point3_dot(f.e2, sq)}, step[2];
        solve2x2(a, b, step, 1e-9);
        h = std::hypot(step[0], step[1]);
        // A step longer than the domain's diagonal counts as divergence and is not applied.
        if (h > f.diag)
        {
            if (g < five_degrees)
            {
                const point2 t = tangent_point(sfc, f, u, v);
                if (std::isfinite(t.x))
                {
                    *out = t;
                    return true;
                }
            }
            return false;
        }
        u -= step[0];
        v -= step[1];
        // A NaN step does not count as converged.
        if (i >= 10 || !(h >= 1e-12 || std::isnan(h)))
            break;
    }
    // The loop's s belongs to the parameters before the last step, so the residual is taken
    // afresh.
    const point3 sq = point3_sub(sfcdata_point(sfc, nullptr, nullptr, u, v), f.q);
    const double r = std::hypot(point3_dot(f.e1, sq), point3_dot(f.e2, sq));
    if (!accepted(r, h, sq))
        return false;
    *out = {u, v};
    return true;
}

// Newton on two conditions: the point lies in the plane through Q with normal e1, and e1u e2v -
// e1v e2u = 0. As e1 x e2 = d, that determinant equals (S_u x S_v) . d, which is zero exactly when
// d is perpendicular to the surface normal. Its derivatives need the second partials.
point2 tangent_point(const typed_data* sfc, const line_frame& f, double u, double v)
{
    double h = inf;
    for (int it = 0; it < 10; ++it)
    {
        double d1[6], d2[9];
        const point3 s = sfcdata_point(sfc, d1, d2, u, v);
        const point3 su = at(d1), sv = at(d1 + 3), suu = at(d2), suv = at(d2 + 3), svv = at(d2 + 6);
        const double e1u = point3_dot(f.e1, su), e1v = point3_dot(f.e1, sv);
        const double e2u = point3_dot(f.e2, su), e2v = point3_dot(f.e2, sv);
        const double e1uu = point3_dot(f.e1, suu), e1uv = point3_dot(f.e1, suv), e1vv = point3_dot(f.e1, svv);
        const double e2uu = point3_dot(f.e2, suu), e2uv = point3_dot(f.e2, suv), e2vv = point3_dot(f.e2, svv);
        double b[2] = {point3_dot(f.e1, point3_sub(s, f.q)), e1u * e2v - e1v * e2u};
        // The second row is the product rule applied to the determinant, first by u, then by v.
        double a[4] = {e1u, e1v, e1uu * e2v + e1u * e2uv - e1uv * e2u - e1v * e2uu,
                       e1uv * e2v + e1u * e2vv - e1vv * e2u - e1v * e2uv};
        double step[2];
        solve2x2(a, b, step, 1e-9);
        h = std::hypot(step[0], step[1]);
        // Leaves u and v unstepped but h large, so only a residual at round-off can still be
        // accepted below.
        if (h > f.diag)
            break;
        u -= step[0];
        v -= step[1];
        if (h < 1e-12)
            break;
    }
    double d1[6];
    const point3 s = sfcdata_point(sfc, d1, nullptr, u, v);
    const point3 sq = point3_sub(s, f.q);
    const double f1 = point3_dot(f.e1, sq);
    const double f2 = point3_dot(f.e1, at(d1)) * point3_dot(f.e2, at(d1 + 3)) -
                      point3_dot(f.e1, at(d1 + 3)) * point3_dot(f.e2, at(d1));
    if (accepted(std::hypot(f1, f2), h, sq))
        return {u, v};
    return {inf, inf};
}
} // namespace

// Each case solves e . d = 0 while dividing by d[1] only when it is at least eps in size. For d =
// (1, 2, 4) the last case gives (0, -2, 1), whose product with d is -4 + 4 = 0, before
// normalizing.
point3 line_normal_e1(const double d[3])
{
    constexpr double eps = 1e-13;
    const bool small_x = std::fabs(d[0]) < eps, small_y = std::fabs(d[1]) < eps;
    point3 e;
    if (small_x && small_y)
        e = {1, 1, 0};
    else if (small_x)
        e = {1, -d[2] / d[1], 1};
    else if (small_y)
        e = std::fabs(d[2]) < eps ? point3{0, 1, 1} : point3{0, 1, 0};
    else
        e = {0, -d[2] / d[1], 1};
    return point3_normalize(e);
}

point2 sfcdata_intersect_line(const typed_data* sfc, double us, double vs, const double q[3], const double d[3])
{
    if (!sfc || !q || !d)
        return {inf, inf};
    const line_frame f = make_frame(sfc, q, d);
    point2 out;
    if (newton_pass(sfc, f, us, vs, &out))
        return out;
    double u, v;
    // The grid is sampled only after the first pass fails, as it costs 100 surface evaluations.
    if (!grid_restart(sfc, f, &u, &v) || !newton_pass(sfc, f, u, v, &out))
        return {inf, inf};
    return out;
}

point2 sfcdata_line_tangent_point(const typed_data* sfc, const double q[3], const double d[3], double u, double v)
{
    if (!sfc || !q || !d)
        return {inf, inf};
    return tangent_point(sfc, make_frame(sfc, q, d), u, v);
}
