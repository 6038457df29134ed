/*
 * Intersects lines and conics in the plane and tests whether points lie on a given arc. A conic is
 * six coefficients A to F of A x^2 + B x y + C y^2 + D x + E y + F = 1, so F - 1 is the constant
 * term wherever an equation is set to zero. A pair is intersected by eliminating x, solving a
 * polynomial in y, recovering x and polishing each point by Newton steps; a pair with a straight
 * line is solved directly. A query line against one arc takes its candidates from a quadratic and
 * keeps those that the arc test accepts. Polynomials are stored highest power first.
 */
#include "curves/conic.h"

#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "numerics/poly.h"
#include "numerics/poly_roots.h"
#include "curves/small_solvers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr double eps = 1e-13;
constexpr double pi = std::numbers::pi;

using point_list = double (*)[2];

// Array positions of the six coefficients; normalize loops from CB to CE and so relies on this
// order.
enum
{
    CA,
    CB,
    CC,
    CD,
    CE,
    CF
};

// The threshold is absolute, so the scale of the coefficients matters: a conic whose A, B and C
// are all 1e-14 counts as a line, whatever D and E are.
bool negligible(double v)
{
    return std::fabs(v) < eps;
}

bool is_linear(const double* q)
{
    return negligible(q[CA]) && negligible(q[CB]) && negligible(q[CC]);
}

// The common points of two conics found so far: at most four, from a
// quartic or from two quadratics of two roots each.
struct point_set
{
    // Eight slots hold four y values with two x values each, the largest yield of the quartic
    // branch. Equal points are not merged.
    double p[8][2];
    int n = 0;
};

// At most four real roots of a polynomial of degree up to 4.
struct root_set
{
    double r[4];
    int n = 0;
    const double* begin() const { return r; }
    const double* end() const { return r + n; }
};

// Copies the points into a list that carries its own length. Null stands both for no points and
// for failed allocation, so a caller cannot tell the two apart.
point_list make_list(const point_set& points)
{
    if (points.n == 0)
        return nullptr;
    auto list = static_cast<point_list>(hvec_new(uint64_t(points.n), 2 * sizeof(double)));
    if (list)
        for (int i = 0; i < points.n; ++i)
        {
            list[i][0] = points.p[i][0];
            list[i][1] = points.p[i][1];
        }
    return list;
}

// Divides by A so that A = 1, keeping the right-hand side 1.
void normalize(double* q)
{
    const double a = q[CA];
    for (int i = CB; i <= CE; ++i)
        q[i] /= a;
    // The constant term is F - 1, so that is what gets divided: (F - 1) / a + 1. For 4x^2 + 4y^2 =
    // 1, F goes from 0 to 0.75, which leaves x^2 + y^2 - 0.25 = 0.
    q[CF] = q[CF] / a - 1.0 / a + 1.0;
    q[CA] = 1.0;
}

// Roots x of q's equation at a given y: A x^2 + (B y + D) x + (C y^2 + E y + F - 1).
int x_roots(const double* q, double y, double x[2])
{
    return solve_quadratic(x, q[CA], q[CB] * y + q[CD], q[CC] * y * y + q[CE] * y + q[CF] - 1.0);
}

// Roots with a normalised x^2 coefficient, the discriminant snapped to 0
// within eps; 0 roots for a clearly negative one.
int monic_x_roots(const double* q, double y, double x[2])
{
    const double b = q[CB] * y + q[CD];
    const double c = q[CC] * y * y + q[CE] * y + q[CF] - 1.0;
    double disc = b * b - 4.0 * c;
    if (std::fabs(disc) < eps)
        disc = 0;
    if (disc < 0)
        return 0;
    const double r = std::sqrt(disc);
    // Both slots are filled even for a double root, because conic_pair_intersect loops over the
    // whole array.
    x[0] = (-b + r) / 2;
    x[1] = (-b - r) / 2;
    return 2;
}

