// Local points of curved-edge segments of every type, and the solvers of the
// graph forms, superellipsoid traces and surface intersection arcs.
#include "curves/cedge.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_point.h"
#include "curves/conic_canonical.h"
#include "curves/graph_segments.h"
#include "curves/gsellips.h"
#include "curves/iges_bspline_curve.h"
#include "curves/intersection_segment.h"
#include "curves/poly_newton.h"
#include "curves/typed_data.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/infinity.h"
#include "support/segment_fixtures.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace
{
using segment_fixtures::implicit_circle;
using segment_fixtures::segment;

struct seg_point
{
    double x, y, z;
};

seg_point eval(const cedge& s, double t)
{
    double out[3];
    EXPECT_EQ(cedge_seg_point(out, &s, t), out);
    return {out[0], out[1], out[2]};
}

void expect_point(seg_point p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

void expect_infinite(seg_point p)
{
    EXPECT_EQ(p.x, inf);
    EXPECT_EQ(p.y, inf);
    EXPECT_EQ(p.z, inf);
}

TEST(PolyHelpers, BinomialExpansionAndNewtonRoot)
{
    double* w = poly_binomial_expand(2, 1, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(hvec_size(w), 3u);
    EXPECT_EQ(w[0], 1);
    EXPECT_EQ(w[1], 2);
    EXPECT_EQ(w[2], 1);
    hvec_free(w);
    w = poly_binomial_expand(3, 2, -1); // 8 y^3 - 12 y^2 + 6 y - 1
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0], 8);
    EXPECT_EQ(w[1], -12);
    EXPECT_EQ(w[2], 6);
    EXPECT_EQ(w[3], -1);
    hvec_free(w);
    w = poly_binomial_expand(0, 5, 7);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(hvec_size(w), 1u);
    EXPECT_EQ(w[0], 1);
    hvec_free(w);
    EXPECT_EQ(poly_binomial_expand(-1, 1, 1), nullptr);

    const double sqrt2[3] = {1, 0, -2}, none[3] = {1, 0, 1};
    EXPECT_NEAR(poly_newton_root(sqrt2, 2, 1, 1), std::numbers::sqrt2, 1e-12);
    EXPECT_EQ(poly_newton_root(none, 2, 1, 1), inf);
}

TEST(SegmentPoint, ClosedFormTypes)
{
    const cedge lin = segment(SEG_LIN, {0, 2, 4}, {2, 4, 8});
    expect_point(eval(lin, 0.5), 1, 3, 6);
    expect_point(eval(lin, 2), 4, 6, 12);

    // A planar POLY keeps its end ordinates even where its polynomial misses them.
    double poly[2] = {1, 5}; // Y(t) = t + 5
    cedge planar_poly = segment(SEG_POLY, {0, 1, 0}, {4, 7, 0}, poly, 2);
    planar_poly.planar = 1;
    expect_point(eval(planar_poly, 0), 0, 1, 0);
    expect_point(eval(planar_poly, 1), 4, 7, 0);
    expect_point(eval(planar_poly, 0.5), 2, 5.5, 0);
    double space[4] = {2, 0, -1, 3}; // Y = 2t, Z = 3 - t
    expect_point(eval(segment(SEG_POLY, {0, 0, 0}, {4, 0, 0}, space, 2), 0.25), 1, 0.5, 2.75);
    expect_point(eval(segment(SEG_POLY, {1, 0, 0}, {3, 0, 0}), 0.5), 2, 0, 0);

    // At an infinite t each polynomial takes the sign of its leading coefficient.
    double ppoly[3] = {-3, 2, 0};
    expect_point(eval(segment(SEG_PPOLY, {0, 0, 0}, {0, 0, 0}, ppoly, 1), inf), -1, 1, 1);
    double ppoly2[6] = {1, 0, 0, 1, -2, 0}; // X = t, Y = 1, Z = -2t
    expect_point(eval(segment(SEG_PPOLY, {0, 0, 0}, {0, 0, 0}, ppoly2, 2), 0.5), 0.5, 1, -1);

    double circle[2] = {std::numbers::pi / 2, 2};
    expect_point(eval(segment(SEG_TRIGCIRCLE, {0, 0, 0}, {0, 0, 0}, circle), 1), 0, 2, 0, 1e-15);

    // RAT: (t, 1 - t^2, 2t) / (1 + t^2), a quarter circle in x and y.
    double rat[12] = {0, 2, 0, -1, 0, 1, 0, 2, 0, 1, 0, 1};
    expect_point(eval(segment(SEG_RAT, {0, 0, 0}, {0, 0, 0}, rat, 3), 0.5), 0.8, 0.6, 0.8);

    expect_point(eval(segment(SEG_OFFSET, {1, 1, 1}, {2, 2, 2}), 0.3), 0, 0, 0);
    cedge unknown = segment(SEG_LIN, {1, 1, 1}, {2, 2, 2});
    unknown.type = 20;
    expect_point(eval(unknown, 0.3), 0, 0, 0);
}

void helix_point(double* out, double t, void* data)
{
    const double r = *static_cast<double*>(data);
    out[0] = r * std::cos(t);
    out[1] = r * std::sin(t);
    out[2] = t;
}

TEST(SegmentPoint, FunctionAndBspline)
{
    double radius = 3;
    void* slots[6] = {reinterpret_cast<void*>(helix_point), nullptr, nullptr, nullptr, nullptr, &radius};
    expect_point(eval(segment(SEG_FUNCTION, {0, 0, 0}, {0, 0, 0}, slots, 1), std::numbers::pi / 2), 0, 3,
                 std::numbers::pi / 2, 1e-15);
    expect_infinite(eval(segment(SEG_FUNCTION, {0, 0, 0}, {0, 0, 0}), 0.5));

    // A quadratic B-spline over [0, 1] with control points (0,0,0), (1,2,0), (2,0,0).
    double knots[6] = {0, 0, 0, 1, 1, 1};
    double ctrl[3][4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}};
    iges_bspline_curve curve{};
    curve.K = 2;
    curve.M = 2;
    curve.PROP3 = 1;
    curve.knots = knots;
    curve.ctrl = ctrl;
    double** table = nubs_basis_all(2, knots, 6, nubs_basis_shifted);
    ASSERT_NE(table, nullptr);
    cedge_bspline_data rec{&curve, table};
    expect_point(eval(segment(SEG_BSPLINE, {0, 0, 0}, {2, 0, 0}, &rec, 3), 0.5), 1, 1, 0);
    free_2d(reinterpret_cast<void**>(table));
    expect_point(eval(segment(SEG_BSPLINE, {0, 0, 0}, {2, 0, 0}), 0.5), 0, 0, 0);
}

