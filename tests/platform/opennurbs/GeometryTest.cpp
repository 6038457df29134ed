// Evaluation, NURBS forms, clamping and reversal of the curve and surface
// classes, and their records written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/WrittenChunk.h"

namespace {


// Coordinates are compared one at a time, so the tolerance holds per axis and a failure names the
// coordinate that is off. The default leaves room for a few rounding steps on values of the size
// used here.
void expectNear(const ON_3dPoint& a, const ON_3dPoint& b, double tol = 1e-12) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Cubic, unclamped (uniform knots), non-rational.
ON_NurbsCurve uniformCubic() {
  // Order 4 with 6 control points takes 4 + 6 - 2 = 8 knots, set to 0 to 7 below. The domain runs
  // from knot 2 to knot 5, so it is [2, 5]. Tests that evaluate at 3.1 or expect the knots 2 and 5
  // after clamping depend on these numbers.
  ON_NurbsCurve c(3, false, 4, 6);
  for (int i = 0; i < c.KnotCount(); ++i) c.m_knot[static_cast<size_t>(i)] = i;
  const double pts[6][3] = {{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 0, 2}, {6, -1, 0}, {7, 1, 1}};
  for (int i = 0; i < 6; ++i) c.SetCV(i, ON_3dPoint(pts[i][0], pts[i][1], pts[i][2]));
  return c;
}

// Writes the object to memory as a version 50 archive and reads it again, expecting a full read
// with matching checksums. The caller owns the result. Null means the object came back as another
// class, in which case it is deleted here. The checks are EXPECT because ASSERT needs a function
// that returns void.
template <typename T>
T* readBack(const ON_Object& object) {
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(50);
  EXPECT_TRUE(out.WriteObject(object));
  // The reader is given a pointer into the writer's buffer, so the writer has to stay alive and
  // unchanged until the read is over.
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
  // The two axis vectors are perpendicular, 1 * -1 + 1 * 1 + 0 * 0.3 = 0, but not of unit length.
  // The radius checks below rest on the plane making them unit vectors.
  arc.m_plane = ON_Plane(ON_3dPoint(1, -2, 0.5), ON_3dVector(1, 1, 0), ON_3dVector(-1, 1, 0.3));
  arc.m_radius = 3;
  arc.m_angle = ON_Interval(0.3, 0.3 + 2 * std::numbers::pi);
  arc.m_t = ON_Interval(0, 1);
  ON_NurbsCurve n;
  // The result 2 stands for the same shape with other parameters, as a rational circle does not
  // advance at constant angle. That is why the samples are checked against the circle itself, and
  // compared with the arc at equal parameters just at the start and at the knot 0.5.
  ASSERT_EQ(arc.GetNurbForm(n), 2);
  EXPECT_TRUE(n.IsRational());
  EXPECT_EQ(n.Degree(), 2);
  for (int i = 0; i <= 40; ++i) {
    double t = i / 40.0;
    ON_3dPoint p;
    ON_3dVector tangent;
    ASSERT_TRUE(n.EvTangent(t, p, tangent));
    ON_3dVector radial = p - arc.m_plane.origin;
    // A distance of 3 from the centre and no component along the plane's normal put the point on
    // the circle. A tangent there has to be at right angles to the radius.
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
  // The argument 2 clamps both ends. A copy is clamped so that c stays the reference for the
  // comparison.
  ASSERT_TRUE(clamped.ClampEnd(2));
  EXPECT_TRUE(clamped.IsClamped());
  EXPECT_EQ(clamped.Domain()[0], c.Domain()[0]);
  EXPECT_EQ(clamped.Domain()[1], c.Domain()[1]);
  ON_3dPoint first, last;
  // A clamped curve starts and ends in its outer control points. Before clamping it does not: the
  // first control point is (0, 0, 0), but the curve starts at (P0 + 4 P1 + P2) / 6 = (7/6, 11/6,
  // 1/6).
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
  // Rational control points are stored as (wx, wy, wz, w). Doubling the coordinates along with the
  // weight keeps the point at (3, 3, 1), stored as (6, 6, 2, 2). The weights are now uneven, so
  // the derivatives have to account for the division by the weight.
  c.CV(2)[0] *= 2;
  c.CV(2)[1] *= 2;
  c.CV(2)[2] *= 2;
  c.CV(2)[3] = 2;
  const double h = 1e-6;
  // The parameters stay 0.1 or more away from the knots 3, 4 and 5, so t - h and t + h lie in the
  // same polynomial piece as t.
  for (double t : {3.1, 3.5, 4.9}) {
    // Filled with the point in 0 to 2, the first derivative in 3 to 5 and the second in 6 to 8.
    double v[9];
    ASSERT_TRUE(c.Evaluate(t, 2, v));
    ON_3dPoint a = c.PointAt(t - h), b = c.PointAt(t + h);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(v[3 + k], (b[k] - a[k]) / (2 * h), 1e-6);
      // Rounding errors near 1e-15 are divided by h * h = 1e-12 and grow to about 1e-3, which is
      // why this tolerance is so much wider than the one for the first derivative.
      EXPECT_NEAR(v[6 + k], (b[k] - 2 * v[k] + a[k]) / (h * h), 1e-2);
    }
  }
}

TEST(ThreeDmGeometry, CurvesKeepTheirPointsWhenReversed) {
  ON_PolyCurve poly;
  poly.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0)));
  auto* arc = new ON_ArcCurve();
  // Angle 0 points from the centre (2, 1, 0) along (0, -1, 0), so with radius 1 the arc starts at
  // (2, 0, 0), where the line ends. The polycurve owns the segments once they are appended.
  arc->m_plane = ON_Plane(ON_3dPoint(2, 1, 0), ON_3dVector(0, -1, 0), ON_3dVector(1, 0, 0));
  arc->m_angle = ON_Interval(0, std::numbers::pi / 2);
  arc->m_t = ON_Interval(0, std::numbers::pi / 2);
  poly.Append(arc);
  ON_PolylineCurve pl;
  pl.m_pline = {{0, 0, 0}, {1, 1, 0}, {3, 1, 2}};
  pl.m_t = {0, 1, 4};
  ON_NurbsCurve nurbs = uniformCubic();
  for (ON_Curve* c : std::initializer_list<ON_Curve*>{&poly, &pl, &nurbs}) {
    // Reverse changes the curve in place, so the copy has to be taken first.
    std::unique_ptr<ON_Curve> before(static_cast<ON_Curve*>(c->DuplicateObject()));
    ASSERT_TRUE(c->Reverse());
    // Reversal turns the domain [a, b] into [-b, -a], and the point at t is then found at -t. The
    // cubic's [2, 5] becomes [-5, -2], and its old start at 2 is now the end at -2.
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
  // The result 1 stands for the same parameters as well as the same shape, so both curves can be
  // compared at equal t. The line brings 2 control points and the polyline 3, and the shared joint
  // counts once: 2 + 3 - 1 = 4.
  ASSERT_EQ(poly.GetNurbForm(n), 1);
  EXPECT_EQ(n.CVCount(), 4);
  for (int i = 0; i <= 12; ++i) {
    double t = poly.Domain().ParameterAt(i / 12.0);
    expectNear(n.PointAt(t), poly.PointAt(t));
  }
  // A polyline evaluated from the left of a vertex uses the earlier segment.
  ON_3dPoint p;
  ON_3dVector left, right;
  // The polycurve owns pl, but the pointer stays good while the polycurve lives. The parameter is
  // the polyline's own, where 1 is the vertex (1, 1, 0). Arriving there the direction is (0, 1,
  // 0), leaving it (-1, 0, 1) / sqrt(2).
  pl->EvTangent(1.0, p, left, -1);
  pl->EvTangent(1.0, p, right, 1);
  expectNear(ON_3dPoint(left.x, left.y, left.z), ON_3dPoint(0, 1, 0));
  EXPECT_NEAR(right.x, -1 / std::sqrt(2.0), 1e-12);
}

