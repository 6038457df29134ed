// Second derivatives, curvature vectors and slopes of every segment type,
// checked against differences of the final point.
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_deriv2.h"
#include "curves/cedge_seg_point.h"
#include "curves/graph_seg_slopes.h"
#include "curves/iges_bspline_curve.h"
#include "curves/poly_seg_derivs.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/infinity.h"
#include "support/segment_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using namespace segment_fixtures;

namespace
{
// d2/dt2 of the final point by central differences.
point3 second_difference(const cedge& s, double t)
{
    const double h = 1e-4;
    const point3 a = final_at(s, t - h), b = final_at(s, t), c = final_at(s, t + h);
    return {(a.x - 2 * b.x + c.x) / (h * h), (a.y - 2 * b.y + c.y) / (h * h), (a.z - 2 * b.z + c.z) / (h * h)};
}

void expect_derivative(const double* v, point3 want, double tol, const std::string& what)
{
    const double scale = std::max({1.0, std::fabs(want.x), std::fabs(want.y), std::fabs(want.z)});
    EXPECT_NEAR(v[0], want.x, tol * scale) << what;
    EXPECT_NEAR(v[1], want.y, tol * scale) << what;
    EXPECT_NEAR(v[2], want.z, tol * scale) << what;
}
} // namespace

TEST(SegmentDerivs, SecondDerivativeOfEveryTypeMatchesDifferences)
{
    fixtures f;
    // A map with a shear and a scale, so that the chain is exercised.
    double shear[12] = {2, 0, 0, 0.5, 1, 0, 0, 0, 1, 4, 5, 6};
    for (const auto& item : f.items)
        for (const bool mapped : {false, true})
        {
            cedge s = item.seg;
            if (mapped)
                s.xform = shear;
            double d2[3];
            cedge_seg_deriv2(d2, &s, at(s, item.t, 1));
            expect_derivative(d2, second_difference(s, item.t), 2e-4, item.name + (mapped ? " mapped" : ""));
        }
}

TEST(SegmentDerivs, CurvatureVectors)
{
    // y = x^2 through the origin: curvature (0, 2, 0) at the origin.
    double parabola[3] = {1, 0, 0};
    cedge p = segment(SEG_POLY, {0, 0, 0}, {1, 1, 0}, parabola, 3, 1);
    double k[3];
    cedge_seg_deriv2(k, &p, at(p, 0, 0));
    expect_derivative(k, {0, 2, 0}, 1e-12, "parabola");
    // A rotated and shifted copy turns its curvature with it.
    double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 7, 7, 7};
    p.xform = turn;
    cedge_seg_deriv2(k, &p, at(p, 0, 0));
    expect_derivative(k, {-2, 0, 0}, 1e-12, "turned parabola");
    // A forced z flattens the curve before its curvature is taken.
    double tilt[12] = {1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    p.xform = tilt;
    p.fixed_z = 1;
    cedge_seg_deriv2(k, &p, at(p, 0, 0));
    expect_derivative(k, {0, 2, 0}, 1e-12, "flattened parabola");

    // A circle of radius 2: |k| = 1/2 towards the centre, whatever the map's origin.
    fixtures f;
    cedge c = f.items[12].seg;
    cedge_seg_deriv2(k, &c, at(c, 0.4, 0));
    expect_derivative(k, {-0.5 * std::cos(0.6), -0.5 * std::sin(0.6), 0}, 1e-12, "trigcircle");

    // Straight lines and offsets have none, in both modes.
    cedge lin = f.items[0].seg;
    for (int flag : {0, 1})
    {
        cedge_seg_deriv2(k, &lin, at(lin, 0.5, flag));
        expect_derivative(k, {0, 0, 0}, 0, "lin");
        cedge off = segment(SEG_OFFSET, {0, 0, 0}, {1, 0, 0});
        cedge_seg_deriv2(k, &off, at(off, 0.5, flag));
        expect_derivative(k, {0, 0, 0}, 0, "offset");
    }
}

