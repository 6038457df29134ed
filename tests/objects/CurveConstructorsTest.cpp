/*
 * Builds polylines, polygons, conics, rectangles and splines, and compares segment counts, domains
 * and end points with values that can be worked out by hand. Unusable input, such as coincident
 * points or a negative corner radius, has to give null or false and not a partial curve. The last
 * test passes constructed curves on to extension, trimming and reversal, which return new curves
 * and leave the source usable, while ReverseCurve turns a spline round in place.
 */
#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"

#include <memory>

TEST(CurveConstructorsTest, PolylineIsParameterizedByChordLength)
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    CRefPtr<Curve> polyline(CreatePolylineCurve(points, 3));
    ASSERT_EQ(polyline->GetSegmentCount(), 2u);
    EXPECT_EQ(polyline->GetSegment(0)->GetDomain(), (IwExtent1d{0, 3}));
    // The legs are 3 and 4 long and their domains are chained, so the second one runs from 3 to 3
    // + 4 = 7.
    EXPECT_EQ(polyline->GetSegment(1)->GetDomain(), (IwExtent1d{3, 7}));
    EXPECT_EQ(CreatePolylineCurve(points, 1), nullptr);
}

TEST(CurveConstructorsTest, PolygonsAndStars)
{
    // Side counts below three are raised to three and not refused.
    for (int sides : {0, 1, 2})
    {
        CRefPtr<Curve> triangle(CreatePolygonCurve(c_WorldPlane, 1, sides, false));
        EXPECT_EQ(triangle->GetSegmentCount(), 3u) << sides;
        EXPECT_TRUE(triangle->IsClosed());
    }
    CRefPtr<Curve> square(CreatePolygonCurve(c_WorldPlane, 1, 4, true));
    ASSERT_EQ(square->GetSegmentCount(), 4u);
    // With the last argument true, the radius 1 reaches the middle of the sides, so a corner of
    // the square lies at 1 / cos(45°) = √2.
    EXPECT_NEAR(square->GetStartPoint().Length(), std::sqrt(2.0), 1e-12);
    // This inner radius makes the edges of a five-pointed star line up across it: cos(72°) /
    // cos(36°) = 0.381966.
    EXPECT_NEAR(CalculateAutoPolygonStarRadius2(1, 5), 0.381966, 1e-6);
    // For four points the same ratio would be cos(90°) / cos(45°) = 0 and the star would collapse
    // to its centre, so a quarter of the radius is expected.
    EXPECT_DOUBLE_EQ(CalculateAutoPolygonStarRadius2(1, 4), 0.25);
    CRefPtr<Curve> star(CreatePolygonStarCurve(c_WorldPlane, 1, 0.4, 5));
    // Five tips and five inner corners alternate, which makes ten edges.
    EXPECT_EQ(star->GetSegmentCount(), 10u);
}

TEST(CurveConstructorsTest, CirclesAndArcsThroughThreePoints)
{
    BaseParamPlane<double> plane;
    double radius = 0;
    // Coincident points, and collinear ones in the next check, determine no circle, so the result
    // is false.
    EXPECT_FALSE(CircleFrom3Points({0, 0, 0}, {0, 0, 0}, {1, 1, 0}, plane, radius));
    EXPECT_FALSE(CircleFrom3Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, plane, radius));
    ASSERT_TRUE(CircleFrom3Points({2, 0, 1}, {0, 2, 1}, {-2, 0, 1}, plane, radius));
    EXPECT_NEAR(radius, 2, 1e-12);
    EXPECT_NEAR(plane.origin.DistanceTo({0, 0, 1}), 0, 1e-12);

    // Listed clockwise in a top view: the arc still runs from the first point to the third, about a
    // downward axis.
    const BasePoint3D<double> start{0, 1, 0}, middle{1, 0, 0}, end{0, -1, 0};
    double a0 = 0, a1 = 0;
    ASSERT_TRUE(ArcFrom3Points(start, middle, end, plane, radius, a0, a1));
    EXPECT_LT(plane.zaxis.z, 0);
    CRefPtr<Curve> arc(CreateArc3PtCurve(start, middle, end, nullptr));
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->GetStartPoint().DistanceTo(start), 0, 1e-12);
    EXPECT_NEAR(arc->GetEndPoint().DistanceTo(end), 0, 1e-12);
    // The end points alone would also fit the other half circle, through (-1, 0, 0). The middle
    // point tells the two apart.
    EXPECT_TRUE(arc->IsPointOnCurve(middle));
    EXPECT_EQ(CreateArc3PtCurve(start, start, end, nullptr), nullptr);
    // A radius that is positive but this tiny is refused, just like the zero radius of the ellipse
    // below.
    EXPECT_EQ(CreateCircleCurve(c_WorldPlane, 1e-13, nullptr), nullptr);
    EXPECT_EQ(CreateEllipseCurve(c_WorldPlane, 1, 0), nullptr);
    CRefPtr<Curve> ellipse(CreateEllipseCurve(c_WorldPlane, 3, 1));
    EXPECT_TRUE(ellipse->IsClosed());
    // The outputs may be null when only the yes or no is wanted.
    EXPECT_TRUE(ellipse->IsEllipse(nullptr, nullptr, nullptr));
}