root_set real_roots(const double* c, int degree)
{
    // Leading coefficients lost to cancellation would only add far roots.
    double scale = 0;
    for (int i = 0; i <= degree; ++i)
        scale = std::max(scale, std::fabs(c[i]));
    // The test is relative to the largest coefficient, so scaling the polynomial changes nothing.
    // A polynomial of zeros only is stripped to degree 0 and gives no roots, which is how two
    // identical conics end up with no points.
    while (degree > 0 && std::fabs(c[0]) <= eps * scale)
    {
        ++c;
        --degree;
    }
    root_set roots;
    int count = 0;
    // The solver hands back a buffer that is released here, after the roots are copied out.
    double* r = degree > 0 ? solve_poly(c, degree, &count, 1) : nullptr;
    if (r)
        for (int i = 0; i < count && i < 4; ++i)
            roots.r[roots.n++] = r[i];
    lib_free(r);
    return roots;
}

// The quartic in y after x = n(y) / d(y) (n of degree 2, d of degree 1) is
// put into the monic conic q: n^2 + (B y + D) n d + (C y^2 + E y + F - 1) d^2.
root_set substituted_roots(const double n[3], const double d[2], const double* q)
{
    // Multiplying the equation by d^2 clears the fraction. With x^2 + y^2 = 1 and the same circle
    // moved to centre (1, 0), n is 1 and d is 2, so x = 1/2 and the sum is 4y^2 - 3; real_roots
    // drops the two zero leading terms and y is plus or minus 0.866.
    double result[5] = {0, 0, 0, 0, 0};
    double nn[5], nd[4], bd[2] = {q[CB], q[CD]}, bnd[5], dd[3], cdd[5];
    const double quad[3] = {q[CC], q[CE], q[CF] - 1.0};
    poly_mul(n, 2, n, 2, nn);
    poly_mul(n, 2, d, 1, nd);
    poly_mul(bd, 1, nd, 3, bnd);
    poly_mul(d, 1, d, 1, dd);
    poly_mul(quad, 2, dd, 2, cdd);
    for (int i = 0; i < 5; ++i)
        result[i] = nn[i] + bnd[i] + cdd[i];
    return real_roots(result, 4);
}

// Callers divide without checking the denominator first; a zero one gives an infinity or NaN,
// which is dropped here.
void add_point(point_set& points, double x, double y)
{
    if (std::isfinite(x) && std::isfinite(y) && points.n < 8)
    {
        points.p[points.n][0] = x;
        points.p[points.n++][1] = y;
    }
}

double angle_between(double ax, double ay, double bx, double by)
{
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A vector without a usable direction gives NaN. The comparison with pi in conic_arc_contains
    // is then false, and the arc is not taken the long way.
    if (la < eps || lb < eps)
        return std::numeric_limits<double>::quiet_NaN();
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    return std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0));
}

double angle_around(double px, double py, double rx, double ry)
{
    double a = std::atan2(py - ry, px - rx);
    if (a < 0)
        a += 2 * pi;
    // Angles run from 0 up to 2 pi; a value within eps of a full turn becomes 0, so that a
    // direction along the positive x axis has one value despite rounding.
    if (std::fabs(a - 2 * pi) < eps)
        a = 0;
    return a;
}

// Residual of a scaled conic (A..E, F - 1) at a point, and its gradient.
double residual(const double* q, double x, double y, double grad[2])
{
    grad[0] = 2 * q[CA] * x + q[CB] * y + q[CD];
    grad[1] = q[CB] * x + 2 * q[CC] * y + q[CE];
    return q[CA] * x * x + q[CB] * x * y + q[CC] * y * y + q[CD] * x + q[CE] * y + q[CF];
}

void scaled_form(const double* in, double out[6])
{
    std::copy(in, in + 6, out);
    // From here on the last slot holds F - 1, which is why residual adds it without subtracting 1.
    out[CF] -= 1.0;
    double largest = 0;
    for (int i = 0; i < 6; ++i)
        if (std::isfinite(out[i]) && out[i] != 0)
            largest = std::max(largest, std::fabs(out[i]));
    // With the largest coefficient brought to 1, the residuals of two conics are comparable and
    // neither dominates the norm in conic_pair_refine.
    if (largest > 0)
        for (int i = 0; i < 6; ++i)
            out[i] /= largest;
}

