// Conic arcs, conic pairs and quadric transforms.
#include "runtime/alloc.h"
#include "curves/cedge.h"
#include "curves/conic.h"
#include "runtime/hvec.h"
#include "curves/quadric_transform.h"
#include "curves/typed_data.h"
#include "support/infinity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const double unit_circle_coeffs[6] = {1, 0, 1, 0, 0, 0};

conic_frame circle_frame()
{
    conic_frame f{};
    f.a = f.b = 1;
    f.coeffs = unit_circle_coeffs;
    return f;
}

double conic_value(const double* q, double x, double y)
{
    return q[0] * x * x + q[1] * x * y + q[2] * y * y + q[3] * x + q[4] * y + q[5] - 1;
}

TEST(ConicArcs, LinePointsOnTheArc)
{
    const conic_frame f = circle_frame();
    double out[2][2];
    // Ends (1, 0) and (-1, 0): the span is pi, so the arc is the lower half.
    ASSERT_EQ(quadric_section_point(out, 1, 0, -1, 0, {0, 0, 0, 0}, f), 1);
    EXPECT_NEAR(out[0][0], 0, 1e-15);
    EXPECT_NEAR(out[0][1], -1, 1e-15);
    // Ends (1, 0) and (0, 1), the line x = 0.5.
    ASSERT_EQ(quadric_section_point(out, 1, 0, 0, 1, {0, 0, 0.5, 0}, f), 1);
    EXPECT_NEAR(out[0][0], 0.5, 1e-15);
    EXPECT_NEAR(out[0][1], std::sqrt(3) / 2, 1e-15);
    // The same with the ellipse given by its frame alone, and a sloped line y = x.
    conic_frame frame_only = f;
    frame_only.coeffs = nullptr;
    ASSERT_EQ(quadric_section_point(out, 1, 0, 0, 1, {1, 0, inf, 0}, frame_only), 1);
    EXPECT_NEAR(out[0][0], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(out[0][1], std::sqrt(0.5), 1e-15);
    // A degenerate straight conic meets the chord only.
    conic_frame straight{};
    straight.straight = 1;
    ASSERT_EQ(quadric_section_point(out, 0, 0, 2, 2, {0, 1, inf, 0}, straight), 1);
    EXPECT_NEAR(out[0][0], 1, 1e-15);
    EXPECT_EQ(quadric_section_point(out, 0, 0, 2, 2, {0, 5, inf, 0}, straight), 0);
}

TEST(ConicArcs, EndPointsAreAlwaysOnTheArc)
{
    const conic_frame f = circle_frame();
    EXPECT_EQ(conic_arc_contains(1, 0, 1, 0, 0, 1, f), 1);
    EXPECT_EQ(conic_arc_contains(0, 1, 1, 0, 0, 1, f), 1);
    EXPECT_EQ(conic_arc_contains(-1, 0, 1, 0, 0, 1, f), 0);
}

TEST(ConicPairs, ConcentricCirclesDoNotMeet)
{
    const double big[6] = {0.25, 0, 0.25, 0, 0, 0};
    EXPECT_EQ(conic_pair_intersect(unit_circle_coeffs, big), nullptr);
}

TEST(ConicPairs, CircleAndHyperbolaMeetFourTimes)
{
    // x^2 + y^2 = 1 and 4 x^2 - 4 y^2 = 1, given with A != 1 to exercise
    // the normalisation; the caller's arrays stay as they were.
    double circle[6] = {2, 0, 2, 0, 0, -1};
    double hyperbola[6] = {4, 0, -4, 0, 0, 0};
    const double circle_before[6] = {2, 0, 2, 0, 0, -1};
    double(*points)[2] = conic_pair_intersect(circle, hyperbola);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(hvec_size(points), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(conic_value(circle, points[i][0], points[i][1]), 0, 1e-12);
        EXPECT_NEAR(conic_value(hyperbola, points[i][0], points[i][1]), 0, 1e-12);
    }
    EXPECT_TRUE(std::equal(circle, circle + 6, circle_before));
    hvec_free(points);

    // A shifted, turned ellipse against the unit circle: the general resultant.
    const double ellipse[6] = {0.3, 0.2, 1.1, -0.25, 0.1, 0.0625};
    points = conic_pair_intersect(unit_circle_coeffs, ellipse);
    ASSERT_NE(points, nullptr);
    EXPECT_GE(hvec_size(points), 2u);
    for (uint64_t i = 0; i < hvec_size(points); ++i)
    {
        EXPECT_NEAR(conic_value(unit_circle_coeffs, points[i][0], points[i][1]), 0, 1e-12);
        EXPECT_NEAR(conic_value(ellipse, points[i][0], points[i][1]), 0, 1e-12);
    }
    hvec_free(points);
}

TEST(ConicPairs, LinesAndOneQuadraticConic)
{
    // A line through the centre of the unit circle: x = 0.
    const double line[6] = {0, 0, 0, 2, 0, 1};
    double(*points)[2] = conic_pair_intersect(line, unit_circle_coeffs);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(hvec_size(points), 2u);
    hvec_free(points);
    // Two parallel lines: none; two crossing lines: one point.
    const double parallel[6] = {0, 0, 0, 2, 0, 3};
    EXPECT_EQ(conic_pair_intersect(line, parallel), nullptr);
    const double horizontal[6] = {0, 0, 0, 0, 1, 0.5};
    points = conic_pair_intersect(line, horizontal);
    ASSERT_NE(points, nullptr);
    EXPECT_NEAR(points[0][1], 0.5, 1e-15);
    hvec_free(points);
    // A parabola y = x^2 written as -x^2 + y + 1 = 1 against y^2 + x = 1 ...
    // against the circle x^2 + y^2 = 1 with a negligible-A partner y^2 + x y = 1.
    const double partner[6] = {0, 1, 1, 0, 0, 0};
    points = conic_pair_intersect(unit_circle_coeffs, partner);
    ASSERT_NE(points, nullptr);
    for (uint64_t i = 0; i < hvec_size(points); ++i)
    {
        EXPECT_NEAR(conic_value(unit_circle_coeffs, points[i][0], points[i][1]), 0, 1e-12);
        EXPECT_NEAR(conic_value(partner, points[i][0], points[i][1]), 0, 1e-12);
    }
    hvec_free(points);
}

TEST(QuadricTransform, MovesAndTurnsQuadrics)
{
    double quad[6] = {1, 0, 0, 1, 0, 1};
    double lin[3] = {0, 0, 0};
    double k = -1;
    quadric_transform(quad, lin, &k, nullptr, 1, 0, 0);
    EXPECT_EQ(std::vector<double>(quad, quad + 6), (std::vector<double>{1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(std::vector<double>(lin, lin + 3), (std::vector<double>{-2, 0, 0}));
    EXPECT_EQ(k, 0);

    double x2[6] = {1, 0, 0, 0, 0, 0};
    double l2[3] = {0, 0, 0};
    double k2 = -1;
    const double r[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    quadric_transform(x2, l2, &k2, r, 0, 0, 0);
    EXPECT_EQ(std::vector<double>(x2, x2 + 6), (std::vector<double>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(k2, -1);
}

TEST(QuadricTransform, CoefficientTriples)
{
    double x[2] = {1, 2}, y[2] = {3, 4}, z[2] = {5, 6};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    poly_coeffs_transform(identity, x, y, z, 1);
    EXPECT_EQ(x[1], 2);
    EXPECT_EQ(z[0], 5);
    // A quarter turn about z in the row-vector convention: (x, y) -> (-y, x).
    const double turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    poly_coeffs_transform(turn, x, y, z, 0);
    EXPECT_EQ(x[0], -3);
    EXPECT_EQ(y[0], 1);
    EXPECT_EQ(x[1], 2); // only n + 1 = 1 triple
}

TEST(QuadricTransform, ResetsEndParameters)
{
    auto seg = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    seg->sfcdata = typed_data_new(17);
    seg->p0[0] = 0.25;
    seg->p1[1] = 0.75;
    cedge_seg_reset_vparams(seg); // comp 0: nothing
    EXPECT_EQ(static_cast<sfcdata*>(seg->sfcdata)->vertex_uv, nullptr);
    seg->comp = 1;
    cedge_seg_reset_vparams(seg);
    auto s = static_cast<sfcdata*>(seg->sfcdata);
    ASSERT_EQ(hvec_size(s->vertex_uv), 2u);
    EXPECT_EQ(s->vertex_uv[0][0], 0.25);
    EXPECT_EQ(s->vertex_uv[1][1], 0.75);
    EXPECT_EQ(s->version, 5);
    cedge_free(seg);
}
} // namespace
