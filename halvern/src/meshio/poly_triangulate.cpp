/*
 * Cuts a small polygon into n - 2 triangles by clipping ears, preferring the cut whose angles are
 * furthest from flat or needle-thin. The 3D entry projects onto a plane and calls the 2D one,
 * which can first test the outline for crossings and then starts the clipping. If no ear can be
 * found, the work is redone once on the reversed outline, which handles clockwise input. The
 * result is an hvec of index triples into the input, or null on failure.
 */
#include "meshio/poly_triangulate.h"

#include "curves/small_solvers.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"

#include <cmath>
#include <cstring>

namespace
{
// An absolute tolerance, applied both to parameters along a segment and to coordinate differences,
// so it does not scale with the size of the polygon.
constexpr double param_tol = 1e-13;

bool near0(double x)
{
    return std::fabs(x) < param_tol;
}
bool near1(double x)
{
    return std::fabs(x - 1) < param_tol;
}

double cross(const double u[2], const double v[2])
{
    return u[0] * v[1] - u[1] * v[0];
}

// The turn from edge prev into edge next, as the interior angle in (0, pi)
// at a convex corner of a counter-clockwise outline, negative at a reflex one.
double corner_angle(const double prev[2], const double next[2])
{
    // Only next is scaled to unit length, as the length of prev cancels in atan2; a zero-length
    // edge is left as it is to avoid dividing by zero. Going along (1, 0) and then (0, 1) gives
    // pi/2, while turning to (0, -1) gives -pi/2.
    const double len = std::hypot(next[0], next[1]);
    const double unit[2] = {len > 0 ? next[0] / len : next[0], len > 0 ? next[1] / len : next[1]};
    return std::atan2(-cross(unit, prev), -(unit[0] * prev[0] + unit[1] * prev[1]));
}

// Where a parameter lies on its segment: outside, at 0, inside, at 1.
enum class place
{
    outside,
    start,
    inside,
    end
};

// The ends are tested first, so a parameter of -1e-14 counts as the start and not as outside.
place classify(double s)
{
    if (near0(s))
        return place::start;
    if (near1(s))
        return place::end;
    return s > 0 && s < 1 ? place::inside : place::outside;
}

// Parameter of q along the line a + s c, or false when q is off the line.
bool param_on_line(const double a[2], const double c[2], const double q[2], double* s)
{
    const double dx = q[0] - a[0];
    const double dy = q[1] - a[1];
    // Divides by the x component unless it is near zero, then by y. With x usable, the point found
    // is compared with q in y to see whether q is on the line.
    if (std::fabs(c[0]) >= param_tol)
    {
        *s = dx / c[0];
        if (std::fabs(c[1]) >= param_tol)
            return std::fabs(a[1] + *s * c[1] - q[1]) < param_tol;
        return std::fabs(dy) < param_tol;
    }
    if (std::fabs(dx) >= param_tol)
        return false;
    if (std::fabs(c[1]) >= param_tol)
    {
        *s = dy / c[1];
        return true;
    }
    // A segment of zero length: only its own point lies on it.
    *s = 0;
    return std::fabs(dy) < param_tol;
}

// Four parallel arrays sharing one block. Only the first m entries are current, and removing a
// corner shifts all four together.
struct ear_state
{
    double (*p)[2]; // current corners
    double (*e)[2]; // edge k runs from corner k to corner k + 1
    double* angle;  // angle at each corner
    int32_t* index; // input index of each corner
};

// Declared ahead because clip_ears and clip_reversed call each other. A nonzero reversed marks the
// second attempt and ends the recursion there.
int32_t (*clip_ears(const double (*points)[2], int32_t n, int reversed))[3];

// Ear clipping on the reversed outline, mapped back to the input order.
int32_t (*clip_reversed(const double (*points)[2], int32_t n))[3]
{
    auto rev = static_cast<double(*)[2]>(lib_malloc(sizeof(double[2]) * size_t(n)));
    if (!rev)
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
    {
        rev[i][0] = points[n - 1 - i][0];
        rev[i][1] = points[n - 1 - i][1];
    }
    auto tris = clip_ears(rev, n, 1);
    lib_free(rev);
    if (!tris)
        return nullptr;
    const int32_t count = int32_t(hvec_size(tris));
    for (int32_t t = 0; t < count; ++t)
    {
        // Corner i of the reversed outline is input corner n - 1 - i. Swapping the first and last
        // as well makes the triangle follow the input order: with n = 5, triangle 0 1 2 becomes 2
        // 3 4.
        const int32_t i = tris[t][0];
        const int32_t j = tris[t][1];
        const int32_t k = tris[t][2];
        tris[t][0] = n - 1 - k;
        tris[t][1] = n - 1 - j;
        tris[t][2] = n - 1 - i;
    }
    return tris;
}

int32_t (*clip_ears(const double (*points)[2], int32_t n, int reversed))[3]
{
    // Each pass of the loop yields one triangle and the last three corners one more, exactly n -
    // 2, so n must be at least 3.
    auto tris = static_cast<int32_t(*)[3]>(hvec_new(uint64_t(n - 2), sizeof(int32_t[3])));
    const size_t bytes = size_t(n) * (2 * sizeof(double[2]) + sizeof(double) + sizeof(int32_t));
    auto block = static_cast<char*>(lib_malloc(bytes));
    if (!tris || !block)
    {
        hvec_free(tris);
        lib_free(block);
        return nullptr;
    }
    ear_state s;
    // The double arrays come first and the int32_t array last, which keeps each of them aligned
    // without padding.
    s.p = reinterpret_cast<double(*)[2]>(block);
    s.e = s.p + n;
    s.angle = reinterpret_cast<double*>(s.e + n);
    s.index = reinterpret_cast<int32_t*>(s.angle + n);
    std::memcpy(s.p, points, sizeof(double[2]) * size_t(n));
    int32_t m = n;
    for (int32_t k = 0; k < m; ++k)
    {
        s.index[k] = k;
        const int32_t next = (k + 1) % m;
        s.e[k][0] = s.p[next][0] - s.p[k][0];
        s.e[k][1] = s.p[next][1] - s.p[k][1];
    }
    for (int32_t k = 0; k < m; ++k)
        s.angle[k] = corner_angle(s.e[(k + m - 1) % m], s.e[k]);

    int32_t made = 0;
    while (m > 3)
    {
        int32_t best = -1;
        double best_score = 0;
        double best_prev_angle = 0;
        double best_next_angle = 0;
        double best_d[2] = {0, 0};
        for (int32_t k = 0; k < m; ++k)
        {
            if (!(s.angle[k] > 0))
                continue;
            const int32_t km1 = (k + m - 1) % m;
            const int32_t kp1 = (k + 1) % m;
            const int32_t km2 = (k + m - 2) % m;
            // d is the diagonal that would replace the two edges at k. From it come the angles
            // left at both neighbours after the cut, and the two other angles of the triangle
            // being cut off.
            const double d[2] = {s.p[kp1][0] - s.p[km1][0], s.p[kp1][1] - s.p[km1][1]};
            const double minus_d[2] = {-d[0], -d[1]};
            const double next_angle = corner_angle(d, s.e[kp1]);
            const double prev_angle = corner_angle(s.e[km2], d);
            const double tri_next = corner_angle(s.e[k], minus_d);
            const double tri_prev = corner_angle(minus_d, s.e[km1]);
            // The score is the least distance of these five angles from 0 or pi, with magnitudes
            // taken because a neighbour may be reflex. A corner of a square scores pi/4: its own
            // angle is pi/2, but the cut triangle has two of pi/4.
            double score = std::fmin(s.angle[k], M_PI - s.angle[k]);
            for (double a : {next_angle, prev_angle, tri_next, tri_prev})
                score = std::fmin(score, std::fmin(std::fabs(a), M_PI - std::fabs(a)));
            // Starting from 0 with a strict comparison excludes flat corners, and it spares the
            // point tests below for corners that cannot win.
            if (!(score > best_score))
                continue;
            bool valid = true;
            // Walks the corners outside the candidate triangle, from k + 2 round to k - 2. One
            // lying inside it, on an edge or on a vertex rules the ear out.
            for (int32_t j = (k + 2) % m; j != km1 && valid; j = (j + 1) % m)
                valid = point_in_triangle2d(s.p[km1], s.p[k], s.p[kp1], s.p[j]) == 0;
            if (!valid)
                continue;
            best = k;
            best_score = score;
            best_prev_angle = prev_angle;
            best_next_angle = next_angle;
            best_d[0] = d[0];
            best_d[1] = d[1];
        }
        // The triangles made so far are dropped, and the retry starts from the untouched input
        // points.
        if (best < 0)
        {
            hvec_free(tris);
            lib_free(block);
            if (reversed)
            {
                print_warning("triangulate_small_poly(): error in input vertices\n");
                return nullptr;
            }
            return clip_reversed(points, n);
        }
        const int32_t km1 = (best + m - 1) % m;
        const int32_t kp1 = (best + 1) % m;
        tris[made][0] = s.index[km1];
        tris[made][1] = s.index[best];
        tris[made][2] = s.index[kp1];
        ++made;
        // Clipping changes only the edge leaving the previous corner and the angles at the two
        // neighbours. They are updated before the arrays shift, while km1 and kp1 still refer to
        // the old positions.
        s.e[km1][0] = best_d[0];
        s.e[km1][1] = best_d[1];
        s.angle[km1] = best_prev_angle;
        s.angle[kp1] = best_next_angle;
        const size_t tail = size_t(m - best - 1);
        std::memmove(s.p + best, s.p + best + 1, tail * sizeof(double[2]));
        std::memmove(s.e + best, s.e + best + 1, tail * sizeof(double[2]));
        std::memmove(s.angle + best, s.angle + best + 1, tail * sizeof(double));
        std::memmove(s.index + best, s.index + best + 1, tail * sizeof(int32_t));
        --m;
    }
    // The last three corners form a triangle without any further test.
    tris[made][0] = s.index[0];
    tris[made][1] = s.index[1];
    tris[made][2] = s.index[2];
    lib_free(block);
    return tris;
}
} // namespace