TEST(ConicCanonicalForm, CentralConicsAndParabolas)
{
    conic_frame f;
    const double circle[6] = {1, 0, 1, -2, 0, 0}; // (x - 1)^2 + y^2 = 2
    conic_canonical_form(&f, circle, 0, 0);
    EXPECT_EQ(f.straight, 0);
    EXPECT_DOUBLE_EQ(f.theta, std::numbers::pi / 4); // A = C
    EXPECT_NEAR(f.cx, 1, 1e-15);
    EXPECT_NEAR(f.cy, 0, 1e-15);
    EXPECT_NEAR(f.a, std::sqrt(2.0), 1e-15);
    EXPECT_EQ(f.coeffs, circle);

    // x^2 - y^2 = 1: the branch marker (at hypot of the semi-axes, the
    // imaginary one counting 0) lies on the start point's branch.
    const double hyperbola[6] = {1, 0, -1, 0, 0, 0};
    conic_canonical_form(&f, hyperbola, 1, 0);
    EXPECT_NEAR(f.vx, 1, 1e-15);
    conic_canonical_form(&f, hyperbola, -1, 0);
    EXPECT_NEAR(f.vx, -1, 1e-15);
    // x y = 1 (axes turned by pi/4): the branch through (0.5, 2) has the focus (1, 1).
    const double turned[6] = {0, 1, 0, 0, 0, 0};
    conic_canonical_form(&f, turned, 0.5, 2);
    EXPECT_NEAR(f.vx, 1, 1e-15);
    EXPECT_NEAR(f.vy, 1, 1e-15);

    // y = x^2 as -x^2 + y + 1 = 1: vertex (0, 0), focus (0, 1/4).
    const double parabola[6] = {-1, 0, 0, 0, 1, 1};
    conic_canonical_form(&f, parabola, 0, 0);
    EXPECT_EQ(f.straight, 0);
    EXPECT_NEAR(std::hypot(f.cx, f.cy), 0, 1e-15);
    EXPECT_NEAR(std::hypot(f.vx, f.vy), 0.25, 1e-15);

    const double line_pair[6] = {1, 0, -1, 0, 0, 1}; // x^2 - y^2 = 0
    conic_canonical_form(&f, line_pair, 1, 1);
    EXPECT_NE(f.straight, 0);
}