// Intersections with the frame's ellipse x'^2 / a^2 + y'^2 / b^2 = 1, the
// line given by a point and a direction.
int ellipse_points(double out[2][2], const conic_frame& f, double px, double py, double dx, double dy)
{
    const double c = std::cos(f.theta), s = std::sin(f.theta);
    // Into the frame: translate by the centre, turn by -theta.
    const double lx = c * (px - f.cx) + s * (py - f.cy), ly = -s * (px - f.cx) + c * (py - f.cy);
    double ux = c * dx + s * dy, uy = -s * dx + c * dy;
    // The direction is brought to unit length, so the parameter t is a distance along the line.
    // The direction must not be zero.
    const double len = std::hypot(ux, uy);
    ux /= len;
    uy /= len;
    const double ia = 1 / (f.a * f.a), ib = 1 / (f.b * f.b);
    const double qa = ux * ux * ia + uy * uy * ib;
    const double qb = 2 * (lx * ux * ia + ly * uy * ib);
    const double qc = lx * lx * ia + ly * ly * ib - 1;
    double disc = qb * qb - 4 * qa * qc;
    if (std::fabs(disc) < eps)
        disc = 0;
    if (disc < 0)
        return 0;
    const double r = std::sqrt(disc);
    const double ts[2] = {(-qb + r) / (2 * qa), (-qb - r) / (2 * qa)};
    // A tangent line, with the discriminant snapped to 0, yields one point rather than the same
    // one twice.
    const int n = disc == 0 ? 1 : 2;
    for (int i = 0; i < n; ++i)
    {
        const double x = lx + ts[i] * ux, y = ly + ts[i] * uy;
        out[i][0] = f.cx + c * x - s * y;
        out[i][1] = f.cy + s * x + c * y;
    }
    return n;
}
} // namespace

int conic_arc_contains(double px, double py, double x0, double y0, double x1, double y1, const conic_frame& f)
{
    // The ends are accepted first, since rounding in the angle or length comparisons below could
    // otherwise reject them.
    if ((std::fabs(px - x0) < eps && std::fabs(py - y0) < eps) ||
        (std::fabs(px - x1) < eps && std::fabs(py - y1) < eps))
        return 1;
    if (f.straight)
    {
        // Only the position along the chord is checked, from 0 at the first end to u1 at the
        // second; the distance from the chord is not, so the point must already lie on its line.
        const double phi = std::atan2(y1 - y0, x1 - x0);
        const double u = (px - x0) * std::cos(phi) + (py - y0) * std::sin(phi);
        const double u1 = (x1 - x0) * std::cos(phi) + (y1 - y0) * std::sin(phi);
        return 0 <= u && u <= u1 ? 1 : 0;
    }
    double rx = f.cx, ry = f.cy;
    bool long_way = false;
    if (f.coeffs)
    {
        const double* q = f.coeffs;
        const double disc = q[CB] * q[CB] - 4 * q[CA] * q[CC];
        const bool hyperbola = disc > 0 && !negligible(disc);
        const bool parabola = negligible(disc);
        // A point on the far side of (cx, cy) from (vx, vy) belongs to the other branch, although
        // it satisfies the same equation.
        if (hyperbola && (px - f.cx) * (f.vx - f.cx) + (py - f.cy) * (f.vy - f.cy) < 0)
            return 0;
        if (hyperbola || parabola)
        {
            // Open curves are viewed from (vx, vy) instead of the centre. The signs of s0 and s1
            // tell on which side of the line through both reference points each end lies; only
            // ends on opposite sides can make the arc sweep more than pi.
            const double wx = f.vx - f.cx, wy = f.vy - f.cy;
            const double s0 = (x0 - f.cx) * wy - (y0 - f.cy) * wx;
            const double s1 = (x1 - f.cx) * wy - (y1 - f.cy) * wx;
            if ((s0 > 0 && s1 < 0) || (s0 < 0 && s1 > 0))
                long_way = angle_between(x0 - f.vx, y0 - f.vy, -wx, -wy) +
                               angle_between(x1 - f.vx, y1 - f.vy, -wx, -wy) >
                           pi;
            rx = f.vx;
            ry = f.vy;
        }
    }
    // Taking the smaller and larger end angle makes the result independent of the order of the
    // ends.
    const double a = angle_around(px, py, rx, ry);
    const double a0 = angle_around(x0, y0, rx, ry);
    const double a1 = angle_around(x1, y1, rx, ry);
    const int inside = std::min(a0, a1) <= a && a <= std::max(a0, a1) ? 1 : 0;
    const double span = std::fabs(a0 - a1);
    // The range between the end angles or its complement is chosen, whichever has the wanted
    // sweep. Ends at 10 and 350 degrees span 340, so the complement is used and a point at 0 is
    // inside.
    if (!long_way)
        return span < pi ? inside : 1 - inside;
    // On a branch opening upward with ends seen at 45 and 135 degrees, points near the vertex are
    // seen near 0 or 180, so the complement of the 90 degree span is the right one.
    return span >= pi ? inside : 1 - inside;
}

