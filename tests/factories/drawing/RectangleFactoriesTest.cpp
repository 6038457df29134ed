// Rectangles from corners, a centre or three points, with rounded corners, checked against closed forms.

#include "DrawingFixture.h"

#include "factories/drawing/RectangleGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The rectangle's four corners, as the curve's control points list its lines' ends.
std::vector<Point3> Corners(const Curve& curve)
{
    std::vector<Point3> corners = curve.GetControlPoints();
    if (corners.size() > 1 && Near(corners.front(), corners.back()))
        corners.pop_back();
    return corners;
}

// The same corners, in whichever order the curve runs through them.
void ExpectCorners(const std::vector<Point3>& expected, const Curve* curve)
{
    ASSERT_TRUE(curve);
    const std::vector<Point3> corners = Corners(*curve);
    ASSERT_EQ(expected.size(), corners.size());
    for (const Point3& corner : expected)
        EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [&](const Point3& p) { return Near(p, corner, 1e-12); }))
            << corner.x << "," << corner.y << "," << corner.z;
}

TEST_F(DrawingTest, RectanglesFromCornersStandUprightWhenTheCornerHasNoExtent)
{
    CRefPtr<GeometryFactoryBase> rectangle = Make(L"rectangle");
    SetFrame(rectangle, 0);
    SetPoint(rectangle, 1, {2, 1, 0});
    ExpectCorners({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, OneCurve(rectangle));
    // Offset along x and the normal only: upright in the plane of x and the normal.
    SetPoint(rectangle, 1, {2, 0, 3});
    ExpectCorners({{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}}, OneCurve(rectangle));
    // Along y and the normal only: its width along y, its height along the normal.
    SetPoint(rectangle, 1, {0, 2, 3});
    ExpectCorners({{0, 0, 0}, {0, 2, 0}, {0, 2, 3}, {0, 0, 3}}, OneCurve(rectangle));
    // Straight above: nothing, unless a width is typed, which then runs along y.
    SetPoint(rectangle, 1, {0, 0, 3});
    EXPECT_TRUE(Calculate(rectangle).empty());
    rectangle->SetDoubleInput(2, 4);
    ExpectCorners({{0, 0, 0}, {0, 4, 0}, {0, 4, 3}, {0, 0, 3}}, OneCurve(rectangle));
    // A typed width with a corner below the x axis extends along −y.
    SetPoint(rectangle, 1, {1, -2, 0});
    rectangle->SetDoubleInput(2, 10);
    ExpectCorners({{0, 0, 0}, {10, 0, 0}, {10, -2, 0}, {0, -2, 0}}, OneCurve(rectangle));
}

TEST_F(DrawingTest, CentredAndThreePointRectangles)
{
    CRefPtr<GeometryFactoryBase> centred = Make(L"rectcenter");
    SetFrame(centred, 0);
    SetPoint(centred, 1, {2, 1, 0});
    centred->SetDoubleInput(2, -5); // a negative width counts as untyped
    ExpectCorners({{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}}, OneCurve(centred));

    CRefPtr<GeometryFactoryBase> three = Make(L"rect3pts");
    SetPoint(three, 0, {0, 0, 0});
    SetPoint(three, 1, {3, 0, 0});
    // Only A and B: the first side, lengthened to a typed width.
    three->SetDoubleInput(3, 5);
    const CRefPtr<Curve> side = OneCurve(three);
    EXPECT_TRUE(side->IsLine());
    EXPECT_TRUE(Near(side->GetEndPoint(), {5, 0, 0}));
    three->ClearInput(3);
    SetPoint(three, 2, {1, 0, 2});
    ExpectCorners({{0, 0, 0}, {3, 0, 0}, {3, 0, 2}, {0, 0, 2}}, OneCurve(three));
    SetPoint(three, 2, {7, 0, 0}); // collinear
    EXPECT_TRUE(Calculate(three).empty());
}

TEST_F(DrawingTest, RoundedCornersTakeTheirRadiusFromAPoint)
{
    const BaseParamPlane<double> frame;
    double radius = -1;
    // Outside: 0; at the centre: half the shorter side; in a corner square, the arc through the point.
    ASSERT_TRUE(RoundRectRadiusFromPoint(frame, 4, 2, {5, 1, 0}, radius));
    EXPECT_EQ(0, radius);
    ASSERT_TRUE(RoundRectRadiusFromPoint(frame, 4, 2, {2, 1, 0}, radius));
    EXPECT_EQ(1, radius);
    ASSERT_TRUE(RoundRectRadiusFromPoint(frame, 4, 2, {3.9, 1.9, 7}, radius));
    const Point3 centre{4 - radius, 2 - radius, 0};
    EXPECT_NEAR(radius, (Point3{3.9, 1.9, 0} - centre).Length(), 1e-12);
    // Negative extents measure from the other corner.
    double mirrored = 0;
    ASSERT_TRUE(RoundRectRadiusFromPoint(frame, -4, -2, {-3.9, -1.9, 0}, mirrored));
    EXPECT_NEAR(radius, mirrored, 1e-12);
    EXPECT_FALSE(RoundRectRadiusFromPoint(frame, 4, 0, {1, 1, 0}, radius));

    CRefPtr<GeometryFactoryBase> rectangle = Make(L"rectangle");
    SetFrame(rectangle, 0);
    SetPoint(rectangle, 1, {4, 2, 0});
    rectangle->SetBoolInput(4, true);
    rectangle->SetDoubleInput(6, 0); // rounded with radius 0: plain
    EXPECT_EQ(4u, OneCurve(rectangle)->GetSegmentCount());
    rectangle->ClearInput(6);
    SetPoint(rectangle, 5, {2, 1, 0});
    // A radius of half the height: the short sides become half circles.
    const CRefPtr<Curve> rounded = OneCurve(rectangle);
    EXPECT_TRUE(rounded->IsClosed());
    for (const Point3& on : {Point3{0, 1, 0}, Point3{2, 2, 0}, Point3{4, 1, 0}, Point3{1 - std::sqrt(0.5), 1 - std::sqrt(0.5), 0}})
        EXPECT_TRUE(rounded->IsPointOnCurve(on)) << on.x << "," << on.y;
    EXPECT_FALSE(rounded->IsPointOnCurve({0, 0, 0}));
}
} // namespace