TEST(SegmentPoint, ConicArcs)
{
    // Planar arc of the unit circle from (1, 0) to (0, 1).
    double circle[12] = {1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    cedge arc = segment(SEG_CONIC, {1, 0, 0}, {0, 1, 0}, circle);
    arc.planar = 1;
    expect_point(eval(arc, 0.5), 0.5, std::sqrt(0.75), 0);
    // In space both ordinates follow their conic: y from the first, z from the second.
    cedge space = segment(SEG_CONIC, {1, 0, 0}, {0, 1, 1}, circle);
    expect_point(eval(space, 0.5), 0.5, std::sqrt(0.75), std::sqrt(0.75));
    expect_point(eval(space, 1e-14), 1 - 1e-14, 0, 0);
    const seg_point far = eval(space, inf);
    EXPECT_EQ(far.y, inf);
    EXPECT_EQ(far.z, inf);

    // x y = 1 from (0.5, 2) to (2, 0.5), and the other branch from (-1, -1) to (-2, -0.5).
    double hyperbola[6] = {0, 1, 0, 0, 0, 0};
    cedge right = segment(SEG_CONIC, {0.5, 2, 0}, {2, 0.5, 0}, hyperbola);
    right.planar = 1;
    expect_point(eval(right, 0.5), 1.25, 0.8, 0);
    cedge left = segment(SEG_CONIC, {-1, -1, 0}, {-2, -0.5, 0}, hyperbola);
    left.planar = 1;
    expect_point(eval(left, 0.5), -1.5, -1 / 1.5, 0);

    // An abscissa beyond the arc has no ordinate on it.
    EXPECT_EQ(eval(arc, 1.5).y, inf);
}

TEST(SegmentPoint, Superellipse)
{
    // p = 2, a = b = 1: the unit circle about (c, -c), c = sqrt(2)/2, through the origin.
    const double c = std::numbers::sqrt2 / 2;
    const double y1 = -c + std::sqrt(1 - (1 - c) * (1 - c));
    double data[3] = {1, 1, 2};
    cedge s = segment(SEG_SELLIPS, {0, 0, 0}, {1, y1, 0}, data);
    s.planar = 1;
    expect_point(eval(s, 0.5), 0.5, -c + std::sqrt(1 - (0.5 - c) * (0.5 - c)), 0, 1e-12);
    EXPECT_EQ(sellips_y(2, 1, 1, 0, 7, 1, y1, 0), 7); // the start ordinate, unsolved
    EXPECT_EQ(sellips_y(2, 1, 1, 0, 0, 1, y1, inf), inf);
    // p = 4: the point found lies on the curve.
    const double y = sellips_y(4, 2, 1, 0, 0, 1, 0.3, 0.5);
    ASSERT_TRUE(std::isfinite(y));
    const double u = (0.5 + y) / 2, w = (y - 0.5 + std::numbers::sqrt2) / 1;
    EXPECT_NEAR(std::pow(u, 4) + std::pow(w, 4), 4, 1e-9);
}

TEST(SegmentPoint, ImplicitPolynomial)
{
    implicit_circle circle;
    cedge s = segment(SEG_IMPLICIT_POLY, {0, 1, 0}, {1, 0, 0}, &circle.rec, 9);
    s.planar = 1;
    expect_point(eval(s, 0.6), 0.6, 0.8, 0, 1e-12);
    // The start ordinate is returned at the start abscissa, solved just beside it.
    s.p0[1] = 5;
    EXPECT_EQ(implicit_poly_y(&s, 0), 5);
    EXPECT_NEAR(implicit_poly_y(&s, 1e-14), 1, 1e-12);
    // No samples, or a coefficient array shorter than its degrees: no point.
    circle.rec.m = 0;
    EXPECT_EQ(implicit_poly_y(&s, 0.6), inf);
    circle.rec.m = 3;
    hvec_header_of(circle.p)->extra2 = 3;
    EXPECT_EQ(implicit_poly_y(&s, 0.6), inf);
}

TEST(SegmentPoint, QuadricSpaceCurves)
{
    const double r3 = std::sqrt(3.0);
    // Sphere of radius 2 cut by the plane z = 1.
    double biquad[20] = {1, 0, 0, 1, 0, 1, 0, 0, 0, -4, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1};
    const cedge bq = segment(SEG_BIQUAD, {0, r3, 1}, {r3, 0, 1}, biquad);
    expect_point(eval(bq, 1 / r3), 1, std::sqrt(2.0), 1, 1e-12);
    double out[3];
    biquad_point(out, &bq, r3 + 5e-14);
    EXPECT_EQ(out[0], r3);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 1);

    // The same sphere over y = 0: z = +-sqrt(4 - x^2), the upper root nearer the chord.
    double pquad[11] = {1, 0, 0, 1, 0, 1, 0, 0, 0, -4, 0};
    const cedge pq = segment(SEG_PQUAD, {0, 0, 2}, {2, 0, 0}, pquad, 1);
    expect_point(eval(pq, 0.5), 1, 0, r3, 1e-12);
    pquad_point(out, &pq, 2 + 5e-14);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 0);

    testing::internal::CaptureStderr();
    expect_infinite(eval(pq, 1.5));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pquad_point(): no solution\n");
    testing::internal::CaptureStderr();
    expect_infinite(eval(bq, 2.5));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "biquad_point(): no solution\n");

    // In planar form both give (x, Y(t), 0).
    double planar[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    cedge flat = segment(SEG_PQUAD, {0, 0, 0}, {2, 0, 0}, planar, 1);
    flat.planar = 1;
    expect_point(eval(flat, 0.5), 1, 0, 0);
    flat.data = planar + 10;
    flat.type = SEG_BIQUAD;
    expect_point(eval(flat, 0.5), 1, 3, 0);
    // A damaged file's count naming more coefficients than a BIQUAD's 20 numbers gives no ordinate,
    // never numbers read past its data.
    double twenty[20] = {};
    flat.data = twenty;
    flat.n = 21;
    EXPECT_TRUE(std::isinf(eval(flat, 0.5).y));
    flat.n = 20;
    expect_point(eval(flat, 0.5), 1, 0, 0);
}