// Solves q = c + l (a - c) + mu (b - c) and returns 0 outside, 1 inside, 2 on an edge and 3 at a
// corner. With a = (1, 0), b = (0, 1), c = (0, 0), the point (0.25, 0.25) gives 1 and (0.5, 0.5)
// gives 2.
int point_in_triangle2d(const double a[2], const double b[2], const double c[2], const double q[2])
{
    const double m[4] = {a[0] - c[0], b[0] - c[0], a[1] - c[1], b[1] - c[1]};
    const double rhs[2] = {q[0] - c[0], q[1] - c[1]};
    double x[2];
    solve2x2_copy(m, rhs, x);
    const double l = x[0];
    const double mu = x[1];
    // The near-zero and near-one cases come before the plain comparisons, so rounding does not
    // turn a point on the border into one inside or outside.
    if (near0(l))
    {
        if (near0(mu) || near1(mu))
            return 3;
        return mu > 0 && mu < 1 ? 2 : 0;
    }
    if (near1(l))
        return near0(mu) ? 3 : 0;
    if (near0(mu))
        return l > 0 && l < 1 ? 2 : 0;
    const bool positive = l > 0 && mu > 0;
    if (near1(l + mu))
        return positive ? 2 : 0;
    return positive && l + mu < 1 ? 1 : 0;
}

