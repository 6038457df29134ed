/*
 * Supplies small vector, matrix and plane operations, with a few larger routines built on them:
 * plane intersection and blending, axis frames, rigid inverses, reparametrised derivatives and
 * polygon orientation. Planes are held as n . x + d = 0, and several plane routines rely on a unit
 * normal so that -d n is the point nearest the origin. Matrices are row-major and points multiply
 * them from the left as row vectors. Nothing is kept between calls; degenerate input is handled
 * case by case through return codes, fallbacks or unchanged copies.
 */
#include "numerics/geom.h"

#include <cmath>
#include <cstdarg>

#include "curves/small_solvers.h"
#include "runtime/diag.h"

namespace
{

// An absolute bound, suited to unit vectors, angles and quantities that have been scaled to about
// 1 beforehand.
constexpr double kTol = 1e-13;

// cos and sin of an angle, exact for quarter turns.
void cos_sin(double angle, double* c, double* s)
{
    // cos(M_PI_2) is about 6e-17 in doubles, not 0; snapping keeps that stray component out of a
    // rotated normal.
    if (std::fabs(angle - M_PI_2) < kTol)
    {
        *c = 0.0;
        *s = 1.0;
    }
    else if (std::fabs(angle + M_PI_2) < kTol)
    {
        *c = 0.0;
        *s = -1.0;
    }
    else
    {
        *c = std::cos(angle);
        *s = std::sin(angle);
    }
}

// Right-hand rotation about coordinate axis 0, 1 or 2.
point3 rotate_about_axis(point3 p, int axis, double c, double s)
{
    switch (axis)
    {
    case 0:
        return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
    case 1:
        // The signs differ from the other two cases because a positive turn about y carries z
        // towards x.
        return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
    default:
        return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
    }
}

double component(point3 p, int i)
{
    return i == 0 ? p.x : i == 1 ? p.y : p.z;
}

void set_component(point3* p, int i, double v)
{
    (i == 0 ? p->x : i == 1 ? p->y : p->z) = v;
}

} // namespace

point3 point3_make(double x, double y, double z)
{
    return {x, y, z};
}

point4 point4_make(double x, double y, double z, double w)
{
    return {x, y, z, w};
}

point4 point4_from_point3(point3 p, double w)
{
    return {p.x, p.y, p.z, w};
}

