// Circles from a centre, a diameter or three points, and the spheres, cylinders and cones built on them,
// checked against closed forms; the solids also with OCCT's checker and measures.

#include "DrawingFixture.h"


#include <cmath>
#include <numbers>

namespace
{
using std::numbers::pi;

struct CircleShape
{
    BaseParamPlane<double> frame;
    double radius = 0;
};

CircleShape OneCircle(GeometryFactoryBase* factory)
{
    CircleShape circle;
    const CRefPtr<Curve> curve = DrawingTest::OneCurveOf(factory);
    EXPECT_TRUE(curve && curve->IsCircle(&circle.frame, &circle.radius));
    return circle;
}

TEST_F(DrawingTest, CirclesFromCentreDiameterAndThreePoints)
{
    CRefPtr<GeometryFactoryBase> circle = Make(L"circle");
    SetFrame(circle, 1);
    circle->SetDoubleInput(3, 10);
    circle->SetBoolInput(0, false);
    EXPECT_NEAR(5, OneCircle(circle).radius, 1e-12);
    // "Vertical" needs the radius point.
    circle->SetBoolInput(4, true);
    EXPECT_TRUE(Calculate(circle).empty());

    // A radius point above the centre's plane tilts the circle through it.
    circle = Make(L"circle");
    SetFrame(circle, 1);
    SetPoint(circle, 2, {3, 0, 4});
    CircleShape tilted = OneCircle(circle);
    EXPECT_NEAR(5, tilted.radius, 1e-12);
    EXPECT_NEAR(0, tilted.frame.zaxis.Dot(Point3{3, 0, 4}), 1e-12);
    // Standing upright through a point in the plane: the plane holds the centre, the point and the normal.
    SetPoint(circle, 2, {0, 2, 0});
    circle->SetBoolInput(4, true);
    const CircleShape upright = OneCircle(circle);
    EXPECT_NEAR(2, upright.radius, 1e-12);
    EXPECT_NEAR(0, std::abs(upright.frame.zaxis.Dot({0, 0, 1})), 1e-12);
    EXPECT_NEAR(0, upright.frame.zaxis.Dot({0, 1, 0}), 1e-12);

    CRefPtr<GeometryFactoryBase> diameter = Make(L"circlediameter");
    SetFrame(diameter, 0);
    SetPoint(diameter, 1, {4, 0, 2});
    const CircleShape half = OneCircle(diameter);
    EXPECT_TRUE(Near(half.frame.origin, {2, 0, 1}));
    EXPECT_NEAR(2, half.radius, 1e-12);

    CRefPtr<GeometryFactoryBase> three = Make(L"circle3pt");
    SetPoint(three, 0, {1, 0, 0});
    SetPoint(three, 1, {0, 1, 0});
    SetPoint(three, 2, {-1, 0, 0});
    const CircleShape unit = OneCircle(three);
    EXPECT_TRUE(Near(unit.frame.origin, {0, 0, 0}));
    EXPECT_NEAR(1, unit.radius, 1e-12);
    SetPoint(three, 2, {2, -1, 0}); // collinear
    EXPECT_TRUE(Calculate(three).empty());
}

void ExpectRelative(double expected, double actual)
{
    EXPECT_NEAR(expected, actual, 1e-9 * std::abs(expected));
}

TEST_F(DrawingTest, SpheresCylindersAndConesMatchTheirClosedForms)
{
    CRefPtr<GeometryFactoryBase> sphere = Make(L"sphere");
    SetFrame(sphere, 1);
    sphere->SetBoolInput(0, false);
    sphere->SetDoubleInput(3, 4);
    SolidMeasures m = MeasureOneBRep(sphere);
    EXPECT_TRUE(m.valid);
    ExpectRelative(4 * pi * 8 / 3, m.volume);
    ExpectRelative(4 * pi * 4, m.area);

    // Without its end point the cylinder shows its base circle; straight above the base it stands on it.
    CRefPtr<GeometryFactoryBase> cylinder = Make(L"cylinder");
    SetFrame(cylinder, 1, {{1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    SetPoint(cylinder, 2, {3, 2, 3});
    EXPECT_NEAR(2, OneCircle(cylinder).radius, 1e-12);
    SetPoint(cylinder, 4, {1, 2, 8});
    m = MeasureOneBRep(cylinder);
    EXPECT_TRUE(m.valid);
    ExpectRelative(pi * 4 * 5, m.volume);
    ExpectRelative(2 * pi * 4 + 2 * pi * 2 * 5, m.area);
    // A typed negative height builds the other way.
    cylinder->SetDoubleInput(5, -2);
    GeometryFactoryBase::ObjectVector created = CalculateOf(cylinder);
    ASSERT_EQ(1u, created.size());
    BoundingBox box;
    ASSERT_TRUE(created.front()->GetBoundingBox(box));
    EXPECT_NEAR(1, box.min.z, 1e-9);
    EXPECT_NEAR(3, box.max.z, 1e-9);

    CRefPtr<GeometryFactoryBase> cone = Make(L"cone");
    SetFrame(cone, 1);
    cone->SetDoubleInput(3, 3);
    EXPECT_NEAR(3, OneCircle(cone).radius, 1e-12);
    SetPoint(cone, 4, {0, 4, 0}); // lying along y
    m = MeasureOneBRep(cone);
    EXPECT_TRUE(m.valid);
    ExpectRelative(pi * 9 * 4 / 3, m.volume);
    ExpectRelative(pi * 9 + pi * 3 * 5, m.area);
    // Nothing for a zero radius or an end on the base.
    cone->SetDoubleInput(3, 0);
    EXPECT_TRUE(CalculateOf(cone).empty());
    cone->SetDoubleInput(3, 3);
    SetPoint(cone, 4, {0, 0, 0});
    EXPECT_NEAR(3, OneCircle(cone).radius, 1e-12);
}
} // namespace