// GSELLIPS data: a, b, c, p, sweep g, line w, four unread values.
struct gsellips_data
{
    double d[14];
    gsellips_data(double a, double b, double c, double p, seg_point g, seg_point w)
        : d{a, b, c, p, g.x, g.y, g.z, w.x, w.y, w.z, 0, 0, 0, 0}
    {
    }
};

TEST(SegmentPoint, SuperellipsoidTraces)
{
    // The unit sphere swept by vertical lines along x, from the top to (1, 0, 0).
    gsellips_data sphere(1, 1, 1, 2, {1, 0, 0}, {0, 0, 1});
    const cedge s = segment(SEG_GSELLIPS, {0, 0, 1}, {1, 0, 0}, sphere.d);
    expect_point(eval(s, 0.6), 0.6, 0, 0.8, 1e-12);
    expect_point(eval(s, 0), 0, 0, 1, 1e-12);
    // A line that misses the sphere leaves the infinite point.
    expect_infinite(eval(s, 2));

    double out[3] = {7, 7, 7};
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    EXPECT_EQ(line_intersect_sellips(&s, out, origin, up), 2);
    expect_point({out[0], out[1], out[2]}, 0, 0, 1, 1e-12);

    // Exponents from a damaged file: no point, and nothing undefined.
    for (double p : {1e300, -4.0, 65.0, std::nan("")})
    {
        gsellips_data bad(1, 1, 1, p, {1, 0, 0}, {0, 0, 1});
        expect_infinite(eval(segment(SEG_GSELLIPS, {0, 0, 1}, {1, 0, 0}, bad.d), 0.5));
    }

    // c infinite: the circular cylinder x^2 + y^2 = 1.
    gsellips_data cylinder(1, 1, inf, 2, {1, 0, 0}, {0, 1, 0});
    expect_point(eval(segment(SEG_GSELLIPS, {0, 1, 5}, {1, 0, 5}, cylinder.d), 0.6), 0.6, 0.8, 5, 1e-12);

    // An odd exponent needs the line to cross the bounding box twice.
    gsellips_data cubic(1, 1, 1, 3, {1, 0, 0}, {0, 0, 1});
    const cedge odd = segment(SEG_GSELLIPS, {0, 0, 1}, {1, 0, 0}, cubic.d);
    const double outside[3] = {5, 0, 0};
    testing::internal::CaptureStderr();
    out[0] = 7;
    EXPECT_EQ(line_intersect_sellips(&odd, out, outside, up), 1);
    EXPECT_EQ(out[0], 7);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("does not intersect surface bounding box, retval=0"),
        std::string::npos);
    // In the octant of the nearer crossing: x^3 + z^3 = 1 at x = 0.5.
    const seg_point q = eval(odd, 0.5);
    EXPECT_NEAR(q.x, 0.5, 1e-15);
    EXPECT_NEAR(q.z, std::cbrt(0.875), 1e-12);

    const cedge lin = segment(SEG_LIN, {0, 0, 0}, {1, 0, 0});
    testing::internal::CaptureStderr();
    EXPECT_EQ(line_intersect_sellips(&lin, out, origin, up), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "line_intersect_sellips(): edge type must be CEDGE_GSELLIPS\n");
}

