// Hermite spans and circular arcs built as curved edges.
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_hermite.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_deriv2.h"
#include "curves/cedge_tangent.h"
#include "curves/circle_arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
// Packs a position for the evaluators: the segment index travels in the record, so they are handed
// the head of the chain and not c + i.
cedge_point_rec rec(const cedge* c, int i, double t)
{
    const point3 p = cedge_seg_point_final(c + i, t);
    cedge_point_rec r{};
    r.p[0] = p.x, r.p[1] = p.y, r.p[2] = p.z;
    r.t = t;
    r.seg = i;
    r.deriv_flag = 1;
    return r;
}

// Unit tangent and curvature vector of the span at t against the data.
void expect_end_data(const cedge* c, int i, double t, const double* P, const double* T, const double* S)
{
    // P, T and S are read as three components, so planar data must be padded with z = 0. S may be
    // null, which ends the check after the tangent.
    const cedge_point_rec r = rec(c, i, t);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(r.p[k], P[k], 1e-12) << i << " " << t;
    double d[3];
    cedge_tangent(d, c, r);
    // Only directions are compared, since a span may run at another speed than T. A reversed
    // tangent still fails, because the sign is kept.
    const double dn = std::hypot(d[0], d[1], d[2]), tn = std::hypot(T[0], T[1], T[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(d[k] / dn, T[k] / tn, 1e-12);
    if (!S)
        return;
    cedge_point_rec a = r;
    // The flag set by rec is cleared in a copy for the second-derivative call; r itself stays as
    // the tangent call used it.
    a.deriv_flag = 0;
    double kappa[3];
    cedge_seg_deriv2(kappa, c, a);
    // The curvature vector does not depend on the parametrisation: drop the part of S along T and
    // divide by |T| squared. For T = (1, 0.5) and S = (0.3, -1), st is -0.16 and the result
    // (0.368, -0.736), which is perpendicular to T.
    const double st = (S[0] * T[0] + S[1] * T[1] + S[2] * T[2]) / (tn * tn);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(kappa[k], (S[k] - st * T[k]) / (tn * tn), 1e-11) << k;
}
} // namespace

TEST(cedge_hermite, planar_cubic_through_two_points)
{
    const double P[2][2] = {{0, 0}, {2, 0}}, T[2][2] = {{1, 1}, {1, -1}};
    cedge* c = cedge_from_points_tangents_2d(P, T, nullptr, 2, 0, nullptr);
    ASSERT_NE(c, nullptr);
    const auto* f = static_cast<const double*>(c->data);
    // Read from the cubic term down this is y = -2t^2 + 2t. With x = 2t along the chord its slopes
    // are 1 and -1 at the ends, as T asks.
    const double want[4] = {0, -2, 2, 0};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(f[k], want[k], 1e-15);
    EXPECT_DOUBLE_EQ(c->t0[1], 1);
    EXPECT_DOUBLE_EQ(c->t1[1], -1);
    cedge_free(c);
}

TEST(cedge_hermite, spans_meet_their_end_data)
{
    const double P[3][2] = {{0, 0}, {3, 1}, {4, 4}}, T[3][2] = {{1, 0.5}, {2, 1.5}, {-0.5, 2}};
    const double S[3][2] = {{0.3, -1}, {-2, 0.5}, {1, 1}}, U[3][2] = {{0.1, 2}, {1, -1}, {0.5, 0.2}};
    // Level 0 gives tangents only, level 1 adds S, and level 2 adds U as well, where the point,
    // tangent and curvature must still hold.
    for (int level = 0; level < 3; ++level)
    {
        cedge* c = cedge_from_points_tangents_2d(P, T, level ? S : nullptr, 3, 0, level == 2 ? U : nullptr);
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < 2; ++i)
            for (int e = 0; e < 2; ++e)
            {
                const double p[3] = {P[i + e][0], P[i + e][1], 0}, t[3] = {T[i + e][0], T[i + e][1], 0};
                const double s[3] = {S[i + e][0], S[i + e][1], 0};
                expect_end_data(c, i, e, p, t, level ? s : nullptr);
            }
        cedge_free(c);
    }
    const double Q[3][3] = {{0, 0, 0}, {3, 1, 2}, {4, 4, 1}}, V[3][3] = {{1, 0.5, 1}, {2, 1.5, 0}, {-0.5, 2, -1}};
    const double W[3][3] = {{0.3, -1, 0.5}, {-2, 0.5, 1}, {1, 1, 0}};
    for (int level = 0; level < 2; ++level)
    {
        cedge* c = cedge_from_points_tangents(Q, V, level ? W : nullptr, 0, 3, 0);
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < 2; ++i)
            for (int e = 0; e < 2; ++e)
                expect_end_data(c, i, e, Q[i + e], V[i + e], level ? W[i + e] : nullptr);
        cedge_free(c);
    }
}