// Returns 2 and a common point when the segments meet, touching at an end included, and 0
// otherwise, in which case point is left unwritten.
int segment2d_intersect_test(const segment2d* s, const segment2d* t, double point[2])
{
    const double c[2] = {s->b[0] - s->a[0], s->b[1] - s->a[1]};
    const double dt[2] = {t->b[0] - t->a[0], t->b[1] - t->a[1]};
    // a0 + s c = b0 + t dt  <=>  s c - t dt = b0 - a0
    const double m[4] = {c[0], -dt[0], c[1], -dt[1]};
    const double rhs[2] = {t->a[0] - s->a[0], t->a[1] - s->a[1]};
    double x[2];
    if (solve2x2_copy(m, rhs, x) == 0)
    {
        if (classify(x[0]) == place::outside || classify(x[1]) == place::outside)
            return 0;
        point[0] = s->a[0] + x[0] * c[0];
        point[1] = s->a[1] + x[0] * c[1];
        return 2;
    }
    // Reached when the solver reports failure, as for parallel segments. Both ends of t must lie
    // on the line of s, and are then compared as parameters along s.
    double s0 = 0;
    double s1 = 0;
    if (!param_on_line(s->a, c, t->a, &s0) || !param_on_line(s->a, c, t->b, &s1))
        return 0;
    const bool in0 = classify(s0) != place::outside;
    const bool in1 = classify(s1) != place::outside;
    double at;
    // With both ends of t within s the middle of the overlap is reported, with one that end. Ends
    // on opposite sides, say -1 and 2, mean that t covers s, and the middle of s is used.
    if (in0)
        at = in1 ? (s0 + s1) / 2 : s0;
    else if (in1)
        at = s1;
    else if ((s0 > 1 && s1 > 1) || (s0 < 0 && s1 < 0))
        return 0;
    else
        at = 0.5;
    point[0] = s->a[0] + at * c[0];
    point[1] = s->a[1] + at * c[1];
    return 2;
}