int quadric_section_point(double out[2][2], double x0, double y0, double x1, double y1,
                          const conic_line& line, const conic_frame& f)
{
    // A finite xv selects the line x = xv; otherwise the line is y = m x + c, so xv must be
    // non-finite for it to be used.
    const bool vertical = std::isfinite(line.xv);
    // Two points of the query line.
    const double g1x = vertical ? line.xv : 0, g1y = vertical ? 0 : line.c;
    const double g2x = vertical ? line.xv : 1, g2y = vertical ? 1 : line.m + line.c;
    if (f.straight)
    {
        // Equates a point of the query line, at parameter s, with a point of the segment, at
        // parameter r. For y = 0 and the segment from (2, -1) to (2, 1) this gives s = 2 and r =
        // 0.5, hence (2, 0).
        double a[4] = {g2x - g1x, -(x1 - x0), g2y - g1y, -(y1 - y0)};
        double b[2] = {x0 - g1x, y0 - g1y};
        double sr[2];
        if (solve2x2(a, b, sr, 1e-15) != 0)
            return 0;
        const double r = sr[1];
        // Only r is limited, as the query line is infinite; eps keeps hits at the segment's ends.
        if (!(std::fabs(r) < eps || std::fabs(r - 1) < eps || (0 < r && r < 1)))
            return 0;
        out[0][0] = g1x + sr[0] * (g2x - g1x);
        out[0][1] = g1y + sr[0] * (g2y - g1y);
        return 1;
    }
    double candidates[2][2];
    int n = 0;
    if (const double* q = f.coeffs)
    {
        double roots[2];
        if (vertical)
        {
            // With x fixed, the conic is a quadratic in y.
            n = solve_quadratic(roots, q[CC], q[CB] * line.xv + q[CE],
                                q[CA] * line.xv * line.xv + q[CD] * line.xv + q[CF] - 1);
            for (int i = 0; i < n; ++i)
            {
                candidates[i][0] = line.xv;
                candidates[i][1] = roots[i];
            }
        }
        else
        {
            const double m = line.m, c = line.c;
            // Putting y = m x + c into the conic leaves a quadratic in x.
            n = solve_quadratic(roots, q[CA] + q[CB] * m + q[CC] * m * m,
                                q[CB] * c + 2 * q[CC] * m * c + q[CD] + q[CE] * m,
                                q[CC] * c * c + q[CE] * c + q[CF] - 1);
            for (int i = 0; i < n; ++i)
            {
                candidates[i][0] = roots[i];
                candidates[i][1] = m * roots[i] + c;
            }
        }
    }
    else
        n = ellipse_points(candidates, f, g1x, g1y, g2x - g1x, g2y - g1y);
    // Candidates lie on the full conic, so each is tested against the arc; up to two are packed at
    // the front of out.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (conic_arc_contains(candidates[i][0], candidates[i][1], x0, y0, x1, y1, f))
        {
            out[kept][0] = candidates[i][0];
            out[kept++][1] = candidates[i][1];
        }
    return kept;
}