TEST(ThreeDmGeometry, SurfaceEvaluatesItsControlNet) {
  ON_NurbsSurface s;
  // Order 2 with 2 control points in both directions gives a bilinear patch, with 2 + 2 - 2 = 2
  // knots each way.
  ASSERT_TRUE(s.Create(3, true, 2, 2, 2, 2));
  s.m_knot[0] = {0, 1};
  s.m_knot[1] = {0, 2};
  // Entry k goes to row k / 2, column k % 2. At (1, 1) the second parameter is halfway through [0,
  // 2], so the last two entries are averaged to (1.5, 1, 0.5, 1.5), and dividing by the weight
  // gives (1, 2/3, 1/3).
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

// A sum surface is its base point plus its two curves; its NURBS form is the same surface at the same
// parameters, a rational curve's weights included, and its record reads back with both curves.
TEST(ThreeDmGeometry, SumSurfaceAddsItsCurvesAndItsNurbsFormIsTheSame) {
  ON_SumSurface sum;
  auto* bent = new ON_NurbsCurve(3, true, 3, 4);
  // Order 3 with 4 control points takes 3 + 4 - 2 = 5 knots, and the domain is [-1, 4]. Its uneven
  // spans and the weights 1, 0.7, 2, 1 would bring out an error that even values could hide.
  bent->m_knot = {-1, -1, 1.5, 4, 4};
  const ON_4dPoint cvs[4] = {{2, 0, 0, 1}, {1.4, 1.4, 0.3, 0.7}, {0, 4, 0, 2}, {-1, 1, 1, 1}};  // homogeneous
  for (int i = 0; i < 4; ++i) bent->SetCV(i, cvs[i]);
  sum.m_curve[0].reset(bent);
  sum.m_curve[1].reset(new ON_NurbsCurve(uniformCubic()));
  sum.m_basepoint = ON_3dPoint(-1, 5, 2);
  ON_NurbsSurface form;
  ASSERT_TRUE(sum.GetNurbForm(form));
  // The second curve is not rational; one rational curve is enough to make the surface form
  // rational.
  EXPECT_TRUE(form.m_is_rat);
  std::unique_ptr<ON_SumSurface> back(readBack<ON_SumSurface>(sum));
  ASSERT_TRUE(back);
  for (int d = 0; d < 2; ++d) {
    EXPECT_EQ(form.Domain(d), sum.m_curve[d]->Domain());
    EXPECT_EQ(back->Domain(d), sum.Domain(d));
  }
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      const double s = sum.Domain(0).ParameterAt(i / 10.0), t = sum.Domain(1).ParameterAt(j / 10.0);
      const ON_3dPoint expected = sum.m_basepoint + sum.m_curve[0]->PointAt(s) + sum.m_curve[1]->PointAt(t);
      expectNear(sum.PointAt(s, t), expected);
      expectNear(form.PointAt(s, t), expected, 1e-11);
      expectNear(back->PointAt(s, t), expected);
    }
  // Without both curves there is no surface.
  sum.m_curve[1].reset();
  EXPECT_FALSE(sum.IsValid());
  EXPECT_FALSE(sum.GetNurbForm(form));
}

