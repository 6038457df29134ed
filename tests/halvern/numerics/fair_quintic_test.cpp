/*
 * Passes quintic segments through points of a unit circle and compares them with the circle, with
 * a plainer quintic and with the curved edge built from the same points. In a segment's local
 * frame x grows linearly with t while y and z are quintics, so the helpers evaluate there and map
 * back to the world through xform before measuring. Other tests pin the rotations, the ordering of
 * sparse entries and straight polyline edges. Segment arrays are released with hvec_free, edges
 * with cedge_free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "curves/cedge.h"
#include "curves/cedge_polyline.h"
#include "numerics/fair_quintic.h"
#include "runtime/hvec.h"
#include "numerics/poly.h"
#include "curves/rotation_frames.h"

namespace
{

point3 to_world(const fair_quintic_segment& s, double x, double y, double z)
{
    // The point is a row vector: f[0..2], f[3..5] and f[6..8] are the images of the local x, y and
    // z axes, and f[9..11] is the local origin. Reading the nine rotation entries by columns would
    // apply the inverse rotation.
    const double* f = s.xform;
    return {x * f[0] + y * f[3] + z * f[6] + f[9], x * f[1] + y * f[4] + z * f[7] + f[10],
            x * f[2] + y * f[5] + z * f[8] + f[11]};
}

point3 segment_point(const fair_quintic_segment& s, double t)
{
    // Local x runs from 0 to end[0] as t runs from 0 to 1. The y and z polynomials take six
    // coefficients each, highest power first, so z starts at coeffs + 6.
    return to_world(s, s.end[0] * t, poly_eval(s.coeffs, 5, t), poly_eval(s.coeffs + 6, 5, t));
}

// (1/3) L^-8 times the integral of y_ttt^2 + z_ttt^2 over [0, 1].
double energy(const double* coeffs, double length)
{
    double sum = 0;
    const int steps = 2000;
    for (int k = 0; k < steps; ++k)
    {
        // Midpoint rule: t is the middle of step k, from 0.00025 to 0.99975, so each sample
        // carries the same weight 1 / steps.
        const double t = (k + 0.5) / steps;
        for (int c = 0; c < 2; ++c)
        {
            const double* y = coeffs + 6 * c;
            // Third derivative of y[0] t^5 + y[1] t^4 + y[2] t^3 + ...: 5*4*3 = 60, 4*3*2 = 24 and
            // 3*2*1 = 6. The three lower terms vanish.
            const double third = 60 * y[0] * t * t + 24 * y[1] * t + 6 * y[2];
            sum += third * third / steps;
        }
    }
    return sum / 3 * std::pow(length, -8);
}

// The quintic of the same end data with zero second derivatives.
void naive(const fair_quintic_segment& s, double out[12])
{
    for (int c = 0; c < 2; ++c)
    {
        // The tangent components are slopes per unit of local x, so they are multiplied by end[0]
        // to become derivatives in t.
        const double v = s.end[1 + c], a = s.end[0] * s.t0[1 + c], b = s.end[0] * s.t1[1 + c];
        const double u = v - a, w = b - a;
        // The t^2 and constant terms are 0, so the curve starts at 0 with slope a and no second
        // derivative. At t = 1 the value is u + a = v, the slope is w + a = b, and the second
        // derivative 20 q[0] + 12 q[1] + 6 q[2] cancels to 0.
        const double q[6] = {6 * u - 3 * w, -15 * u + 7 * w, 10 * u - 4 * w, 0, a, 0};
        for (int i = 0; i < 6; ++i)
            out[6 * c + i] = q[i];
    }
}

// Points of the unit circle with their unit tangents and the normal +z, in counter-clockwise
// order.
struct Circle
{
    std::vector<point3> p, t, n;
    explicit Circle(int count, double arc = 2 * M_PI)
    {
        for (int k = 0; k < count; ++k)
        {
            // The step is arc / count, so the end of the arc is left out: 8 points over pi stop at
            // 7 pi / 8, and a full circle does not repeat its first point, which a closed curve
            // would otherwise join with a segment of zero length.
            const double a = arc * k / count;
            p.push_back({std::cos(a), std::sin(a), 0});
            t.push_back({-std::sin(a), std::cos(a), 0});
            n.push_back({0, 0, 1});
        }
    }
};

} // namespace

// Opposite directions have a zero cross product and so no rotation axis of their own; the test
// fixes the half turn that is chosen then. The lengths 2 and 5 show that the inputs need not be
// unit vectors.
TEST(RotationToAxis, OppositeDirectionsAndGeneral)
{
    double r[9];
    rotation_to_axis(r, {0, 0, 2}, {0, 0, -5});
    const point3 z = rotation_apply(r, {0, 0, 1});
    EXPECT_NEAR(z.z, -1, 1e-15);
    const point3 x = rotation_apply(r, {1, 0, 0}); // half turn about (1, 1, 0)/sqrt 2
    EXPECT_NEAR(x.x, 0, 1e-15);
    EXPECT_NEAR(x.y, 1, 1e-15);
    rotation_to_axis(r, {1, 2, 3}, {0, 1, 0});
    // A rotation keeps lengths, so the source is normalised first to land on the unit vector (0,
    // 1, 0).
    const point3 u = rotation_apply(r, point3_normalize({1, 2, 3}));
    EXPECT_NEAR(u.x, 0, 1e-15);
    EXPECT_NEAR(u.y, 1, 1e-15);
    EXPECT_NEAR(u.z, 0, 1e-15);
}

TEST(ConicSetupFrame, PlaneBecomesYZeroAndTangentsSymmetric)
{
    point3 p0 = {1, 1, 1}, p1 = {3, 2, 1}, t0 = {1, 1, 0}, t1 = {-1, 0.2, 0};
    double r[9];
    // The call rewrites the points and tangents in place in the new frame. The given normal (0, 0,
    // 1) becomes its y direction, hence the zero y values below.
    conic_setup_frame(&p0, &p1, &t0, &t1, nullptr, r, {0, 0, 1});
    EXPECT_NEAR(p1.y, 0, 1e-15);
    EXPECT_NEAR(t0.y, 0, 1e-15);
    EXPECT_NEAR(t1.y, 0, 1e-15);
    // The chord from (1, 1, 1) to (3, 2, 1) is (2, 1, 0), of length sqrt 5, and in the new frame
    // p1 lies that far from the origin.
    EXPECT_NEAR(point3_norm(p1), std::sqrt(5.0), 1e-14);
    // The start tangent and the negated end tangent mirror each other in the z axis.
    const double a0 = std::atan2(t0.z, t0.x), a1 = std::atan2(t1.z, t1.x);
    // Comparing the cosine accepts a sum of pi or of -pi, as atan2 may give either.
    EXPECT_NEAR(std::cos(a0 + a1), -1, 1e-14);
}

TEST(FairQuinticSegments, OpenAndClosedInterpolate)
{
    const Circle c(8, M_PI);
    for (int closed : {0, 1})
    {
        fair_quintic_segment* segs = fair_quintic_segments(c.p.data(), c.t.data(), c.n.data(), 8, closed);
        ASSERT_NE(segs, nullptr);
        // Eight points give seven segments when open; closing adds one from the last point back to
        // the first.
        ASSERT_EQ(hvec_size(segs), closed ? 8u : 7u);
        for (uint64_t s = 0; s < hvec_size(segs); ++s)
        {
            const fair_quintic_segment& seg = segs[s];
            // The local frame has its origin at the start point, so both constant terms are
            // exactly 0, not just small.
            EXPECT_EQ(seg.coeffs[5], 0);
            EXPECT_EQ(seg.coeffs[11], 0);
            EXPECT_NEAR(poly_eval(seg.coeffs, 5, 1), seg.end[1], 1e-13);
            EXPECT_NEAR(poly_eval(seg.coeffs + 6, 5, 1), seg.end[2], 1e-13);
            // poly_eval_deriv differentiates by t; dividing by end[0] turns that into a slope per
            // unit of local x, the unit of t0 and t1.
            EXPECT_NEAR(poly_eval_deriv(seg.coeffs, 5, 0) / seg.end[0], seg.t0[1], 1e-12);
            EXPECT_NEAR(poly_eval_deriv(seg.coeffs + 6, 5, 1) / seg.end[0], seg.t1[2], 1e-12);
            const point3 end = segment_point(seg, 1);
            // The index wraps to point 0 for the closing segment s = 7 alone; in the open case s
            // stops at 6.
            const point3& target = c.p[(s + 1) % 8];
            EXPECT_NEAR(point3_distance(end, target), 0, 1e-13);
            EXPECT_NEAR(point3_distance(segment_point(seg, 0), c.p[s]), 0, 1e-15);
        }
        hvec_free(segs);
    }
}

// The curvatures come from the fairness energy, not from the points, so a
// circle is followed closely but not exactly; closer than with zero
// curvatures, and with less energy.
TEST(FairQuinticSegments, FollowsACircleWithLessEnergyThanNaive)
{
    const Circle c(12);
    fair_quintic_segment* segs = fair_quintic_segments(c.p.data(), c.t.data(), c.n.data(), 12, 1);
    ASSERT_NE(segs, nullptr);
    double fair = 0, plain = 0;
    for (int s = 0; s < 12; ++s)
    {
        // The copy shares the frame and end data of the fair segment, so replacing its
        // coefficients makes the second derivatives the difference under test.
        fair_quintic_segment zero = segs[s];
        naive(segs[s], zero.coeffs);
        for (double t : {0.25, 0.5, 0.75})
        {
            // The circle has radius 1 about the origin, so the distance of a point from it is its
            // norm minus 1.
            const double deviation = std::fabs(point3_norm(segment_point(segs[s], t)) - 1);
            EXPECT_LT(deviation, 1e-3);
            EXPECT_LT(deviation, std::fabs(point3_norm(segment_point(zero, t)) - 1));
        }
        fair += energy(segs[s].coeffs, segs[s].end[0]);
        plain += energy(zero.coeffs, segs[s].end[0]);
    }
    EXPECT_LT(fair, plain);
    hvec_free(segs);
}

TEST(FairQuinticSegments, DegenerateInput)
{
    const std::vector<point3> p = {{0, 0, 0}, {0, 0, 0}}, t = {{1, 0, 0}, {1, 0, 0}},
                              n = {{0, 0, 1}, {0, 0, 1}};
    // Two equal points leave the segment without length, and a single open point has no segment at
    // all; both give null.
    EXPECT_EQ(fair_quintic_segments(p.data(), t.data(), n.data(), 2, 0), nullptr);
    EXPECT_EQ(fair_quintic_segments(p.data(), t.data(), n.data(), 1, 0), nullptr);
    // Two points with parallel tangents along the chord: a straight segment.
    const std::vector<point3> q = {{0, 0, 0}, {2, 0, 0}};
    fair_quintic_segment* segs = fair_quintic_segments(q.data(), t.data(), n.data(), 2, 0);
    ASSERT_NE(segs, nullptr);
    // With tangents along the segment the slopes and offsets are 0, so y and z vanish and x runs
    // straight from 0 to 2.
    for (double x : segs[0].coeffs)
        EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(segs[0].end[0], 2, 1e-15);
    hvec_free(segs);
}

// The curved edge carries the same segments as POLY segments in place of the
// straight ones it started from.
TEST(FairQuinticCedge, PolySegmentsThroughThePoints)
{
    const Circle c(8, M_PI);
    for (int closed : {0, 1})
    {
        fair_quintic_segment* segs = fair_quintic_segments(c.p.data(), c.t.data(), c.n.data(), 8, closed);
        cedge* edge = cedge_fair_quintic_through_points(c.p.data(), c.t.data(), c.n.data(), 8, closed);
        ASSERT_NE(edge, nullptr);
        const int count = closed ? 8 : 7;
        // last is the index of the final segment, not their number: 6 for the open curve and 7 for
        // the closed one.
        ASSERT_EQ(edge[0].last, count - 1);
        for (int s = 0; s < count; ++s)
        {
            const cedge& e = edge[s];
            EXPECT_EQ(e.idx, s);
            EXPECT_EQ(e.type, SEG_POLY);
            // n counts the coefficients per coordinate, degree 5 plus 1; data holds y's six
            // followed by z's six.
            EXPECT_EQ(e.n, 6);
            EXPECT_EQ(e.p0[0], 0);
            EXPECT_EQ(e.p0[1], 0);
            EXPECT_EQ(e.p0[2], 0);
            // memcmp asks for the same bits, so the edge must carry the solver's numbers unrounded
            // and not recompute them another way.
            EXPECT_EQ(std::memcmp(e.p1, segs[s].end, sizeof e.p1), 0);
            EXPECT_EQ(e.t0[0], 1);
            EXPECT_EQ(std::memcmp(e.t1, segs[s].t1, sizeof e.t1), 0);
            ASSERT_NE(e.data, nullptr);
            ASSERT_NE(e.xform, nullptr);
            const auto* coeffs = static_cast<const double*>(e.data);
            EXPECT_EQ(std::memcmp(coeffs, segs[s].coeffs, sizeof segs[s].coeffs), 0);
            // y(0) = z(0) = 0, and the end maps to the next point.
            EXPECT_EQ(coeffs[5], 0);
            EXPECT_EQ(coeffs[11], 0);
            const double* f = e.xform;
            const double x = e.p1[0], y = poly_eval(coeffs, 5, 1), z = poly_eval(coeffs + 6, 5, 1);
            const point3 end = {x * f[0] + y * f[3] + z * f[6] + f[9], x * f[1] + y * f[4] + z * f[7] + f[10],
                                x * f[2] + y * f[5] + z * f[8] + f[11]};
            EXPECT_NEAR(point3_distance(end, c.p[(s + 1) % 8]), 0, 1e-13);
        }
        cedge_free(edge);
        hvec_free(segs);
    }
    EXPECT_EQ(cedge_fair_quintic_through_points(c.p.data(), c.t.data(), c.n.data(), 1, 0), nullptr);
}

TEST(SparseEntryCompare, OrdersByColumn)
{
    sparse_entry row[3] = {{1.5, 5}, {-2.0, 2}, {0.25, 9}};
    std::qsort(row, 3, sizeof(sparse_entry), sparse_entry_compare);
    EXPECT_EQ(row[0].column, 2);
    EXPECT_EQ(row[1].column, 5);
    EXPECT_EQ(row[2].column, 9);
    EXPECT_EQ(row[1].value, 1.5);
    // Values 1 and 7 in the same column compare equal, so the value takes no part in the order.
    const sparse_entry a{1, 4}, b{7, 4};
    EXPECT_EQ(sparse_entry_compare(&a, &b), 0);
    // Columns 9 and 2 give exactly 1, the sign of the difference and not the difference 7.
    EXPECT_EQ(sparse_entry_compare(&row[2], &row[0]), 1);
}

TEST(CedgePolyline, StraightSegmentsWithUnitTangents)
{
    const double pts[3][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}};
    cedge* open = cedge_polyline_3d(pts, 3, 0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open[0].last, 1);
    EXPECT_EQ(open[1].idx, 1);
    EXPECT_EQ(open[1].type, SEG_LIN);
    // From (2, 0, 0) to (2, 0, 3) the unit tangent is (0, 0, 3 / 3), which is exact.
    EXPECT_EQ(open[1].t0[2], 1);
    EXPECT_EQ(open[1].p1[2], 3);
    cedge_free(open);
    cedge* closed = cedge_polyline_3d(pts, 3, 1);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed[2].p1[0], 0);
    // The closing segment runs from (2, 0, 3) to (0, 0, 0): direction (-2, 0, -3), length sqrt 13.
    EXPECT_NEAR(closed[2].t0[0], -2 / std::sqrt(13.0), 1e-15);
    cedge_free(closed);
    EXPECT_EQ(cedge_polyline_3d(nullptr, 3, 0), nullptr);
    EXPECT_EQ(cedge_polyline_3d(pts, 0, 1), nullptr);
}