TEST(cedge_hermite, tangent_across_the_chord_is_refused)
{
    // A U-turn: both balanced tangents stand across the chord, no graph y(x).
    const double P[2][2] = {{0, 0}, {1, 0}}, T[2][2] = {{0, 1}, {0, -1}};
    EXPECT_EQ(cedge_from_points_tangents_2d(P, T, nullptr, 2, 0, nullptr), nullptr);
}

TEST(cedge_hermite, quarter_turns_are_exact)
{
    const double p[3] = {1, 2, 3};
    double out[3];
    // A quarter turn about axis 0 keeps x and takes (y, z) to (-z, y), so (2, 3) becomes (-3, 2).
    // The results are compared without a tolerance.
    point_rotate_about_axis(out, 0, std::numbers::pi / 2, p);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -3);
    EXPECT_EQ(out[2], 2);
}

TEST(circle_arcs, quarter_arcs_end_where_expected)
{
    cedge* c = rational_quarter_arcs(4, 1, 2, 3);
    ASSERT_NE(c, nullptr);
    // The field holds the index of the last segment, not the count, so four quarters give 3.
    ASSERT_EQ(c->last, 3);
    // Five corners for four arcs, counterclockwise about (1, 2) with radius 3; the first is
    // repeated to close the circle.
    const double ends[5][2] = {{4, 2}, {1, 5}, {-2, 2}, {1, -1}, {4, 2}};
    for (int i = 0; i < 4; ++i)
    {
        const point3 a = cedge_seg_start_point(c + i), b = cedge_seg_end_point(c + i);
        EXPECT_NEAR(a.x, ends[i][0], 1e-15);
        EXPECT_NEAR(a.y, ends[i][1], 1e-15);
        EXPECT_NEAR(b.x, ends[i + 1][0], 1e-15);
        EXPECT_NEAR(b.y, ends[i + 1][1], 1e-15);
        // A parameter away from the ends and the middle shows that the whole span keeps the
        // radius. The angle is not checked, as it does not grow evenly with t in a rational arc.
        const point3 m = cedge_seg_point_final(c + i, 0.37);
        EXPECT_NEAR(std::hypot(m.x - 1, m.y - 2), 3, 1e-14);
    }
    EXPECT_NEAR(cedge_arclength(c), 6 * std::numbers::pi, 1e-12);
    cedge_free(c);
}