TEST(CurveConstructorsTest, Rectangles)
{
    // A negative width is accepted and extends the rectangle towards negative x.
    CRefPtr<Curve> plain(CreateRectangle(c_WorldPlane, -4, 2));
    ASSERT_EQ(plain->GetSegmentCount(), 4u);
    EXPECT_EQ(plain->GetStartPoint(), (BasePoint3D<double>{-4, 0, 0}));
    EXPECT_TRUE(plain->IsClosed());

    CRefPtr<Curve> rounded(CreateRoundedRectangle(c_WorldPlane, 4, 2, 0.5));
    // Four sides and four corner arcs.
    EXPECT_EQ(rounded->GetSegmentCount(), 8u);
    EXPECT_TRUE(rounded->IsClosed());
    // The outline starts on the right side, just above the lower corner arc: y = 0 + 0.5.
    EXPECT_NEAR(rounded->GetStartPoint().DistanceTo({4, 0.5, 0}), 0, 1e-12);
    // A radius of half the smaller side leaves that side without straight segments.
    CRefPtr<Curve> stadium(CreateRoundedRectangle(c_WorldPlane, 4, 2, 1));
    // The height 2 less twice the radius leaves 0, so two of the eight pieces drop out.
    EXPECT_EQ(stadium->GetSegmentCount(), 6u);
    EXPECT_TRUE(stadium->IsClosed());
    CRefPtr<Curve> sharp(CreateRoundedRectangle(c_WorldPlane, 4, 2, 0));
    // With radius 0 it is the arcs that drop out.
    EXPECT_EQ(sharp->GetSegmentCount(), 4u);
    EXPECT_EQ(CreateRoundedRectangle(c_WorldPlane, 4, 2, -1), nullptr);
}

TEST(CurveConstructorsTest, UniformKnotVectorsAndSplines)
{
    std::vector<double> knots;
    CreateUniformKnotVector(4, 3, knots);
    // Four points of degree 3 need 4 + 3 + 1 = 8 knots, which the two clamped ends use up.
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    CreateUniformKnotVector(5, 2, knots);
    // Five points of degree 2 also need 8 knots. Three at either end leave the inner knots 1 and
    // 2.
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    CreateUniformPeriodicKnotVector(5, 2, knots);
    // Without repeated ends the knots run on evenly past the curve's interval of 0 to 3, by as
    // many steps as the degree on both sides.
    EXPECT_EQ(knots, (std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5}));

    const BasePoint3D<double> two[] = {{0, 0, 0}, {1, 1, 0}};
    std::unique_ptr<IwBSplineCurve> line(CreateUniformSpline(two, 2, 3));
    ASSERT_TRUE(line);
    // Two points carry degree 1 at most, so the requested 3 is lowered.
    EXPECT_EQ(line->GetDegree(), 1);
    EXPECT_EQ(CreateUniformSpline(two, 1, 3), nullptr);
    EXPECT_EQ(CreateUniformSpline(two, 2, 0), nullptr);

    const BasePoint4D<double> weighted[] = {{0, 0, 0, 1}, {1, 1, 0, 0.5}, {2, 0, 0, 1}};
    // With false, the points are taken as homogeneous: (1, 1, 0) with weight 0.5 stands for (2, 2,
    // 0).
    std::unique_ptr<IwBSplineCurve> rational(CreateUniformSpline(weighted, 3, 2, false));
    ASSERT_TRUE(rational);
    EXPECT_TRUE(rational->IsRational());
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(rational.get(), points);
    EXPECT_NEAR(points[1].x, 2, 1e-12) << "homogeneous input divided by its weight";

    const BasePoint3D<double> square[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    std::unique_ptr<IwBSplineCurve> closed(CreateClosedUniformSpline(square, 4, 3));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(IsClamped(closed.get()));
    EXPECT_TRUE(IsPeriodic(closed.get()));
    EXPECT_NEAR(GetStartPoint(closed.get()).DistanceTo(GetEndPoint(closed.get())), 0, 1e-12);
    EXPECT_EQ(CreateClosedUniformSpline(square, 2, 3), nullptr);
}