// Revolution surfaces stored under their second class id read as revolution surfaces.
TEST(ThreeDmGeometry, RevolutionUnderItsSecondClassIdReadsAsARevolution) {
  ON_RevSurface rev;
  rev.m_curve.reset(new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 1)));
  rev.m_angle = ON_Interval(-0.5, 1.9);
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(50);
  ASSERT_TRUE(out.WriteObject(rev));
  const std::vector<unsigned char> bytes = withClassId(out.Bytes(), ON_RevSurface::m_ON_RevSurface_class_id.Uuid(),
                                                       ON_UuidFromString("0A8401B6-4D34-4B99-8615-1B4E723DC4E5"));
  // If the replacement found no id, the bytes would be equal and the test would pass on the
  // ordinary id without trying the second one.
  ASSERT_NE(bytes, out.Bytes());
  ON_ReadOnlyMemoryFile in(bytes.data(), bytes.size());
  in.SetArchive3dmVersion(50);
  ON_Object* o = nullptr;
  ASSERT_EQ(in.ReadObject(&o), 1);
  // This pointer owns the object. The result of the cast below points to the same object and must
  // not be deleted.
  std::unique_ptr<ON_Object> read(o);
  EXPECT_EQ(in.BadCRCCount(), 0);
  const ON_RevSurface* back = ON_RevSurface::Cast(o);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_angle, rev.m_angle);
  expectNear(back->PointAt(0.7, 0.4), rev.PointAt(0.7, 0.4));
}