int32_t (*triangulate_small_poly(const double (*points)[2], int32_t n, int32_t check))[3]
{
    if (!points || n < 3)
        return nullptr;
    if (check)
    {
        double hit[2];
        // Neighbouring edges share a corner, which would count as a meeting, so j starts two
        // further on, and the first and last edges are skipped as a pair. As i stays below n - 2
        // here, i + 1 needs no wrap.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = i + 2; j < n; ++j)
            {
                if (i == 0 && j == n - 1)
                    continue;
                const segment2d a = {{points[i][0], points[i][1]}, {points[i + 1][0], points[i + 1][1]}};
                const int32_t j1 = (j + 1) % n;
                const segment2d b = {{points[j][0], points[j][1]}, {points[j1][0], points[j1][1]}};
                if (segment2d_intersect_test(&a, &b, hit))
                {
                    print_warning("triangulate_small_poly(): polygon intersects self\n");
                    return nullptr;
                }
            }
    }
    return clip_ears(points, n, 0);
}

int32_t (*triangulate_small_poly3d(const double (*points)[3], int32_t n, int32_t check,
                                   const double normal[3]))[3]
{
    if (!points || !normal || n < 3)
        return nullptr;
    double x[3] = {points[1][0] - points[0][0], points[1][1] - points[0][1], points[1][2] - points[0][2]};
    const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    if (len > 0)
        for (double& c : x)
            c /= len;
    // y is normal cross x, so an outline that runs counter-clockwise seen from the tip of the
    // normal does so in the plane too. A normal that is not of unit length stretches the flat y
    // axis and so alters the angles being scored.
    const double y[3] = {normal[1] * x[2] - normal[2] * x[1], normal[2] * x[0] - normal[0] * x[2],
                         normal[0] * x[1] - normal[1] * x[0]};
    auto flat = static_cast<double(*)[2]>(lib_malloc(sizeof(double[2]) * size_t(n)));
    if (!flat)
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
    {
        const double d[3] = {points[i][0] - points[0][0], points[i][1] - points[0][1],
                             points[i][2] - points[0][2]};
        flat[i][0] = d[0] * x[0] + d[1] * x[1] + d[2] * x[2];
        flat[i][1] = d[0] * y[0] + d[1] * y[1] + d[2] * y[2];
    }
    // The triangles hold indices and no coordinates, so the flat points can be freed and the
    // result applies to the 3D input directly.
    auto tris = triangulate_small_poly(flat, n, check);
    lib_free(flat);
    return tris;
}
