// Evaluation, NURBS forms, clamping and reversal of the curve and surface
// classes, and their records written and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/opennurbs/opennurbs.h"

namespace {

constexpr double kPi = 3.141592653589793;

void expectNear(const ON_3dPoint& a, const ON_3dPoint& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Cubic, unclamped (uniform knots), non-rational.
ON_NurbsCurve uniformCubic() {
  ON_NurbsCurve c(3, false, 4, 6);
  for (int i = 0; i < c.KnotCount(); ++i) c.m_knot[static_cast<size_t>(i)] = i;
  const double pts[6][3] = {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 0, 2}, {6, -1, 0}, {7, 1, 1}};
  for (int i = 0; i < 6; ++i) c.SetCV(i, ON_3dPoint(pts[i][0], pts[i][1], pts[i][2]));
  return c;
}

template <typename T>
T* readBack(const ON_Object& object) {
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(50);
  EXPECT_TRUE(out.WriteObject(object));
  ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
  in.SetArchive3dmVersion(50);
  ON_Object* o = nullptr;
  EXPECT_EQ(in.ReadObject(&o), 1);
  EXPECT_EQ(in.BadCRCCount(), 0);
  T* t = T::Cast(o);
  if (!t) delete o;
  return t;
}

}  // namespace

TEST(ThreeDmGeometry, RationalQuadraticIsACircleWithItsTangent) {
  ON_ArcCurve arc;
  arc.m_plane = ON_Plane(ON_3dPoint(1, -2, 0.5), ON_3dVector(1, 1, 0), ON_3dVector(-1, 1, 0.3));
  arc.m_radius = 3;
  arc.m_angle = ON_Interval(0.3, 0.3 + 2 * kPi);
  arc.m_t = ON_Interval(0, 1);
  ON_NurbsCurve n;
  ASSERT_EQ(arc.GetNurbForm(n), 2);
  EXPECT_TRUE(n.IsRational());
  EXPECT_EQ(n.Degree(), 2);
  for (int i = 0; i <= 40; ++i) {
    double t = i / 40.0;
    ON_3dPoint p;
    ON_3dVector tangent;
    ASSERT_TRUE(n.EvTangent(t, p, tangent));
    ON_3dVector radial = p - arc.m_plane.origin;
    EXPECT_NEAR(radial.Length(), 3.0, 1e-12);
    EXPECT_NEAR(ON_DotProduct(radial, arc.m_plane.zaxis), 0.0, 1e-12);
    EXPECT_NEAR(ON_DotProduct(radial, tangent), 0.0, 1e-11);
    EXPECT_NEAR(tangent.Length(), 1.0, 1e-12);
  }
  expectNear(n.PointAtStart(), arc.PointAtStart());
  expectNear(n.PointAt(0.5), arc.PointAt(0.5), 1e-12);  // a knot: exact there
}

TEST(ThreeDmGeometry, ClampingKeepsTheShape) {
  ON_NurbsCurve c = uniformCubic();
  ASSERT_FALSE(c.IsClamped());
  ON_NurbsCurve clamped = c;
  ASSERT_TRUE(clamped.ClampEnd(2));
  EXPECT_TRUE(clamped.IsClamped());
  EXPECT_EQ(clamped.Domain()[0], c.Domain()[0]);
  EXPECT_EQ(clamped.Domain()[1], c.Domain()[1]);
  ON_3dPoint first, last;
  clamped.GetCV(0, first);
  clamped.GetCV(clamped.CVCount() - 1, last);
  expectNear(first, c.PointAtStart());
  expectNear(last, c.PointAtEnd());
  for (int i = 0; i <= 30; ++i) {
    double t = c.Domain().ParameterAt(i / 30.0);
    expectNear(clamped.PointAt(t), c.PointAt(t));
  }
}

TEST(ThreeDmGeometry, DerivativesMatchDifferences) {
  ON_NurbsCurve c = uniformCubic();
  c.MakeRational();
  c.CV(2)[0] *= 2;
  c.CV(2)[1] *= 2;
  c.CV(2)[2] *= 2;
  c.CV(2)[3] = 2;
  const double h = 1e-6;
  for (double t : {3.1, 3.5, 4.9}) {
    double v[9];
    ASSERT_TRUE(c.Evaluate(t, 2, v));
    ON_3dPoint a = c.PointAt(t - h), b = c.PointAt(t + h);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(v[3 + k], (b[k] - a[k]) / (2 * h), 1e-6);
      EXPECT_NEAR(v[6 + k], (b[k] - 2 * v[k] + a[k]) / (h * h), 1e-2);
    }
  }
}