point3 point3_add(point3 a, point3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

point3 point3_sub(point3 a, point3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

point3 point3_scale(double s, point3 p)
{
    return {s * p.x, s * p.y, s * p.z};
}

double point3_dot(point3 a, point3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

point3 point3_cross(point3 a, point3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double point3_norm(point3 p)
{
    return std::sqrt(point3_dot(p, p));
}

double point3_distance(point3 a, point3 b)
{
    return point3_norm(point3_sub(a, b));
}

// A zero vector comes back unchanged instead of turning into NaN, so the result is not guaranteed
// to have length 1.
point3 point3_normalize(point3 p)
{
    const double len = point3_norm(p);
    return len == 0.0 ? p : point3_scale(1.0 / len, p);
}

// t = 0 gives p and t = 1 gives q up to rounding; values outside that range extrapolate along the
// line.
point3 point3_lerp(point3 p, point3 q, double t)
{
    return point3_add(p, point3_scale(t, point3_sub(q, p)));
}

// Forms the row vector p times m. When the columns of m are the axes of an orthonormal frame, the
// result is p in that frame's coordinates.
point3 point3_mul_mat3(point3 p, const mat3* m)
{
    const double* a = m->m;
    return {p.x * a[0] + p.y * a[3] + p.z * a[6], p.x * a[1] + p.y * a[4] + p.z * a[7],
            p.x * a[2] + p.y * a[5] + p.z * a[8]};
}

// The arguments after n must be exactly of type point3 and at least n in number, because va_arg
// cannot check either.
void point3_sum_va(point3* out, int n, ...)
{
    va_list args;
    va_start(args, n);
    point3 sum = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
        sum = point3_add(sum, va_arg(args, point3));
    va_end(args);
    *out = sum;
}

point2 point2_sub(point2 a, point2 b)
{
    return {a.x - b.x, a.y - b.y};
}

// The length is not tested, so p must be non-zero; point3_normalize differs in this.
point2 point2_normalize(point2 p)
{
    const double len = std::hypot(p.x, p.y);
    return {p.x / len, p.y / len};
}

double sqr(double x)
{
    return x * x;
}

double fmax3(double a, double b, double c)
{
    return std::fmax(std::fmax(a, b), c);
}

// n = 0 gives 1 for any x, and a negative n gives 0 rather than a reciprocal.
double pow_int(double x, int n)
{
    if (n < 0)
        return 0.0;
    double r = 1.0;
    for (int i = 0; i < n; ++i)
        r *= x;
    return r;
}

void dvec_scale(double* v, int n, double factor)
{
    for (int i = 0; i < n; ++i)
        v[i] *= factor;
}

// Compares coordinate by coordinate with a tolerance that grows with the largest finite coordinate
// but is at least t. With t = 1e-6 and a largest coordinate of 200 the bound is 2e-4.
int points_coincide_tol(double t, point3 p, point3 q)
{
    const double coords[6] = {p.x, p.y, p.z, q.x, q.y, q.z};
    double largest = 1.0;
    for (double c : coords)
    {
        const double a = std::fabs(c);
        if (std::isfinite(a) && a > largest)
            largest = a;
    }
    const double bound = t * largest;
    for (int i = 0; i < 3; ++i)
    {
        const double diff = std::fabs(coords[i] - coords[i + 3]);
        // A zero bound asks for exact equality, which a strict diff < 0 could never grant. The
        // negated comparison makes a NaN difference count as distinct.
        if (bound == 0.0 ? coords[i] != coords[i + 3] : !(diff < bound))
            return 0;
    }
    return 1;
}

// The result is 0 at a and 1 at b, and p off the line gets the parameter of its perpendicular
// foot. a and b must differ, as the squared length of ab is the divisor.
double point3_line_param(point3 p, point3 a, point3 b)
{
    const point3 ab = point3_sub(b, a);
    return point3_dot(point3_sub(p, a), ab) / point3_dot(ab, ab);
}

// Dividing by n . n lets n have any non-zero length. For n = (0, 0, 2), d = -6 and p = (1, 1, 5),
// s is -1 and the result (1, 1, 3).
void point3_project_to_plane(point3* out, point3 n, double d, point3 p)
{
    const double s = -(point3_dot(n, p) + d) / point3_dot(n, n);
    *out = point3_add(p, point3_scale(s, n));
}

// The normal follows the right-hand rule through p1, p2, p3. Exactly collinear points whose cross
// product is zero leave a zero normal, as point3_normalize passes it through.
void plane_from_points3(plane3* out, point3 p1, point3 p2, point3 p3)
{
    const point3 n = point3_normalize(point3_cross(point3_sub(p2, p1), point3_sub(p3, p1)));
    out->n = n;
    out->d = -point3_dot(n, p1);
}

// Solves one matrix for the two right-hand sides v and w. The caller passes det, which must be
// m[0] m[3] - m[1] m[2], so a value it already has is not computed again.
void solve2x2_two_rhs(const double m[4], const double v[2], const double w[2], double x[2], double y[2],
                      double det)
{
    double largest = 0.0;
    for (int i = 0; i < 4; ++i)
        largest = std::fmax(largest, std::fabs(m[i]));
    int k = 0;
    const double mantissa = 2.0 * std::frexp(largest, &k); // largest = mantissa * 2^(k - 1)
    // A determinant grows with the square of the entries, so it is scaled by the square of their
    // power of two before the test. For largest = 8, k is 4 and the mantissa 1, and det is divided
    // by 64.
    if (std::ldexp(std::fabs(det) * mantissa, -2 * (k - 1)) < kTol)
    {
        const double r1 = m[0] * m[0] + m[1] * m[1];
        const double r2 = m[2] * m[2] + m[3] * m[3];
        // Nearly singular: only the row with the larger norm is kept, and the shortest vector
        // satisfying it is returned. For a matrix of ones with v = (2, 2), r is 2 and x is (1, 1).
        const int row = r2 > r1 ? 1 : 0;
        const double r = row ? r2 : r1;
        for (int i = 0; i < 2; ++i)
        {
            x[i] = m[2 * row + i] * v[row] / r;
            y[i] = m[2 * row + i] * w[row] / r;
        }
        return;
    }
    x[0] = (m[3] * v[0] - m[1] * v[1]) / det;
    x[1] = (m[0] * v[1] - m[2] * v[0]) / det;
    y[0] = (m[3] * w[0] - m[1] * w[1]) / det;
    y[1] = (m[0] * w[1] - m[2] * w[0]) / det;
}

// Returns 0 with two points a and b on the common line, or 1 with both unwritten when the planes
// are parallel or coincide. The planes are passed by value, so scaling them here does not reach
// the caller.
int plane_plane_intersect(point3* a, point3* b, int normals_unit, plane3 pa, plane3 pb)
{
    if (!normals_unit)
    {
        for (plane3* p : {&pa, &pb})
        {
            const double len = point3_norm(p->n);
            if (len >= kTol)
            {
                p->n = point3_scale(1.0 / len, p->n);
                // d must shrink with the normal, or the plane would move.
                p->d /= len;
            }
        }
    }
    if (std::fabs(std::fabs(point3_dot(pa.n, pb.n)) - 1.0) < kTol)
        return 1;

    // Fix the coordinate along which the line runs most steeply; the other
    // two, taken in cyclic order after it, make the determinant equal to
    // that component of the line's direction.
    const point3 dir = point3_cross(pa.n, pb.n);
    int fixed = 2;
    double best = std::isfinite(dir.z) ? std::fabs(dir.z) : -1.0;
    // The strict comparison lets z win a tie, then y; components that are not finite are passed
    // over.
    for (int i : {1, 0})
    {
        const double c = component(dir, i);
        if (std::isfinite(c) && std::fabs(c) > best)
        {
            best = std::fabs(c);
            fixed = i;
        }
    }
    const int u = (fixed + 1) % 3;
    const int v = (fixed + 2) % 3;
    const double m[4] = {component(pa.n, u), component(pa.n, v), component(pb.n, u), component(pb.n, v)};
    const double rhs0[2] = {-pa.d, -pb.d};
    // The first system sets the fixed coordinate to 0, the second to 1, which moves that normal
    // component to the right side. The planes x = 2 and y = 3 give a = (2, 3, 0) and b = (2, 3,
    // 1).
    const double rhs1[2] = {-pa.d - component(pa.n, fixed), -pb.d - component(pb.n, fixed)};
    double s0[2];
    double s1[2];
    solve2x2_two_rhs(m, rhs0, rhs1, s0, s1, component(dir, fixed));
    *a = {0.0, 0.0, 0.0};
    *b = {0.0, 0.0, 0.0};
    set_component(a, u, s0[0]);
    set_component(a, v, s0[1]);
    set_component(b, u, s1[0]);
    set_component(b, v, s1[1]);
    set_component(b, fixed, 1.0);
    return 0;
}

// Turns the plane about a coordinate axis through the origin by an angle in radians. A zero angle
// or an axis outside 0 to 2 copies the plane as it is.
void plane_rotate_axis(plane3* out, int axis, double angle, plane3 p)
{
    if (angle == 0.0 || axis < 0 || axis > 2)
    {
        *out = p;
        return;
    }
    double c = 0.0;
    double s = 0.0;
    cos_sin(angle, &c, &s);
    const point3 n = rotate_about_axis(p.n, axis, c, s);
    // With a unit normal, -d n lies on the plane; rotating that point along with the normal gives
    // the new offset.
    const point3 foot = rotate_about_axis(point3_scale(-p.d, p.n), axis, c, s);
    out->n = n;
    out->d = -point3_dot(n, foot);
}

void point3_angular_mean(point3* out, point3 p, point3 q, double t)
{
    p = point3_normalize(p);
    q = point3_normalize(q);
    const double c = point3_dot(p, q);
    // For equal directions the vector across would be close to zero and its direction meaningless,
    // so p is returned.
    if (std::fabs(c - 1.0) < kTol)
    {
        *out = p;
        return;
    }
    if (std::fabs(c + 1.0) < kTol)
    {
        print_warning("point3_angular_mean(): vectors P and Q point in opposite directions\n");
        *out = p;
        return;
    }
    // Spherical interpolation in the plane of p and q: turn p towards q by
    // the fraction t of the angle between them.
    const point3 across = point3_sub(q, point3_scale(c, p));
    // atan2 of sine and cosine stays accurate for small angles, where an arc cosine loses digits.
    const double theta = std::atan2(point3_norm(across), c);
    const point3 u = point3_normalize(across);
    *out = point3_add(point3_scale(std::cos(t * theta), p), point3_scale(std::sin(t * theta), u));
}

void plane_angular_mean(plane3* out, double t, plane3 a, plane3 b)
{
    point3 n;
    point3_angular_mean(&n, a.n, b.n, t);
    const point3 foot = point3_scale(-a.d, a.n);
    const double cos_ab = point3_dot(a.n, b.n);
    point3 x = foot;
    // Perpendicular planes: the foot of a cannot be moved along a's normal
    // onto b, so it stays the point of the mean plane.
    if (std::fabs(cos_ab) >= kTol)
    {
        // g is where the line through foot along a's normal meets b, hence the division by cos_ab.
        // For z = 0 and z = 4 with t = 0.25, g is (0, 0, 4), x is (0, 0, 1) and the resulting d is
        // -1.
        const point3 g = point3_sub(foot, point3_scale((point3_dot(b.n, foot) + b.d) / cos_ab, a.n));
        x = point3_lerp(foot, g, t);
    }
    out->n = n;
    out->d = -point3_dot(n, x);
}

// Builds a right-handed orthonormal frame whose third column is the given direction, which must
// not be zero. The second column always has z = 0 and the first completes the frame.
void frame_from_axis(mat3* out, double x, double y, double z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    if (std::fabs(len - 1.0) >= kTol)
    {
        x /= len;
        y /= len;
        z /= len;
    }
    double* m = out->m;
    if (std::fabs(x) < kTol && std::fabs(y) < kTol)
    {
        // Along the z axis the general formula would divide by almost zero. For a downward axis
        // the first and third columns are both negated, which keeps the determinant at +1.
        const double flip = z < 0.0 ? -1.0 : 1.0;
        const double identity[9] = {flip, 0, 0, 0, 1, 0, 0, 0, flip};
        for (int i = 0; i < 9; ++i)
            m[i] = identity[i];
        return;
    }
    const double e = std::sqrt(x * x + y * y);
    const double rows[9] = {x * z / e, -y / e, x, y * z / e, x / e, y, -e, 0.0, z};
    for (int i = 0; i < 9; ++i)
        m[i] = rows[i];
}

void rigid_transform_inverse(rigid3* out, const rigid3* in)
{
    const double* a = in->rot.m;
    const point3 t = in->t;
    rigid3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.rot.m[3 * i + j] = a[3 * j + i];
    // With row vectors, q = p R + t inverts to p = (q - t) R^T, so the new translation is -t R^T.
    // This holds only for an orthonormal R. Building the result in r allows out and in to be the
    // same object.
    r.t = {-(a[0] * t.x + a[1] * t.y + a[2] * t.z), -(a[3] * t.x + a[4] * t.y + a[5] * t.z),
           -(a[6] * t.x + a[7] * t.y + a[8] * t.z)};
    *out = r;
}

void triangle_scale_about_centroid(point3* p0, point3* p1, point3* p2, double s)
{
    // The centroid is taken before any vertex moves. s = 1 keeps the triangle up to rounding and s
    // = 0 collapses it to c.
    const point3 c = point3_scale(1.0 / 3.0, point3_add(point3_add(*p0, *p1), *p2));
    for (point3* p : {p0, p1, p2})
        *p = point3_add(c, point3_scale(s, point3_sub(*p, c)));
}

// Solves the second-order chain rule for f_uu, f_uv and f_vv. Each row of second holds the second
// derivatives of u, v and f for one pair of new parameters, in the order ss, st, tt; the
// first-derivative terms move to the right side. The map must have us vt - vs ut non-zero, as the
// determinant of m is its cube.
void second_derivs_reparam(double out[3], const double fd[2], const double jac[6], const double second[9])
{
    const double us = jac[0], vs = jac[1], ut = jac[3], vt = jac[4];
    const double m[9] = {us * us, 2 * us * vs, vs * vs,     us * ut, us * vt + vs * ut,
                         vs * vt, ut * ut,     2 * ut * vt, vt * vt};
    double rhs[3];
    for (int i = 0; i < 3; ++i)
        rhs[i] = second[3 * i + 2] - (fd[0] * second[3 * i] + fd[1] * second[3 * i + 1]);
    solve3x3(m, rhs, out);
}

// Finds the unit parameter direction whose image is the tangent t and, on request, how it changes
// along the curve with second derivative k. Returns 0 for a nearly vanishing surface derivative, 2
// when deriv was computed and reproduces k, and 1 otherwise.
int surface_curve_param_dir(const point3 frame[2], const point3 second[3], double dir[2], double* deriv,
                            point3 t, point3 k)
{
    const point3 su = frame[0];
    const point3 sv = frame[1];
    if (point3_norm(su) < 1e-6 || point3_norm(sv) < 1e-6)
        return 0;
    // Least squares over su and sv: a part of rhs normal to the surface does not influence the
    // result.
    auto solve_normal_equations = [&](point3 rhs, double x[2])
    {
        double m[4] = {point3_dot(su, su), point3_dot(su, sv), point3_dot(su, sv), point3_dot(sv, sv)};
        double b[2] = {point3_dot(rhs, su), point3_dot(rhs, sv)};
        solve2x2(m, b, x, 1e-15);
    };
    double ab[2];
    solve_normal_equations(t, ab);
    const double len = std::hypot(ab[0], ab[1]);
    dir[0] = ab[0] / len;
    dir[1] = ab[1] / len;
    if (!deriv)
        return 1;

    const double a = ab[0], b = ab[1];
    const point3 curvature_part =
        point3_add(point3_add(point3_scale(a * a, second[0]), point3_scale(2 * a * b, second[1])),
                   point3_scale(b * b, second[2]));
    double ce[2];
    // k consists of su a' + sv b' plus the curvature part, so removing the latter leaves a system
    // for (a', b').
    solve_normal_equations(point3_sub(k, curvature_part), ce);
    const double along = a * ce[0] + b * ce[1];
    const double len3 = len * len * len;
    // This differentiates ab / len by the quotient rule; the outer division by len makes it a rate
    // per unit length in the parameter plane.
    deriv[0] = (ce[0] / len - a * along / len3) / len;
    deriv[1] = (ce[1] / len - b * along / len3) / len;

    const point3 matched =
        point3_add(point3_add(point3_scale(ce[0], su), point3_scale(ce[1], sv)), curvature_part);
    return point3_distance(matched, k) < 1e-6 ? 2 : 1;
}

// Judges the turn at the leftmost vertex, the lowest one among ties, because a simple polygon
// cannot be reflex there. Returns 1 for counter-clockwise and -1 for clockwise; the unit square
// from (0, 0) by way of (1, 0) gives a cross product of 1.
int polygon2d_orientation(const double* pts, int n)
{
    double box[4];
    bbox2d_of_points(box, pts, n);
    const double e = 1e-12 * fmax3(box[1] - box[0], box[3] - box[2], 1.0);
    int f = 0;
    for (int i = 1; i < n; ++i)
    {
        const double x = pts[2 * i];
        const double y = pts[2 * i + 1];
        if (std::fabs(x - pts[2 * f]) < e)
        {
            if (y < pts[2 * f + 1])
                f = i;
        }
        else if (x < pts[2 * f])
            f = i;
    }
    const point2 pf = {pts[2 * f], pts[2 * f + 1]};
    const int next = (f + 1) % n;
    const int prev = (f + n - 1) % n;
    const point2 pn = {pts[2 * next], pts[2 * next + 1]};
    const point2 pp = {pts[2 * prev], pts[2 * prev + 1]};
    const point2 a = point2_normalize(point2_sub(pn, pf));
    const point2 b = point2_normalize(point2_sub(pp, pf));
    // The two edges run straight through the vertex, so their cross product is mostly rounding. On
    // the left side a counter-clockwise outline runs downwards, which the y comparison tests.
    if (std::fabs(a.x * b.x + a.y * b.y + 1.0) < 1e-9)
        return pn.y < pf.y ? 1 : -1;
    return a.x * b.y - a.y * b.x > 0.0 ? 1 : -1;
}

void bbox2d_of_points(double out[4], const double* pts, int n)
{
    // Starting inverted lets the first point set all four bounds, in the order xmin, xmax, ymin,
    // ymax. With n = 0 the box stays inverted, and fmin and fmax skip NaN coordinates.
    out[0] = out[2] = INFINITY;
    out[1] = out[3] = -INFINITY;
    for (int i = 0; i < n; ++i)
    {
        out[0] = std::fmin(out[0], pts[2 * i]);
        out[1] = std::fmax(out[1], pts[2 * i]);
        out[2] = std::fmin(out[2], pts[2 * i + 1]);
        out[3] = std::fmax(out[3], pts[2 * i + 1]);
    }
}

double bbox_max_extent(bbox3 box)
{
    return fmax3(box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin);
}