TEST(SegmentDerivs, ImplicitScaleAndEndCurvature)
{
    fixtures f;
    cedge s = f.items[11].seg; // unit circle arc
    f.implicit.rec.scale = 2;
    double k[3];
    cedge_seg_deriv2(k, &s, at(s, 0.6, 0));
    expect_derivative(k, {-0.3, -0.4, 0}, 1e-9, "scaled circle"); // radius 2
    // d2/dt2 scales with the curve: y'' = -1/y^3 on the unit circle.
    cedge_seg_deriv2(k, &s, at(s, 0.6, 1));
    expect_derivative(k, {0, -2 / 0.512, 0}, 1e-9, "scaled circle");

    double parabola[3] = {1, 0, 0};
    cedge p = segment(SEG_POLY, {0, 0, 0}, {1, 1, 0}, parabola, 3, 1);
    cedge_end_curvature(k, &p, 0);
    expect_derivative(k, {0, 2, 0}, 1e-12, "start");
    cedge_end_curvature(k, &p, 1);
    expect_derivative(k, {-4.0 / 25, 2.0 / 25, 0}, 1e-12, "end"); // 2/5^1.5 along (-2, 1)/sqrt 5
    cedge_end_curvature(k, nullptr, 0);
    EXPECT_EQ(k[0], inf);
}

TEST(SegmentDerivs, ParameterFromThePoint)
{
    // With t = -1 the point names the end; any other point is the end t = 1.
    double ppoly[12] = {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    cedge s = segment(SEG_PPOLY, {0, 0, 0}, {1, 1, 0}, ppoly, 4); // (t, t^2, 0)
    cedge_point_rec r{};
    r.t = -1;
    r.p[0] = r.p[1] = 1;
    double d[6];
    ASSERT_EQ(ppoly_seg_derivs(&s, 2, d, r), 0);
    EXPECT_EQ(d[1], 2); // t = 1
    r.p[0] = 0.5;
    ppoly_seg_derivs(&s, 1, d, r);
    EXPECT_EQ(d[1], -2); // t stays -1
    r.deriv_flag = 1;
    cedge_seg_deriv2(d, &s, r);
    EXPECT_EQ(d[1], 2);

    // A PPOLY of degree 1 has no second derivative, also at infinity.
    double line[6] = {1, 0, 2, 1, 3, 0};
    cedge l = segment(SEG_PPOLY, {0, 1, 0}, {1, 3, 3}, line, 2);
    r.t = inf;
    ASSERT_EQ(ppoly_seg_derivs(&l, 2, d, r), 0);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[3], 0);
    EXPECT_EQ(d[5], 0);
    // A segment outside the cedge, or of another type.
    r.seg = 1;
    EXPECT_EQ(ppoly_seg_derivs(&l, 1, d, r), -1);
    EXPECT_EQ(d[0], inf);
    r.seg = 0;
    EXPECT_EQ(rat_seg_derivs(&l, 1, d, r), -1);
}

TEST(SegmentDerivs, FunctionDifferencesBeyondItsCallbacks)
{
    fixtures f;
    const cedge& s = f.items[13].seg; // helix of radius 3, point callback only
    double d[9];
    ASSERT_EQ(function_seg_derivs(&s, 3, d, 0.8), 0);
    expect_derivative(d, {-3 * std::sin(0.8), 3 * std::cos(0.8), 1}, 1e-7, "first");
    expect_derivative(d + 3, {-3 * std::cos(0.8), -3 * std::sin(0.8), 0}, 1e-6, "second");
    expect_derivative(d + 6, {0, 0, 0}, 0, "third");
    cedge none = segment(SEG_FUNCTION, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(function_seg_derivs(&none, 1, d, 0.5), -1);
}

TEST(SegmentDerivs, Slopes)
{
    fixtures f;
    double m[3];
    // The planar unit-circle arc is vertical at (1, 0).
    const cedge& arc = f.items[1].seg;
    cedge_point_rec r{};
    r.p[0] = 1;
    r.t = 0;
    graph_seg_slopes(m, &arc, r);
    EXPECT_EQ(m[0], inf);
    graph_seg_slopes(m, &arc, at(arc, 0.4, 0));
    EXPECT_NEAR(m[0], -0.6 / 0.8, 1e-12);
    // Space forms: the stored tangents at the ends, the curves elsewhere.
    cedge poly = f.items[6].seg;
    poly.t0[0] = 2;
    poly.t0[1] = 1;
    poly.t0[2] = 4;
    r = at(poly, 0, 0);
    r.t = -1;
    graph_seg_slopes(m, &poly, r);
    EXPECT_EQ(m[0], 0.5);
    EXPECT_EQ(m[1], 2);
    graph_seg_slopes(m, &poly, at(poly, 0.5, 0)); // Y = t^2, Z = t^2 - t over x = 2t
    EXPECT_NEAR(m[0], 0.5, 1e-12);
    EXPECT_NEAR(m[1], 0, 1e-12);
}