TEST(CurveConstructorsTest, ExtensionTrimmingAndReversal)
{
    const BasePoint3D<double> ends[] = {{0, 0, 0}, {10, 0, 0}};
    CRefPtr<Curve> line(CreatePolylineCurve(ends, 2));
    CRefPtr<Curve> longer(CreateLinearExtensionCurve(line.Get(), true, true, 2));
    // A line is lengthened itself, so no segment is added, and its domain grows by the same 2 as
    // its length.
    ASSERT_EQ(longer->GetSegmentCount(), 1u);
    EXPECT_NEAR(longer->GetStartPoint().x, -2, 1e-12);
    EXPECT_NEAR(longer->GetEndPoint().x, 12, 1e-12);
    EXPECT_NEAR(longer->GetDomain().min, -2, 1e-12);

    CRefPtr<Curve> arc(CreateArcCurve(c_WorldPlane, 2, 0, 90, nullptr));
    CRefPtr<Curve> extended(CreateLinearExtensionCurve(arc.Get(), false, true, 1));
    ASSERT_EQ(extended->GetSegmentCount(), 2u);
    // The arc ends at (0, 2, 0) heading towards negative x, so one unit along the tangent leads to
    // (-1, 2, 0).
    EXPECT_NEAR(extended->GetEndPoint().DistanceTo({-1, 2, 0}), 0, 1e-9);
    EXPECT_TRUE(extended->GetSegment(1)->IsLine());

    const BasePoint3D<double> points[] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    CRefPtr<Curve> polyline(CreatePolylineCurve(points, 3));
    CRefPtr<Curve> exact(CreateTrimmedCurve(polyline.Get(), {3, 7}));
    // The interval starts exactly on the joint, and no zero-length piece of the first leg may
    // remain.
    ASSERT_EQ(exact->GetSegmentCount(), 1u);
    EXPECT_EQ(exact->GetDomain(), (IwExtent1d{3, 7}));
    CRefPtr<Curve> middle(CreateTrimmedCurve(polyline.Get(), {1, 5}));
    ASSERT_EQ(middle->GetSegmentCount(), 2u);
    EXPECT_EQ(middle->GetDomain(), (IwExtent1d{1, 5}));
    // Parameter 5 lies 2 past the joint at 3, so the end is (3, 2, 0). The trimmed curve keeps the
    // source's parameters.
    EXPECT_NEAR(middle->GetEndPoint().DistanceTo({3, 2, 0}), 0, 1e-12);
    EXPECT_EQ(CreateTrimmedCurve(polyline.Get(), {8, 9}), nullptr);

    CRefPtr<Curve> reversed(CreateReversedCurve(polyline.Get()));
    ASSERT_EQ(reversed->GetSegmentCount(), 2u);
    EXPECT_NEAR(reversed->GetStartPoint().DistanceTo({3, 4, 0}), 0, 1e-12);
    EXPECT_NEAR(reversed->GetEndPoint().DistanceTo({0, 0, 0}), 0, 1e-12);
    std::unique_ptr<IwBSplineCurve> wiggle(MakeWiggle(3, 4));
    // The interval and start point are saved first because ReverseCurve overwrites the spline.
    const IwExtent1d before = wiggle->GetNaturalInterval();
    const BasePoint3D<double> start = GetStartPoint(wiggle.get());
    ReverseCurve(wiggle.get());
    EXPECT_EQ(wiggle->GetNaturalInterval(), before);
    EXPECT_NEAR(GetEndPoint(wiggle.get()).DistanceTo(start), 0, 1e-12);
}
