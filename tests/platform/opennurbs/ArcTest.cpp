// Arcs of angular dimensions: points, nearest points, NURBS form, and where
// planes and lines meet them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/opennurbs/opennurbs.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A quarter arc of radius 2 about (1, 2, 3) in a plane parallel to xy.
ON_Arc quarter() {
  return ON_Arc(ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0)), 2, kPi / 2);
}

ON_Arc fullCircle() {
  ON_Arc arc = quarter();
  arc.m_angle = ON_Interval(0, 2 * kPi);
  return arc;
}

void expectPoint(const ON_3dPoint& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
  EXPECT_NEAR(p.z, z, 1e-12);
}

}  // namespace

TEST(ThreeDmArc, PointsNearestPointsAndNurbsForm) {
  const ON_Arc arc = quarter();
  const double h = std::sqrt(2.0);
  expectPoint(arc.StartPoint(), 3, 2, 3);
  expectPoint(arc.EndPoint(), 1, 4, 3);
  expectPoint(arc.MidPoint(), 1 + h, 2 + h, 3);

  struct Case {
    ON_3dPoint p;
    double t;
  };
  const Case cases[] = {
      {{1 + 5, 2 + 5, -7}, kPi / 4},  // inside the sector, off the plane
      {{5, 1.5, 3}, 0},               // beyond the start
      {{0.5, 9, 3}, kPi / 2},         // beyond the end
      {{0, 1, 3}, 0},                 // behind the centre, nearer the start
      {{1, 2, 8}, 0},                 // on the axis: every point is as near
  };
  for (const Case& c : cases) {
    double t = -1;
    ASSERT_TRUE(arc.ClosestPointTo(c.p, &t));
    EXPECT_NEAR(t, c.t, 1e-12) << c.p.x << ' ' << c.p.y << ' ' << c.p.z;
  }
  ON_Arc degenerate = arc;
  degenerate.radius = 0;
  double t;
  EXPECT_FALSE(degenerate.ClosestPointTo(ON_3dPoint(5, 2, 3), &t));

  ON_NurbsCurve nurbs;
  ASSERT_EQ(arc.GetNurbForm(nurbs), 2);
  const ON_Interval d = nurbs.Domain();
  EXPECT_DOUBLE_EQ(d[0], 0);
  EXPECT_DOUBLE_EQ(d[1], kPi / 2);
  for (double s : {0.0, 0.3, 0.5, 1.0}) {
    // The form runs from start to end and stays on the circle.
    const ON_3dPoint p = nurbs.PointAt(d.ParameterAt(s));
    EXPECT_NEAR(p.DistanceTo(arc.Center()), 2, 1e-12);
  }
  expectPoint(nurbs.PointAt(d[1]), 1, 4, 3);
  EXPECT_EQ(degenerate.GetNurbForm(nurbs), 0);
}

TEST(ThreeDmArc, PlaneIntersections) {
  const double s3 = std::sqrt(3.0);
  // Vertical planes x = c, given by a point and two axes.
  auto xPlane = [](double x) { return ON_Plane(ON_3dPoint(x, 0, 0), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1)); };
  struct Case {
    const char* what;
    ON_Arc arc;
    ON_Plane plane;
    int count;
    ON_3dPoint first;
  };
  const Case cases[] = {
      {"one of the circle's two points on the arc", quarter(), xPlane(2), 1, {2, 2 + s3, 3}},
      {"both on a full circle", fullCircle(), xPlane(2), 2, {2, 2 + s3, 3}},
      {"tangent", fullCircle(), xPlane(3), 1, {3, 2, 3}},
      {"beyond the circle", fullCircle(), xPlane(3.5), 0, {}},
      {"the arc's own plane", quarter(), quarter().plane, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ON_3dPoint p0, p1;
    ASSERT_EQ(ON_Intersect(c.plane, c.arc, p0, p1), c.count);
    if (c.count == 1 || c.count == 2) {
      const ON_3dPoint& hit = std::fabs(p0.y - c.first.y) < 1e-9 ? p0 : p1;
      expectPoint(hit, c.first.x, c.first.y, c.first.z);
    }
    if (c.count == 2) expectPoint(p0.y > p1.y ? p1 : p0, 2, 2 - s3, 3);
  }
}

TEST(ThreeDmArc, LineIntersections) {
  const double h = std::sqrt(2.0);
  struct Case {
    const char* what;
    ON_Arc arc;
    ON_Line line;
    int count;
    double t0;
    ON_3dPoint p0;
  };
  const Case cases[] = {
      {"in the plane through the centre: one end on the arc", quarter(), {{-1, 2, 3}, {1, 2, 3}}, 1, 2, {3, 2, 3}},
      {"diagonal through the centre", quarter(), {{1, 2, 3}, {2, 3, 3}}, 1, h, {1 + h, 2 + h, 3}},
      {"crossing the plane at an arc point", quarter(), {{1 + h, 2 + h, 0}, {1 + h, 2 + h, 1}}, 1, 3,
       {1 + h, 2 + h, 3}},
      {"crossing the plane off the circle", quarter(), {{1, 2, 0}, {1, 2, 1}}, 0, 0, {}},
      {"in the plane, missing", quarter(), {{10, 0, 3}, {10, 1, 3}}, 0, 0, {}},
      {"parallel above the plane", quarter(), {{1, 2, 4}, {3, 2, 4}}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double t0 = -99, t1 = -99;
    ON_3dPoint p0, p1;
    ASSERT_EQ(ON_Intersect(c.line, c.arc, &t0, p0, &t1, p1), c.count);
    if (c.count == 0) continue;
    EXPECT_NEAR(t0, c.t0, 1e-12);
    expectPoint(p0, c.p0.x, c.p0.y, c.p0.z);
  }
  // A chord of a full circle meets it twice, in the line's order.
  double t0 = 0, t1 = 0;
  ON_3dPoint p0, p1;
  ASSERT_EQ(ON_Intersect(ON_Line({-1, 2, 3}, {3, 2, 3}), fullCircle(), &t0, p0, &t1, p1), 2);
  EXPECT_NEAR(t0, 0, 1e-12);
  EXPECT_NEAR(t1, 1, 1e-12);
}

TEST(ThreeDmArc, StringsCompareIgnoringCase) {
  EXPECT_EQ(ON_wString(L"Arial Narrow").CompareNoCase(L"ARIAL narrow"), 0);
  EXPECT_LT(ON_wString(L"arial").CompareNoCase(L"Arial Black"), 0);
  EXPECT_GT(ON_wString(L"Times").CompareNoCase(L"arial"), 0);
  EXPECT_EQ(ON_wString(L"\u00c9t\u00e9").CompareNoCase(L"\u00e9T\u00c9"), 0);
}