TEST(SegmentPoint, SuperellipsoidTraceDerivatives)
{
    gsellips_data sphere(1, 1, 1, 2, {1, 0, 0}, {0, 0, 1});
    cedge two[2] = {segment(SEG_LIN, {-1, 0, 0}, {0, 0, 1}),
                    segment(SEG_GSELLIPS, {0, 0, 1}, {1, 0, 0}, sphere.d)};
    two[0].last = two[1].last = 1;
    two[1].idx = 1;
    // x = t, z = sqrt(1 - t^2) at t = 0.6.
    const cedge_point_rec pt{{0.6, 0, 0.8}, 0, 0.6, 1, 1};
    double d[12];
    ASSERT_EQ(gsellips_seg_derivs(&two[0], 4, d, pt), 0);
    const double z = 0.8, t = 0.6;
    const double expected[12] = {1, 0, -t / z,
                                 0, 0, -(1 / z + t * t / (z * z * z)),
                                 0, 0, -3 * t / std::pow(z, 3) - 3 * t * t * t / std::pow(z, 5),
                                 0, 0, -3 / std::pow(z, 5) - 15 * t * t / std::pow(z, 7)};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(d[i], expected[i], 1e-12) << i;
    const cedge_point_rec bad{{0, 0, 0}, 0, 0, 2, 1};
    EXPECT_EQ(gsellips_seg_derivs(&two[1], 1, d, bad), -1);
    EXPECT_EQ(d[0], inf);
}
} // namespace