// Vectors and intervals are compared without a tolerance, since doubles stored as they are come
// back unchanged. The arc's angle and parameter intervals hold different numbers, so an exchange
// of the two would show.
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
  // Segments are held through the base class, so the cast is what shows that the second one came
  // back as a NURBS curve.
  EXPECT_NE(ON_NurbsCurve::Cast(pb->SegmentCurve(1)), nullptr);
  EXPECT_EQ(pb->m_t, poly.m_t);
}

TEST(ThreeDmGeometry, DamagedCountsAreRefused) {
  // A NURBS record whose knot count disagrees with order and CV count.
  ON_NurbsCurve n = uniformCubic();
  // Leaves 7 knots where order 4 and 6 control points ask for 8. Writing still succeeds, so it is
  // the reader that has to notice.
  n.m_knot.pop_back();
  ON_WriteMemoryArchive out;
  out.SetArchive3dmVersion(50);
  ASSERT_TRUE(out.WriteObject(n));
  ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
  in.SetArchive3dmVersion(50);
  ON_Object* o = nullptr;
  // A good read gives 1. With 3 an object is still handed out, as an ON_UnknownObject, and the
  // caller has to delete it.
  EXPECT_EQ(in.ReadObject(&o), 3) << "kept as it is, not read";
  EXPECT_NE(ON_UnknownObject::Cast(o), nullptr);
  EXPECT_EQ(in.PartialReadCount(), 1);
  delete o;
}

// Segments of different degrees are raised to the largest one; rational
// segments are scaled so that the weights agree where they join.
TEST(ThreeDmGeometry, PolycurveOfMixedDegreesAndWeightsHasOneNurbsForm) {
  ON_PolyCurve poly;
  poly.Append(new ON_LineCurve(ON_3dPoint(-2, 0, 0), ON_3dPoint(0, 0, 0)));
  ON_NurbsCurve cubic = uniformCubic();
  cubic.ClampEnd(2);
  // Moving the control points by one common vector moves the curve by it, so subtracting the start
  // puts the cubic's first point at (0, 0, 0), where the line ends.
  const ON_3dPoint start = cubic.PointAtStart();
  auto* joined = new ON_NurbsCurve(cubic);
  for (int i = 0; i < joined->CVCount(); ++i) {
    ON_3dPoint p;
    joined->GetCV(i, p);
    joined->SetCV(i, ON_3dPoint(p.x - start.x, p.y - start.y, p.z - start.z));
  }
  poly.Append(joined);
  // A quarter circle with weights 2, 2/sqrt(2), 2 (the usual ones doubled):
  // the joint weight 1 of the line does not match it.
  ON_ArcCurve arc;
  arc.m_plane = ON_Plane(joined->PointAtEnd(), ON_3dVector(1, 0, 0), ON_3dVector(0, 1, 0));
  arc.m_radius = 1;
  arc.m_angle = ON_Interval(0, std::numbers::pi / 2);
  arc.m_t = arc.m_angle;
  ON_NurbsCurve quarter;
  ASSERT_NE(arc.GetNurbForm(quarter), 0);
  // Coordinates and weights are scaled together, so no point moves: the factor cancels when the
  // coordinates are divided by the weight.
  for (double& x : quarter.m_cv) x *= 2;
  auto* shifted = new ON_NurbsCurve(quarter);
  // The arc is centred on the cubic's end and therefore starts one radius from it. This vector is
  // (-1, 0, 0) and brings the arc's start onto that end.
  const ON_3dVector back = joined->PointAtEnd() - shifted->PointAtStart();
  for (int i = 0; i < shifted->CVCount(); ++i) {
    ON_3dPoint p;
    shifted->GetCV(i, p);
    shifted->SetCV(i, p + back);
  }
  poly.Append(shifted);
  ON_NurbsCurve n;
  ASSERT_NE(poly.GetNurbForm(n), 0);
  // The segments have the degrees 1, 3 and 2.
  EXPECT_EQ(n.Degree(), 3);
  EXPECT_TRUE(n.IsRational());
  EXPECT_EQ(n.Domain(), poly.Domain());
  for (int i = 0; i <= 60; ++i) {
    const double t = poly.Domain().ParameterAt(i / 60.0);
    expectNear(n.PointAt(t), poly.PointAt(t), 1e-12);
  }
}