point_list line_conic_intersect(const double l[6], const double q[6])
{
    point_set points;
    double roots[2];
    int n = 0;
    // Without a y term the line is vertical and cannot be written as y = k x + d.
    if (negligible(l[CE]))
    {
        const double x = (1 - l[CF]) / l[CD];
        n = solve_quadratic(roots, q[CC], q[CB] * x + q[CE], q[CA] * x * x + q[CD] * x + q[CF] - 1);
        for (int i = 0; i < n; ++i)
            add_point(points, x, roots[i]);
    }
    else
    {
        // For x + y = 1 and the unit circle, k is -1 and d is 1; the quadratic is 2x^2 - 2x = 0,
        // giving (0, 1) and (1, 0).
        const double k = -l[CD] / l[CE], d = (1 - l[CF]) / l[CE];
        n = solve_quadratic(roots, q[CA] + q[CB] * k + q[CC] * k * k,
                            q[CB] * d + 2 * q[CC] * k * d + q[CD] + q[CE] * k,
                            q[CC] * d * d + q[CE] * d + q[CF] - 1);
        for (int i = 0; i < n; ++i)
            add_point(points, roots[i], k * roots[i] + d);
    }
    return make_list(points);
}

point_list conic_pair_intersect(const double p_in[6], const double o_in[6])
{
    // Normalising changes the coefficients, so it works on copies.
    double p[6], o[6];
    std::copy(p_in, p_in + 6, p);
    std::copy(o_in, o_in + 6, o);
    // Lines are sorted out first, because the elimination below needs a second-degree term in both
    // conics. Parallel lines have no unique solution and give null.
    if (is_linear(p) && is_linear(o))
    {
        const double a[4] = {p[CD], p[CE], o[CD], o[CE]};
        const double b[2] = {1 - p[CF], 1 - o[CF]};
        double x[2];
        if (solve2x2_copy(a, b, x) != 0)
            return nullptr;
        point_set one;
        add_point(one, x[0], x[1]);
        return make_list(one);
    }
    if (is_linear(p))
        return line_conic_intersect(p, o);
    if (is_linear(o))
        return line_conic_intersect(o, p);

    point_set points;
    const bool p_quadratic = !negligible(p[CA]), o_quadratic = !negligible(o[CA]);
    if (p_quadratic && o_quadratic)
    {
        normalize(p);
        normalize(o);
        // Subtracting the equations gives x (beta y + delta) = -(gamma y^2 + eps y + phi).
        const double n[3] = {-(p[CC] - o[CC]), -(p[CE] - o[CE]), -(p[CF] - o[CF])};
        const double d[2] = {p[CB] - o[CB], p[CD] - o[CD]};
        // x is not computed as n / d, since d vanishes when B and D agree, as for two circles
        // centred on the same vertical. Instead both conics are solved for x at this y, and a
        // value they share is a common point.
        for (double y : substituted_roots(n, d, p))
        {
            double xp[2], xo[2];
            if (monic_x_roots(p, y, xp) == 0 || monic_x_roots(o, y, xo) == 0)
                continue;
            for (double x : xp)
                for (double other : xo)
                {
                    const double diff = std::fabs(x - other);
                    // The tolerance grows with the size of the roots: near 2000 a difference of
                    // 0.001 still matches, near 1 it does not.
                    if (diff == 0 || diff < 1e-6 * std::max({1.0, std::fabs(x), std::fabs(other)}) ||
                        diff < 1e-6)
                    {
                        add_point(points, x, y);
                        // Leaves only the inner loop, so each root of p is added at most once per
                        // y while its other root is still tried.
                        break;
                    }
                }
        }
    }
    else if (p_quadratic || o_quadratic)
    {
        double* q = p_quadratic ? p : o;
        const double* r = p_quadratic ? o : p;
        normalize(q);
        // Here r has no x at all and fixes y alone; dividing by its zero denominator would be
        // meaningless, so x comes from q.
        if (negligible(r[CB]) && negligible(r[CD]))
        {
            double ys[2];
            const int n = solve_quadratic(ys, r[CC], r[CE], r[CF] - 1);
            for (int i = 0; i < n; ++i)
            {
                double xs[2];
                const int m = x_roots(q, ys[i], xs);
                for (int j = 0; j < m; ++j)
                    add_point(points, xs[j], ys[i]);
            }
        }
        else
        {
            // r is linear in x, so it gives x = n(y) / d(y) directly, which is then put into q.
            const double n[3] = {-r[CC], -r[CE], 1 - r[CF]};
            const double d[2] = {r[CB], r[CD]};
            for (double y : substituted_roots(n, d, q))
                add_point(points, poly_eval(n, 2, y) / poly_eval(d, 1, y), y);
        }
    }
    else if (negligible(p[CB]) && negligible(p[CD]))
    {
        // p fixes y without x, and o, being linear in x, then supplies it.
        double ys[2];
        const int n = solve_quadratic(ys, p[CC], p[CE], p[CF] - 1);
        for (int i = 0; i < n; ++i)
            add_point(points, -(o[CC] * ys[i] * ys[i] + o[CE] * ys[i] + o[CF] - 1) / (o[CB] * ys[i] + o[CD]),
                      ys[i]);
    }
    else
    {
        // Both linear in x: x = -(C y^2 + E y + F - 1) / (B y + D); equate.
        const double np[3] = {p[CC], p[CE], p[CF] - 1}, dp[2] = {p[CB], p[CD]};
        const double no[3] = {o[CC], o[CE], o[CF] - 1}, dn[2] = {o[CB], o[CD]};
        // Cross-multiplying the two fractions gives a cubic. For x y = 1 and x = y^2 it is 1 -
        // y^3, so y = 1 and x = 1. If only o lacks x, dn is zero and the roots of o's own
        // quadratic are among those of the product.
        double a[4], b[4], cubic[4];
        poly_mul(np, 2, dn, 1, a);
        poly_mul(no, 2, dp, 1, b);
        for (int i = 0; i < 4; ++i)
            cubic[i] = a[i] - b[i];
        for (double y : real_roots(cubic, 3))
            add_point(points, -poly_eval(np, 2, y) / poly_eval(dp, 1, y), y);
    }
    point_list list = make_list(points);
    // p and o may have been normalised by now, but they still describe the same curves, so they
    // serve for polishing.
    if (list)
        conic_pair_refine(list, p, o);
    return list;
}