TEST(ThreeDmGeometry, CurvesKeepTheirPointsWhenReversed) {
  ON_PolyCurve poly;
  poly.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0)));
  auto* arc = new ON_ArcCurve();
  arc->m_plane = ON_Plane(ON_3dPoint(2, 1, 0), ON_3dVector(0, -1, 0), ON_3dVector(1, 0, 0));
  arc->m_angle = ON_Interval(0, kPi / 2);
  arc->m_t = ON_Interval(0, kPi / 2);
  poly.Append(arc);
  ON_PolylineCurve pl;
  pl.m_pline = {{0, 0, 0}, {1, 1, 0}, {3, 1, 2}};
  pl.m_t = {0, 1, 4};
  ON_NurbsCurve nurbs = uniformCubic();
  for (ON_Curve* c : std::initializer_list<ON_Curve*>{&poly, &pl, &nurbs}) {
    std::unique_ptr<ON_Curve> before(static_cast<ON_Curve*>(c->DuplicateObject()));
    ASSERT_TRUE(c->Reverse());
    EXPECT_EQ(c->Domain()[0], -before->Domain()[1]);
    for (int i = 0; i <= 10; ++i) {
      double t = before->Domain().ParameterAt(i / 10.0);
      expectNear(c->PointAt(-t), before->PointAt(t));
    }
  }
}

TEST(ThreeDmGeometry, PolycurveNurbsFormFollowsItsSegments) {
  ON_PolyCurve poly;
  poly.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
  auto* pl = new ON_PolylineCurve();
  pl->m_pline = {{1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
  pl->m_t = {0, 1, 2};
  poly.Append(pl);
  ON_NurbsCurve n;
  ASSERT_EQ(poly.GetNurbForm(n), 1);
  EXPECT_EQ(n.CVCount(), 4);
  for (int i = 0; i <= 12; ++i) {
    double t = poly.Domain().ParameterAt(i / 12.0);
    expectNear(n.PointAt(t), poly.PointAt(t));
  }
  // A polyline evaluated from the left of a vertex uses the earlier segment.
  ON_3dPoint p;
  ON_3dVector left, right;
  pl->EvTangent(1.0, p, left, -1);
  pl->EvTangent(1.0, p, right, 1);
  expectNear(ON_3dPoint(left.x, left.y, left.z), ON_3dPoint(0, 1, 0));
  EXPECT_NEAR(right.x, -1 / std::sqrt(2.0), 1e-12);
}

TEST(ThreeDmGeometry, SurfaceEvaluatesItsControlNet) {
  ON_NurbsSurface s;
  ASSERT_TRUE(s.Create(3, true, 2, 2, 2, 2));
  s.m_knot[0] = {0, 1};
  s.m_knot[1] = {0, 2};
  const double corners[4][4] = {{0, 0, 0, 1}, {0, 2, 0, 2}, {1, 0, 1, 1}, {2, 2, 0, 2}};  // homogeneous
  for (int k = 0; k < 4; ++k) std::copy(corners[k], corners[k] + 4, s.CV(k / 2, k % 2));
  expectNear(s.PointAt(0, 0), ON_3dPoint(0, 0, 0));
  expectNear(s.PointAt(1, 2), ON_3dPoint(1, 1, 0));
  // Midpoint of the second row: (w*x sum) / (w sum).
  expectNear(s.PointAt(1, 1), ON_3dPoint(3.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0));
  std::unique_ptr<ON_NurbsSurface> back(readBack<ON_NurbsSurface>(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->m_cv, s.m_cv);
  EXPECT_EQ(back->m_knot[1], s.m_knot[1]);
}

TEST(ThreeDmGeometry, RecordsReadBackExactly) {
  ON_NurbsCurve n = uniformCubic();
  std::unique_ptr<ON_NurbsCurve> nb(readBack<ON_NurbsCurve>(n));
  ASSERT_TRUE(nb);
  EXPECT_EQ(nb->m_cv, n.m_cv);
  EXPECT_EQ(nb->m_knot, n.m_knot);
  ON_ArcCurve arc;
  arc.m_radius = 2;
  arc.m_angle = ON_Interval(1, 2);
  arc.m_t = ON_Interval(3, 4);
  std::unique_ptr<ON_ArcCurve> ab(readBack<ON_ArcCurve>(arc));
  ASSERT_TRUE(ab);
  EXPECT_EQ(ab->m_radius, 2);
  EXPECT_EQ(ab->m_angle[1], 2);
  EXPECT_EQ(ab->m_t[0], 3);
  ON_PolyCurve poly;
  poly.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
  poly.Append(new ON_NurbsCurve(n));
  std::unique_ptr<ON_PolyCurve> pb(readBack<ON_PolyCurve>(poly));
  ASSERT_TRUE(pb);
  ASSERT_EQ(pb->Count(), 2);
  EXPECT_NE(ON_NurbsCurve::Cast(pb->SegmentCurve(1)), nullptr);
  EXPECT_EQ(pb->m_t, poly.m_t);
}

TEST(ThreeDmGeometry, DamagedCountsAreRefused) {
  // A NURBS record whose knot count disagrees with order and CV count.
  ON_NurbsCurve n = uniformCubic();
  n.m_knot.pop_back();
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(50);
  ASSERT_TRUE(out.WriteObject(n));
  ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
  in.SetArchive3dmVersion(50);
  ON_Object* o = nullptr;
  EXPECT_EQ(in.ReadObject(&o), 3) << "kept as it is, not read";
  EXPECT_NE(ON_UnknownObject::Cast(o), nullptr);
  EXPECT_EQ(in.PartialReadCount(), 1);
  delete o;
}
