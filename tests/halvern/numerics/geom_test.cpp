/*
 * Checks geometry helpers and small linear solvers on inputs whose answers can be worked out by
 * hand, including the degenerate ones: opposite vectors, parallel planes, singular matrices and
 * empty boxes. Planes are given as {n, d} and hold the points with n.p + d = 0, and n need not
 * have unit length. Results come back through output pointers; where a call also returns a status,
 * its meaning differs between the functions, so each test states the code it expects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/geom.h"
#include "curves/small_solvers.h"

namespace
{

void expect_point_within(point3 p, double x, double y, double z, double tol = 1e-15)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

// Matrices are stored by rows, so a column takes every third entry. The frame tests read their
// axes as columns.
point3 column(const mat3& m, int j)
{
    return {m.m[j], m.m[3 + j], m.m[6 + j]};
}

} // namespace

TEST(FrameFromAxis, Table)
{
    // The third axis is the normalised direction and the second stays at +y in all three rows. For
    // (0, 0, -1) the first axis therefore flips to (-1, 0, 0), since (-1, 0, 0) x (0, 1, 0) = (0,
    // 0, -1) keeps the frame right-handed.
    struct Case
    {
        point3 dir;
        point3 axes[3];
    } cases[] = {
        {{0, 0, 2}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{0, 0, -1}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
        {{1, 0, 0}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        mat3 m;
        frame_from_axis(&m, c.dir.x, c.dir.y, c.dir.z);
        for (int j = 0; j < 3; ++j)
            expect_point_within(column(m, j), c.axes[j].x, c.axes[j].y, c.axes[j].z);
    }
    mat3 m;
    frame_from_axis(&m, 1, 2, 3); // right-handed and orthonormal
    const point3 cross = point3_cross(column(m, 0), column(m, 1));
    const point3 third = column(m, 2);
    expect_point_within(cross, third.x, third.y, third.z, 1e-15);
    EXPECT_NEAR(point3_dot(column(m, 0), column(m, 1)), 0, 1e-15);
}

TEST(PointsCoincideTol, AbsoluteAndRelative)
{
    // The tolerance scales with large coordinates: 1e-13 * 1e6 = 1e-7 covers the gap of 1e-8. Near
    // the origin it is absolute, so the gap of 2e-13 in the next check is too wide.
    EXPECT_EQ(points_coincide_tol(1e-13, {1e6, 0, 0}, {1e6 + 1e-8, 0, 0}), 1);
    EXPECT_EQ(points_coincide_tol(1e-13, {0, 0, 0}, {2e-13, 0, 0}), 0);
    EXPECT_EQ(points_coincide_tol(0, {1, 2, 3}, {1, 2, 3}), 1);
    // Doubles near 3 are about 4.4e-16 apart, so 3 + 1e-15 is a different number and a zero
    // tolerance tells them apart.
    EXPECT_EQ(points_coincide_tol(0, {1, 2, 3}, {1, 2, 3 + 1e-15}), 0);
    // A tolerance scaled by an infinite coordinate would be infinite too and accept anything; the
    // answer must still be no.
    EXPECT_EQ(points_coincide_tol(1e-13, {INFINITY, 0, 0}, {1, 0, 0}), 0);
}

TEST(PointAngularMean, HalfwayEndsAndOpposite)
{
    point3 out;
    point3_angular_mean(&out, {1, 0, 0}, {0, 1, 0}, 0.5);
    expect_point_within(out, M_SQRT1_2, M_SQRT1_2, 0);
    // The result has unit length whatever the inputs have: weight 0 turns (2, 0, 0) into (1, 0,
    // 0), and weight 1 gives the direction of the second vector.
    point3_angular_mean(&out, {2, 0, 0}, {0, 3, 0}, 0);
    expect_point_within(out, 1, 0, 0);
    point3_angular_mean(&out, {1, 0, 0}, {0, 0, 5}, 1);
    expect_point_within(out, 0, 0, 1);
    // Between opposite vectors no halfway direction is defined. The call then warns on stderr and
    // returns the first vector's direction, so the output is still usable.
    testing::internal::CaptureStderr();
    point3_angular_mean(&out, {1, 0, 0}, {-1, 0, 0}, 0.5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "point3_angular_mean(): vectors P and Q point in opposite directions\n");
    expect_point_within(out, 1, 0, 0);
}

TEST(PlanePlaneIntersect, LineAndParallel)
{
    point3 a, b;
    // The planes z = 0 and x = 0 meet in the y axis. The second point lies one step along the
    // cross product of the normals, (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    EXPECT_EQ(plane_plane_intersect(&a, &b, 0, {{0, 0, 1}, 0}, {{1, 0, 0}, 0}), 0);
    expect_point_within(a, 0, 0, 0);
    expect_point_within(b, 0, 1, 0);
    // Unnormalised planes z = 2 and x + y = 2.
    EXPECT_EQ(plane_plane_intersect(&a, &b, 0, {{0, 0, 3}, -6}, {{1, 1, 0}, -2}), 0);
    // Any two points of the line would do, so they are tested against both plane equations and,
    // further down, for being far enough apart to give a direction.
    for (point3 p : {a, b})
    {
        EXPECT_NEAR(p.z, 2, 1e-15);
        EXPECT_NEAR(p.x + p.y, 2, 1e-15);
    }
    EXPECT_GT(point3_distance(a, b), 0.5);
    // Normals in opposite directions are parallel as well: status 1, no line.
    EXPECT_EQ(plane_plane_intersect(&a, &b, 0, {{0, 0, 1}, 0}, {{0, 0, -2}, 5}), 1);
}

TEST(Solve2x2TwoRhs, SingularAndRegular)
{
    const double m[4] = {1, 2, 2, 4};
    const double v[2] = {5, 10}, w[2] = {1, 2};
    double x[2], y[2];
    // Both rows say x0 + 2 x1 = 5, which a whole line of points satisfies. The expected (1, 2) is
    // the one nearest the origin; likewise (0.2, 0.4) for the right side (1, 2).
    solve2x2_two_rhs(m, v, w, x, y, 0);
    EXPECT_DOUBLE_EQ(x[0], 1);
    EXPECT_DOUBLE_EQ(x[1], 2);
    EXPECT_DOUBLE_EQ(y[0], 0.2);
    EXPECT_DOUBLE_EQ(y[1], 0.4);
    const double r[4] = {2, 1, 1, 3};
    solve2x2_two_rhs(r, v, w, x, y, 5);
    EXPECT_DOUBLE_EQ(2 * x[0] + x[1], 5);
    EXPECT_DOUBLE_EQ(x[0] + 3 * x[1], 10);
}

TEST(PlaneRotateAxis, QuarterTurnAndNoAxis)
{
    plane3 out;
    // In double cos(M_PI / 2) is about 6e-17, not 0, so the exact comparisons require quarter
    // turns to come out without that residue. The offset stays at -1 because the axis passes
    // through the origin.
    plane_rotate_axis(&out, 0, M_PI / 2, {{0, 0, 1}, -1});
    EXPECT_EQ(out.n.x, 0);
    EXPECT_EQ(out.n.y, -1);
    EXPECT_EQ(out.n.z, 0);
    EXPECT_EQ(out.d, -1);
    // Axis numbers 0 and 2 stand for x and z; 3 names no axis and leaves the plane as it was.
    plane_rotate_axis(&out, 3, 1.0, {{0, 0, 1}, -1});
    EXPECT_EQ(out.n.z, 1);
    plane_rotate_axis(&out, 2, M_PI / 3, {{1, 0, 0}, -2}); // x = 2 turned by 60 degrees about z
    EXPECT_NEAR(out.n.x, 0.5, 1e-15);
    EXPECT_NEAR(out.n.y, std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(out.d, -2, 1e-15);
}

TEST(PlaneAngularMean, MeanOfTwoPlanes)
{
    plane3 out;
    // The normals agree, so the offsets 0 and -2 are averaged to -1, which is the plane z = 1.
    plane_angular_mean(&out, 0.5, {{0, 0, 1}, 0}, {{0, 0, 1}, -2}); // z = 0 and z = 2
    expect_point_within(out.n, 0, 0, 1);
    EXPECT_DOUBLE_EQ(out.d, -1);
    // Perpendicular planes keep a finite offset.
    plane_angular_mean(&out, 0.5, {{0, 0, 1}, -1}, {{1, 0, 0}, 0});
    EXPECT_TRUE(std::isfinite(out.d));
    expect_point_within(out.n, M_SQRT1_2, 0, M_SQRT1_2);
}

TEST(PolygonOrientation, SquareBothWays)
{
    const double ccw[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const double cw[] = {0, 1, 1, 1, 1, 0, 0, 0};
    EXPECT_EQ(polygon2d_orientation(ccw, 4), 1);
    EXPECT_EQ(polygon2d_orientation(cw, 4), -1);
    // The start is the lowest of the leftmost points, here the third.
    const double leftmost_column[] = {0, 1, 0, 0, 0, -1, 2, 0};
    // The points (0, 1), (0, 0) and (0, -1) share the smallest x. At (0, 0) both neighbours are in
    // line and the turn would be zero; at the lowest, (0, -1), the turn towards (2, 0) shows the
    // winding.
    EXPECT_EQ(polygon2d_orientation(leftmost_column, 4), 1);
}

TEST(SmallValueFunctions, Table)
{
    EXPECT_EQ(pow_int(2, 10), 1024);
    EXPECT_EQ(pow_int(2, 0), 1);
    // A negative exponent gives 0, not 0.5.
    EXPECT_EQ(pow_int(2, -1), 0);
    // A NaN argument is passed over, as fmax does.
    EXPECT_EQ(fmax3(1, NAN, 3), 3);
    // The zero vector stays zero instead of turning into NaN from a division by its length.
    const point3 zero = point3_normalize({0, 0, 0});
    EXPECT_EQ(zero.x, 0);
    // The point's distance 5 from the line does not matter; its foot (1, 0, 0) lies at 1 / 4 of
    // the way.
    EXPECT_DOUBLE_EQ(point3_line_param({1, 5, 0}, {0, 0, 0}, {4, 0, 0}), 0.25);
    point3 proj;
    point3_project_to_plane(&proj, {0, 0, 2}, -2, {3, 4, 7});
    expect_point_within(proj, 3, 4, 1);
    point3 sum;
    // The count tells the variadic function how many vectors to read. They are written as
    // point3{...} because a bare braced list cannot be passed through an ellipsis.
    point3_sum_va(&sum, 3, point3{1, 2, 3}, point3{4, 5, 6}, point3{-1, -1, -1});
    expect_point_within(sum, 4, 6, 8);
    double v[] = {1, 2};
    dvec_scale(v, 2, 3);
    EXPECT_EQ(v[1], 6);
    double box[4];
    // No points give an inverted box, minimum +inf and maximum -inf, which the first point added
    // would replace on both sides.
    bbox2d_of_points(box, v, 0);
    EXPECT_EQ(box[0], INFINITY);
    EXPECT_EQ(box[1], -INFINITY);
    // Boxes hold minimum and maximum in turn for each axis, so the extents are 1, 5 and 2.
    EXPECT_EQ(bbox_max_extent({0, 1, 0, 5, -1, 1}), 5);
}

TEST(RigidTransformInverse, TranslationAndRotation)
{
    rigid3 in = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {1, 2, 3}};
    rigid3 out;
    rigid_transform_inverse(&out, &in);
    expect_point_within(out.t, -1, -2, -3);
    EXPECT_EQ(out.rot.m[4], 1);
    in = {{{0, 1, 0, -1, 0, 0, 0, 0, 1}}, {1, 2, 3}}; // quarter turn about z
    rigid_transform_inverse(&out, &in);
    const point3 p = {0.3, -2, 5};
    // Points are row vectors, p * rot + t, so the inverse has to undo the translation in the
    // rotated frame. Its translation is therefore not plain -t once the rotation is not the
    // identity.
    const point3 image = point3_add(point3_mul_mat3(p, &in.rot), in.t);
    const point3 back = point3_add(point3_mul_mat3(image, &out.rot), out.t);
    expect_point_within(back, p.x, p.y, p.z, 1e-15);
}

TEST(TriangleScaleAboutCentroid, KeepsCentroid)
{
    point3 a = {0, 0, 0}, b = {3, 0, 0}, c = {0, 3, 0};
    // The centroid is (1, 1, 0). Vertex b is (2, -1, 0) away from it, which doubles to (4, -2, 0)
    // and gives (5, -1, 0).
    triangle_scale_about_centroid(&a, &b, &c, 2);
    expect_point_within(a, -1, -1, 0);
    expect_point_within(b, 5, -1, 0);
    expect_point_within(c, -1, 5, 0);
}

// f(u, v) = u^2 + u v with u = s + t, v = s - t: f = 2 s^2 + 2 s t, so
// f_ss = 4, f_st = 2, f_tt = 0 and the map is linear.
TEST(SecondDerivsReparam, RecoversOldSecondDerivatives)
{
    const double u = 1, v = 2;
    const double fd[2] = {2 * u + v, u};
    const double jac[6] = {1, 1, 0, 1, -1, 0};
    // The three triples belong to ss, st and tt. Their first two entries, the second derivatives
    // of u and v, are 0 for a linear map, and the third holds those of f: 4, 2, 0.
    const double second[9] = {0, 0, 4, 0, 0, 2, 0, 0, 0};
    double out[3];
    second_derivs_reparam(out, fd, jac, second);
    EXPECT_NEAR(out[0], 2, 1e-14);
    EXPECT_NEAR(out[1], 1, 1e-14);
    EXPECT_NEAR(out[2], 0, 1e-14);
}

TEST(SurfaceCurveParamDir, PlaneAndDegenerateFrame)
{
    const point3 frame[2] = {{2, 0, 0}, {0, 1, 0}};
    const point3 second[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double dir[2], deriv[2];
    // (1, 1, 0) = 0.5 * (2, 0, 0) + 1 * (0, 1, 0), so the parameter direction is (0.5, 1) before
    // normalising. With a null deriv just the direction is asked for and the status is 1.
    EXPECT_EQ(surface_curve_param_dir(frame, second, dir, nullptr, {1, 1, 0}, {0, 0, 0}), 1);
    const double len = std::hypot(0.5, 1.0);
    EXPECT_NEAR(dir[0], 0.5 / len, 1e-15);
    EXPECT_NEAR(dir[1], 1.0 / len, 1e-15);
    // A curve in the plane matches its second derivative; one leaving it
    // does not.
    EXPECT_EQ(surface_curve_param_dir(frame, second, dir, deriv, {1, 0, 0}, {0, 1, 0}), 2);
    EXPECT_NEAR(deriv[0], 0, 1e-15);
    EXPECT_NEAR(deriv[1], 4, 1e-15); // ((c, e) / n - (a, b)(a c + b e) / n^3) / n with n = 1/2
    EXPECT_EQ(surface_curve_param_dir(frame, second, dir, deriv, {1, 0, 0}, {0, 0, 1}), 1);
    // The first frame vector, of length 1e-7, is too short to span a plane with the other: status
    // 0.
    const point3 flat[2] = {{1e-7, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(surface_curve_param_dir(flat, second, dir, deriv, {1, 0, 0}, {0, 0, 0}), 0);
}

TEST(SmallSolvers, Solve2x2And3x3)
{
    double a[4] = {1, 1, 2, 2}, b[2] = {1, 2}, x[2];
    // Both rows say x0 + x1 = 1. Status 1 marks the singular matrix, and the solution is again the
    // shortest, (0.5, 0.5).
    EXPECT_EQ(solve2x2(a, b, x, 0), 1);
    EXPECT_DOUBLE_EQ(x[0], 0.5);
    EXPECT_DOUBLE_EQ(x[1], 0.5);
    double c[4] = {1, 0, 0, 1e-10}, d[2] = {1, 1};
    // The entry 1e-10 is below the tolerance 1e-9, yet the system counts as regular and x1 = 1 /
    // 1e-10 is returned.
    EXPECT_EQ(solve2x2(c, d, x, 1e-9), 0);
    EXPECT_DOUBLE_EQ(x[1], 1e10);
    // The first entry is 0, so elimination in the given order would divide by zero; the solver has
    // to exchange rows or avoid pivots.
    const double m[9] = {0, 2, 1, 1, 1, 1, 2, 0, 3};
    const double rhs[3] = {7, 6, 11};
    double s[3];
    EXPECT_EQ(solve3x3(m, rhs, s), 0);
    EXPECT_NEAR(s[0], 1, 1e-14);
    EXPECT_NEAR(s[1], 2, 1e-14);
    EXPECT_NEAR(s[2], 3, 1e-14);
}
