#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveOrientation.h"
#include "objects/CurveUtilities.h"

namespace
{
BaseParamPlane<double> PlaneThrough(double x, double y, double z)
{
    BaseParamPlane<double> plane = c_WorldPlane;
    plane.origin = {x, y, z};
    return plane;
}

Curve* Polygon(std::vector<BasePoint3D<double>> points)
{
    points.push_back(points.front());
    return CreatePolylineCurve(points.data(), points.size());
}

void ExpectNear(const BasePoint3D<double>& a, const BasePoint3D<double>& b, double tolerance)
{
    EXPECT_LT(a.DistanceTo(b), tolerance) << a.x << " " << a.y << " " << a.z;
}

void DeleteCurves(std::vector<IwBSplineCurve*>& curves)
{
    for (IwBSplineCurve* curve : curves)
        delete curve;
    curves.clear();
}
} // namespace

TEST(CurveOrientationTest, ConcentricCirclesKeepDirectionAndSeam)
{
    CRefPtr<Curve> low(CreateCircleCurve(PlaneThrough(0, 0, 0), 1, nullptr));
    CRefPtr<Curve> high(CreateCircleCurve(PlaneThrough(0, 0, 3), 2, nullptr));
    std::vector<CurveOrientationData> records;
    GetCurveOrientation({low.Get(), high.Get()}, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[1].flipped);
    EXPECT_EQ(records[1].seam, 0);
}

TEST(CurveOrientationTest, CircleOverSquareFindsTheLeastTwistedSeam)
{
    CRefPtr<Curve> circle(CreateCircleCurve(PlaneThrough(0, 0, 0), 1, nullptr));
    CRefPtr<Curve> square(CreateRectangle(PlaneThrough(-1, -1, 1), 2, 2));
    std::vector<CurveOrientationData> records(1, {true, 0.5});
    GetCurveOrientation({circle.Get(), square.Get()}, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].flipped);
    EXPECT_FALSE(records[1].flipped);
    // The circle starts on the x axis, so the square's seam goes to the middle of its right side.
    const IwExtent1d domain = square->GetDomain();
    const double t = domain.min + records[1].seam * (domain.max - domain.min);
    ExpectNear(square->EvaluatePoint(t), {1, 0, 1}, 0.02);

    // Reversing the square flips it without moving the matched point.
    CRefPtr<Curve> reversed(CreateReversedCurve(square.Get()));
    GetCurveOrientation({circle.Get(), reversed.Get()}, records);
    EXPECT_TRUE(records[1].flipped);
    const IwExtent1d rd = reversed->GetDomain();
    const double r = rd.min + records[1].seam * (rd.max - rd.min);
    ExpectNear(reversed->EvaluatePoint(r), {1, 0, 1}, 0.02);
}

TEST(CurveOrientationTest, RectanglesMatchSegmentBySegment)
{
    CRefPtr<Curve> lower(CreateRectangle(PlaneThrough(0, 0, 0), 2, 1));
    // Clockwise, starting at the corner that matches the lower one's third corner.
    CRefPtr<Curve> clockwise(Polygon({{2, 1, 1}, {2, 0, 1}, {0, 0, 1}, {0, 1, 1}}));
    std::vector<CurveOrientationData> records;
    GetCurveOrientation({lower.Get(), clockwise.Get()}, records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[1].flipped);
    // Used from the seam and reversed, the upper rectangle starts above the lower one's start.
    std::vector<IwBSplineCurve*> segments;
    CreateOrientedSegments(clockwise.Get(), records[1], segments);
    ASSERT_EQ(segments.size(), 4u);
    ExpectNear(GetStartPoint(segments[0]), {0, 0, 1}, 1e-9);
    ExpectNear(GetEndPoint(segments[0]), {2, 0, 1}, 1e-9);
    DeleteCurves(segments);

    // The same direction, started at another corner: only the seam moves.
    CRefPtr<Curve> shifted(Polygon({{2, 1, 1}, {0, 1, 1}, {0, 0, 1}, {2, 0, 1}}));
    GetCurveOrientation({lower.Get(), shifted.Get()}, records);
    EXPECT_FALSE(records[1].flipped);
    EXPECT_DOUBLE_EQ(records[1].seam, 0.5);
}