// Moves each point in place towards a common zero of both conics by Newton's method; the number
// and order of points stay the same.
void conic_pair_refine(point_list points, const double p_in[6], const double o_in[6])
{
    double p[6], o[6];
    scaled_form(p_in, p);
    scaled_form(o_in, o);
    for (uint64_t i = 0; i < hvec_size(points); ++i)
    {
        double x = points[i][0], y = points[i][1];
        double gp[2], go[2];
        double rp = residual(p, x, y, gp), ro = residual(o, x, y, go);
        const double start = std::hypot(rp, ro);
        double norm = start;
        for (int step = 0; step < 5 && norm >= 4.440892098500626e-16; ++step)
        {
            // The two gradients are the rows of the Jacobian, and the solution d is the correction
            // to subtract.
            const double a[4] = {gp[0], gp[1], go[0], go[1]};
            const double b[2] = {rp, ro};
            double d[2];
            solve2x2_copy(a, b, d);
            x -= d[0];
            y -= d[1];
            rp = residual(p, x, y, gp);
            ro = residual(o, x, y, go);
            norm = std::hypot(rp, ro);
        }
        // Only an improved point is written back. If the steps diverge or produce NaN, the
        // comparison fails and the starting point stays.
        if (norm < start)
        {
            points[i][0] = x;
            points[i][1] = y;
        }
    }
}
