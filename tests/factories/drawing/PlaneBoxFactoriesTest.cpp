// Planes and boxes on the rectangles of the rectangle commands, checked with OCCT's checker and measures.

#include "DrawingFixture.h"

#include "factories/drawing/BoxFactoryBase.h"

namespace
{
TEST_F(DrawingTest, PlanesSpanTheirRectangles)
{
    CRefPtr<GeometryFactoryBase> centred = Make(L"planecenter");
    SetFrame(centred, 0);
    // Inputs 2 and 3 are the full width and height, laid out evenly about the frame's origin: 4 by
    // 2 reaches from (-2, -1) to (2, 1).
    centred->SetDoubleInput(2, 4);
    centred->SetDoubleInput(3, 2);
    SolidMeasures plane = MeasureOneBRep(centred);
    EXPECT_TRUE(plane.valid);
    EXPECT_NEAR(8, plane.area, 1e-9);
    EXPECT_TRUE(Near(plane.box.min, {-2, -1, 0}, 1e-9));
    EXPECT_TRUE(Near(plane.box.max, {2, 1, 0}, 1e-9));

    // A corner along x and the normal only stands the plane upright.
    CRefPtr<GeometryFactoryBase> corner = Make(L"plane");
    SetFrame(corner, 0);
    // No extent along y, so the sides are 3 along x and 2 along the normal, area 6.
    SetPoint(corner, 1, {3, 0, 2});
    plane = MeasureOneBRep(corner);
    EXPECT_NEAR(6, plane.area, 1e-9);
    EXPECT_TRUE(Near(plane.box.max, {3, 0, 2}, 1e-9));

    CRefPtr<GeometryFactoryBase> three = Make(L"plane3pts");
    SetPoint(three, 0, {0, 0, 0});
    SetPoint(three, 1, {2, 0, 0});
    EXPECT_TRUE(OneCurve(three)->IsLine()); // the first side while C is missing
    SetPoint(three, 2, {5, 0, 0});
    EXPECT_TRUE(Calculate(three).empty()); // collinear
    // Only the distance of C from the line AB counts, not its place along it: 2 * 3 = 6.
    SetPoint(three, 2, {1, 3, 0});
    EXPECT_NEAR(6, MeasureOneBRep(three).area, 1e-9);
}

TEST_F(DrawingTest, BoxesAreValidSolidsOrTheirBaseWhileTheHeightIsMissing)
{
    CRefPtr<GeometryFactoryBase> box = Make(L"box");
    // The frame's origin is the first corner, so the point (3, 4, 1) leaves a base of 2 by 3 at z
    // = 1.
    SetFrame(box, 0, {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    SetPoint(box, 1, {3, 4, 1});
    const CRefPtr<Curve> base = OneCurve(box);
    EXPECT_TRUE(base->IsClosed() && base->IsPolyline());
    box->SetDoubleInput(4, -3); // below the base
    // The height of -3 takes the box from z = 1 down to -2, yet the volume must come out positive:
    // 2 * 3 * 3 = 18.
    SolidMeasures solid = MeasureOneBRep(box);
    EXPECT_TRUE(solid.valid);
    EXPECT_NEAR(18, solid.volume, 1e-9);
    EXPECT_NEAR(2 * (6 + 9 + 6), solid.area, 1e-9);
    EXPECT_NEAR(-2, solid.box.min.z, 1e-9);
    EXPECT_NEAR(1, solid.box.max.z, 1e-9);

    // Centred, with the height measured to a point.
    CRefPtr<GeometryFactoryBase> centred = Make(L"boxcenter");
    SetFrame(centred, 0);
    // Measured from the centre, so the base is twice the offset, 2 by 4.
    SetPoint(centred, 1, {1, 2, 0});
    // Only the part along the normal counts: the height is 5 and the two sevens have no effect.
    SetPoint(centred, 5, {7, 7, 5});
    solid = MeasureOneBRep(centred);
    EXPECT_TRUE(solid.valid);
    EXPECT_NEAR(2 * 4 * 5, solid.volume, 1e-9);
    EXPECT_TRUE(Near(solid.box.min, {-1, -2, 0}, 1e-9));

    CRefPtr<GeometryFactoryBase> three = Make(L"box3pts");
    SetPoint(three, 0, {0, 0, 0});
    SetPoint(three, 1, {2, 0, 0});
    // C above A stands the base upright in the xz plane, so the height in input 5 runs along y.
    SetPoint(three, 2, {0, 0, 2});
    three->SetDoubleInput(5, 2);
    solid = MeasureOneBRep(three);
    EXPECT_TRUE(solid.valid);
    EXPECT_NEAR(8, solid.volume, 1e-9);
    // Zero size: nothing.
    SetPoint(three, 2, {2, 0, 0});
    // C now lies on B, which leaves the base without a second side.
    EXPECT_TRUE(Calculate(three).empty());
}

TEST_F(DrawingTest, BoxSnapsMakeACubeOrASquareSide)
{
    // Sides of equal length give a single height, whatever their signs.
    const BoxSnapHeights cube = GetBoxSnapHeights(2, -2);
    EXPECT_EQ(std::vector<double>{2}, cube.heights);
    EXPECT_EQ(std::wstring(L"Cube snap"), cube.label);
    // Unequal sides give both lengths, in the order passed; either one makes a pair of the box's
    // sides square.
    const BoxSnapHeights square = GetBoxSnapHeights(2, 3);
    EXPECT_EQ((std::vector<double>{2, 3}), square.heights);
    EXPECT_EQ(std::wstring(L"Square snap"), square.label);
}
} // namespace