TEST(ThreeDmGeometry, RaisingTheDegreeKeepsShapeAndContinuity) {
  ON_NurbsCurve c = uniformCubic();
  const ON_NurbsCurve before = c;
  // Clamping inserts the domain's ends as often as the degree, no more.
  ON_NurbsCurve clamped = c;
  ASSERT_TRUE(clamped.ClampEnd(2));
  // The count stays at 6: the outer knots 0, 1, 6 and 7 make way for copies of 2 and 5, so there
  // are still 8 knots.
  EXPECT_EQ(clamped.CVCount(), 6);
  EXPECT_EQ(clamped.m_knot, (std::vector<double>{2, 2, 2, 3, 4, 5, 5, 5}));
  ASSERT_TRUE(c.IncreaseDegree(5));
  EXPECT_EQ(c.Degree(), 5);
  // Interior knots keep their continuity: each appears degree - 2 times.
  EXPECT_EQ(std::count(c.m_knot.begin(), c.m_knot.end(), 3.0), 3);
  for (int i = 0; i <= 30; ++i) {
    const double t = before.Domain().ParameterAt(i / 30.0);
    expectNear(c.PointAt(t), before.PointAt(t), 1e-12);
  }
  // The degree is 5 by now, so 4 would lower it, which is refused.
  EXPECT_FALSE(c.IncreaseDegree(4));
}