TEST(circle_arcs, angles_of_both_builders)
{
    // A and B are seen from a centre at the origin. A sets the radius and B only the direction of
    // the end. The builders differ when both directions agree, as in the second row: a full turn
    // for trig, a zero angle for rat.
    struct row
    {
        double A[2], B[2], trig, rat;
    } rows[] = {
        {{1, 0}, {0, -1}, 1.5 * std::numbers::pi, 1.5 * std::numbers::pi},
        {{0, 2}, {0, 4}, 2 * std::numbers::pi, 0},
        {{1, 1}, {-3, 3}, std::numbers::pi / 2, std::numbers::pi / 2},
        {{2, 0}, {1, 0.05}, std::atan(0.05), std::atan(0.05)},
    };
    for (const row& w : rows)
    {
        const double r = std::hypot(w.A[0], w.A[1]);
        cedge* t = arc_cedge_from_points(w.A, w.B);
        cedge* q = circle_arc_cedge(w.A, w.B);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(q, nullptr);
        EXPECT_NEAR(cedge_arclength(t), r * w.trig, 1e-12);
        // The atan2 folds the angle into -pi to pi and the last term unfolds it again: 1.5 pi
        // becomes -0.5 pi, and adding 2 pi restores 1.5 pi.
        EXPECT_NEAR(cedge_arclength(q), r * std::atan2(std::sin(w.rat), std::cos(w.rat)) +
                                            (w.rat > std::numbers::pi ? 2 * std::numbers::pi * r : 0),
                    1e-12);
        const point3 s = cedge_start_point(q), e = cedge_end_point(t);
        EXPECT_NEAR(s.x, w.A[0], 1e-14);
        EXPECT_NEAR(s.y, w.A[1], 1e-14);
        // Only the direction is compared, because B need not lie on the circle: in the third row
        // the arc ends at (-1, 1) while B is (-3, 3).
        EXPECT_NEAR(std::atan2(e.y, e.x), std::atan2(w.B[1], w.B[0]), 1e-12);
        cedge_free(t);
        cedge_free(q);
    }
    EXPECT_EQ(rational_circle_small_arc(0, 0, 1, -1), nullptr);
}

TEST(circle_arcs, arcs_in_space_run_from_first_to_second_point)
{
    const double C[3] = {1, 1, 1}, P1[3] = {3, 1, 1}, P2[3] = {1, 1, 3};
    // Both kinds of arc must give the same ends and the same length: a quarter of radius 2, which
    // is pi.
    for (int kind = 0; kind < 2; ++kind)
    {
        cedge* c = circle_arc_about_centre(kind, C, P1, P2);
        ASSERT_NE(c, nullptr);
        const point3 a = cedge_start_point(c), b = cedge_end_point(c);
        EXPECT_NEAR(point3_distance(a, {3, 1, 1}), 0, 1e-14);
        EXPECT_NEAR(point3_distance(b, {1, 1, 3}), 0, 1e-14);
        EXPECT_NEAR(cedge_arclength(c), std::numbers::pi, 1e-12);
        cedge_free(c);
        // Projected into the plane y = 1 from a centre 1 above it.
        const double Cu[3] = {1, 2, 1}, n[3] = {0, 1, 0};
        // The points are passed in reverse, so the arc starts at P2. The centre's foot in the
        // plane is (1, 1, 1), which makes the radius 2, not the sqrt(5) measured from Cu.
        cedge* p = circle_arc_in_plane(kind, P2, P1, Cu, n, -1);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(point3_distance(cedge_start_point(p), {1, 1, 3}), 0, 1e-14);
        EXPECT_NEAR(point3_distance(cedge_end_point(p), {3, 1, 1}), 0, 1e-14);
        cedge_free(p);
        const double far[3] = {3, 5, 1}; // straight above P1
        // Here the foot of the centre falls on P1 itself, which leaves no radius to draw with.
        EXPECT_EQ(circle_arc_in_plane(kind, P1, P2, far, n, -1), nullptr);
    }
    double centre[3];
    const double A[3] = {0, 0, 0}, B[3] = {2, 0, 0}, N[3] = {0, 0, 1};
    // The centre lies over the chord's midpoint at half the chord divided by tan(pi / 4), here 1,
    // on the side that makes the arc from A to B run counterclockwise about N.
    arc_centre_from_chord(centre, std::numbers::pi / 2, A, B, N);
    EXPECT_NEAR(centre[0], 1, 1e-15);
    EXPECT_NEAR(centre[1], 1, 1e-15);
}