TEST(CurveOrientationTest, OpenSectionsMatchEndsOnly)
{
    CRefPtr<Curve> closed(CreateCircleCurve(PlaneThrough(0, 0, 0), 1, nullptr));
    CRefPtr<Curve> forward(CreateLineCurve({0, 0, 1}, {1, 0, 1}));
    CRefPtr<Curve> backward(CreateLineCurve({1, 0, 2}, {0, 0, 2}));
    std::vector<CurveOrientationData> records(3, {false, 0.5});
    GetCurveOrientation({forward.Get(), backward.Get(), closed.Get()}, records);
    EXPECT_FALSE(records[0].flipped);
    EXPECT_TRUE(records[1].flipped);
    // The seams are left as they were.
    EXPECT_EQ(records[1].seam, 0.5);
    EXPECT_EQ(records[2].seam, 0.5);
}

TEST(CurveOrientationTest, SeamAtAJointOnlyRotatesTheSegments)
{
    CRefPtr<Curve> square(CreateRectangle(PlaneThrough(0, 0, 0), 1, 1));
    const double joint = square->GetSegment(2)->GetCurve()->GetNaturalInterval().min;
    std::vector<IwBSplineCurve*> segments;
    ChangeClosedCurveSeam(square.Get(), joint, true, segments);
    ASSERT_EQ(segments.size(), 4u);
    ExpectNear(GetStartPoint(segments[0]), {1, 1, 0}, 1e-12);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_DOUBLE_EQ(segments[i]->GetNaturalInterval().min, segments[i - 1]->GetNaturalInterval().max);
    DeleteCurves(segments);
}

TEST(CurveOrientationTest, SeamInsideASegmentBreaksIt)
{
    CRefPtr<Curve> square(CreateRectangle(PlaneThrough(0, 0, 0), 1, 1));
    CRefPtr<Curve> moved(ChangeClosedCurveSeam(square.Get(), 0.5, true));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->GetSegmentCount(), 5u);
    EXPECT_TRUE(moved->IsClosed());
    ExpectNear(moved->GetStartPoint(), {0.5, 0, 0}, 1e-12);
    EXPECT_NEAR(moved->GetDomain().max - moved->GetDomain().min, 4, 1e-12);

    // A circle is turned so that it starts at the point, keeping its parameters from there on.
    CRefPtr<Curve> circle(CreateCircleCurve(PlaneThrough(0, 0, 0), 1, nullptr));
    const IwExtent1d domain = circle->GetDomain();
    const double t = domain.min + 0.25 * (domain.max - domain.min);
    const BasePoint3D<double> p = circle->EvaluatePoint(t);
    CRefPtr<Curve> turned(ChangeClosedCurveSeam(circle.Get(), t, true));
    ASSERT_TRUE(turned);
    ExpectNear(turned->GetStartPoint(), p, 1e-9);
    EXPECT_NEAR(turned->GetDomain().min, t, 1e-12);
    BaseParamPlane<double> frame;
    double radius = 0;
    EXPECT_TRUE(turned->IsCircle(&frame, &radius));

    // Without turning, the kernel form cuts and joins the spline.
    IwBSplineCurve* spline = MakeCircle(1, 4);
    const IwExtent1d sd = spline->GetNaturalInterval();
    const double u = sd.min + 0.3 * (sd.max - sd.min);
    BasePoint3D<double> at = {};
    IwPoint3d q;
    spline->EvaluatePoint(u, q);
    at = {q.x, q.y, q.z};
    IwBSplineCurve* joined = ChangeClosedCurveSeam(spline, u, false);
    ASSERT_TRUE(joined);
    ExpectNear(GetStartPoint(joined), at, 1e-9);
    ExpectNear(GetEndPoint(joined), at, 1e-9);
    delete joined;
    delete spline;
}

TEST(CurveOrientationTest, OrientedSegmentsOfAFlippedOpenCurve)
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    CRefPtr<Curve> polyline(CreatePolylineCurve(points, 3));
    std::vector<IwBSplineCurve*> segments;
    CreateOrientedSegments(polyline.Get(), {true, 0}, segments);
    ASSERT_EQ(segments.size(), 2u);
    ExpectNear(GetStartPoint(segments[0]), {1, 1, 0}, 1e-12);
    ExpectNear(GetEndPoint(segments[1]), {0, 0, 0}, 1e-12);
    // Intervals are kept while reversing.
    EXPECT_EQ(segments[0]->GetNaturalInterval(), (IwExtent1d{1, 2}));
    DeleteCurves(segments);
}