// Knots that decrease or are not finite make a record that is not
// geometry: it does not evaluate and is kept as it was read.
TEST(ThreeDmGeometry, KnotsOutOfOrderOrNotFiniteAreNotGeometry) {
  ON_NurbsSurface plane;
  ASSERT_TRUE(plane.Create(3, false, 2, 2, 2, 2));
  plane.m_knot[0] = {0, 1};
  plane.m_knot[1] = {0, 1};
  for (int k = 0; k < 4; ++k) std::copy_n(std::array<double, 3>{double(k / 2), double(k % 2), 0}.data(), 3, plane.CV(k / 2, k % 2));
  // The unchanged surface is valid, so the failures below come from the knots alone.
  ASSERT_TRUE(plane.IsValid());
  const struct {
    const char* what;
    std::vector<double> knots;
  } cases[] = {{"decreasing", {1, 0}}, {"infinite", {0, HUGE_VAL}}, {"not a number", {0, NAN}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ON_NurbsSurface s = plane;
    s.m_knot[1] = c.knots;
    EXPECT_FALSE(s.IsValid());
    EXPECT_EQ(s.PointAt(0.5, 0.5).x, ON_UNSET_VALUE);
    ON_NurbsCurve curve = uniformCubic();
    // Knot 2 is where the domain starts. In the decreasing case it becomes -1 after a knot of
    // value 1; otherwise it takes the infinity or the NaN. A NaN does not compare equal to 0, so
    // it reaches the second branch as intended.
    curve.m_knot[2] = c.knots[1] == 0 ? -1 : c.knots[1];
    EXPECT_FALSE(curve.IsValid());
    EXPECT_EQ(curve.PointAt(3).x, ON_UNSET_VALUE);
    for (const ON_Object* o : {static_cast<const ON_Object*>(&s), static_cast<const ON_Object*>(&curve)}) {
      ON_WriteMemoryArchive out;
      out.SetArchive3dmVersion(50);
      // Invalid geometry can be written without an error; it is turned down on reading.
      ASSERT_TRUE(out.WriteObject(*o));
      ON_ReadOnlyMemoryFile in(out.Bytes().data(), out.Bytes().size());
      in.SetArchive3dmVersion(50);
      ON_Object* read = nullptr;
      EXPECT_EQ(in.ReadObject(&read), 3);
      EXPECT_NE(ON_UnknownObject::Cast(read), nullptr);
      delete read;
    }
  }
}

// Every class's box holds its points; boxes are written with the records.
TEST(ThreeDmGeometry, BoxesHoldTheGeometry) {
  ON_ArcCurve arc;
  // The arc passes its highest point, angle pi/2 with z = 3 + 2 = 5, between its ends, which lie
  // at about z = 3.4 and 4.2. A box made from the end points alone would fail the check.
  arc.m_plane = ON_Plane(ON_3dPoint(1, 2, 3), ON_3dVector(0, 1, 0), ON_3dVector(0, 0, 1));
  arc.m_radius = 2;
  arc.m_angle = ON_Interval(0.2, 2.5);
  arc.m_t = arc.m_angle;
  ON_RevSurface rev;
  rev.m_curve.reset(new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 1)));
  rev.m_angle = ON_Interval(-0.5, 1.9);
  rev.m_t = rev.m_angle;
  ON_NurbsCurve cubic = uniformCubic();
  ON_PlaneSurface plane;
  plane.m_extents[0] = ON_Interval(-1, 3);
  ON_SumSurface sum;
  sum.m_curve[0].reset(new ON_ArcCurve(arc));
  sum.m_curve[1].reset(new ON_NurbsCurve(cubic));
  sum.m_basepoint = ON_3dPoint(0, -3, 1);
  const std::pair<const char*, const ON_Geometry*> cases[] = {
      {"arc", &arc}, {"revolution", &rev}, {"cubic", &cubic}, {"plane", &plane}, {"sum", &sum}};
  for (const auto& [what, g] : cases) {
    SCOPED_TRACE(what);
    const ON_BoundingBox box = g->BoundingBox();
    ASSERT_TRUE(box.IsValid());
    auto inside = [&](const ON_3dPoint& p) {
      for (int k = 0; k < 3; ++k)
        if (p[k] < box.m_min[k] - 1e-12 || p[k] > box.m_max[k] + 1e-12) return false;
      return true;
    };
    // For a curve j has no effect, and the same 21 points are tested again in the inner loop.
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j) {
        ON_3dPoint p;
        if (const auto* c = dynamic_cast<const ON_Curve*>(g))
          p = c->PointAt(c->Domain().ParameterAt(i / 20.0));
        else if (const auto* s = dynamic_cast<const ON_Surface*>(g))
          p = s->PointAt(s->Domain(0).ParameterAt(i / 20.0), s->Domain(1).ParameterAt(j / 20.0));
        EXPECT_TRUE(inside(p)) << i << " " << j;
      }
  }
  // The revolution's box follows its angle: a quarter turn stays on one side.
  EXPECT_GT(rev.BoundingBox().m_max.y, 1.9);
  EXPECT_LT(rev.BoundingBox().m_min.x, 0);
  // Written boxes are the computed ones; an empty stored one is replaced.
  std::unique_ptr<ON_RevSurface> back(readBack<ON_RevSurface>(rev));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->m_bbox.IsValid());
  EXPECT_EQ(back->m_bbox.m_max, rev.BoundingBox().m_max);
}
