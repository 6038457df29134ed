// Arcs about a centre (typed angles, the direction the end point went round, elliptical arcs), through
// three points, and continuing from the end of a curve.

#include "DrawingFixture.h"

#include "factories/drawing/ArcFactories.h"
#include "objects/CurveConstructors.h"

#include <cmath>
#include <numbers>

namespace
{
using std::numbers::pi;

Point3 Polar(double degrees, double radius = 2)
{
    return {radius * std::cos(degrees * pi / 180), radius * std::sin(degrees * pi / 180), 0};
}

class ArcTest : public DrawingTest
{
protected:
    ArcTest() : factory(Make(L"arccenter")), arc(static_cast<ArcCenterFactory*>(factory.Get()))
    {
        SetFrame(factory, 0);
        SetPoint(factory, 1, Polar(0));
    }
    double Sweep()
    {
        double radius = 0, sweep = 0;
        EXPECT_TRUE(arc->GetArcCenterRadiusAngle(radius, sweep));
        return sweep;
    }

    CRefPtr<GeometryFactoryBase> factory;
    ArcCenterFactory* arc;
};

TEST_F(ArcTest, TypedAnglesRunCounterClockwiseOrClockwiseFromTheStart)
{
    factory->SetDoubleInput(3, 90);
    CRefPtr<Curve> curve = OneCurve(factory);
    EXPECT_TRUE(Near(curve->GetStartPoint(), Polar(0)));
    EXPECT_TRUE(Near(curve->GetEndPoint(), Polar(90)));
    factory->SetDoubleInput(3, -90);
    curve = OneCurve(factory);
    EXPECT_TRUE(Near(curve->GetStartPoint(), Polar(270)));
    EXPECT_TRUE(Near(curve->GetEndPoint(), Polar(0)));
    EXPECT_EQ(-90, Sweep());
    factory->SetDoubleInput(3, 360);
    EXPECT_TRUE(Calculate(factory).empty());
    factory->SetDoubleInput(3, -360);
    EXPECT_TRUE(OneCurve(factory)->IsClosed());
}

TEST_F(ArcTest, TheArcFollowsTheWayTheEndPointWentRoundTheCentre)
{
    struct Step
    {
        double degrees, sweep;
    };
    // From 30 degrees down through the start ray to 330: clockwise; back up through it to 30: counter-clockwise.
    for (const Step& step : {Step{30, 30}, Step{10, 10}, Step{330, -30}, Step{300, -60}, Step{350, -10}, Step{30, 30}})
    {
        SetPoint(factory, 2, Polar(step.degrees));
        EXPECT_NEAR(step.sweep, Sweep(), 1e-9) << step.degrees;
    }
    // The length follows the sweep, and a typed length becomes the angle.
    EXPECT_NEAR(2 * pi / 6, arc->get_length().ToDouble(), 1e-9);
    QorVariant length(pi);
    arc->put_length(length);
    double angle = 0;
    ASSERT_TRUE(factory->GetDoubleInput(3, angle));
    EXPECT_NEAR(90, angle, 1e-9);
}

TEST_F(ArcTest, AnEllipticalArcEndsAtTheEndPoint)
{
    factory->SetBoolInput(4, true);
    const Point3 end{1, 1.5, 0};
    SetPoint(factory, 2, end);
    const CRefPtr<Curve> curve = OneCurve(factory);
    ASSERT_TRUE(curve);
    EXPECT_TRUE(Near(curve->GetStartPoint(), Polar(0), 1e-9));
    EXPECT_TRUE(Near(curve->GetEndPoint(), end, 1e-9));
    // Semi-axes 2 and √(y² / (1 − x²/4)) = √3.
    const double b2 = 1.5 * 1.5 / (1 - 0.25);
    const IwExtent1d domain = curve->GetDomain();
    for (int i = 0; i <= 10; ++i)
    {
        const Point3 p = curve->EvaluatePoint(domain.GetMin() + domain.GetLength() * i / 10);
        EXPECT_NEAR(1, p.x * p.x / 4 + p.y * p.y / b2, 1e-9);
    }
}

TEST_F(DrawingTest, ThreePointArcsAndTheirPickOrder)
{
    CRefPtr<GeometryFactoryBase> factory = Make(L"arc3pt");
    SetPoint(factory, 0, Polar(0));
    SetPoint(factory, 1, Polar(180));
    SetPoint(factory, 2, Polar(90));
    CRefPtr<Curve> curve = OneCurve(factory);
    EXPECT_TRUE(Near(curve->GetEndPoint(), Polar(180)));
    EXPECT_TRUE(curve->IsPointOnCurve(Polar(90)));
    // "Start, On, End", in any case: the second pick is on the arc.
    factory->SetInput(3, QorVariant(std::wstring(L"start, on, end")));
    SetPoint(factory, 1, Polar(90));
    SetPoint(factory, 2, Polar(180));
    curve = OneCurve(factory);
    EXPECT_TRUE(Near(curve->GetEndPoint(), Polar(180)));
    EXPECT_TRUE(curve->IsPointOnCurve(Polar(90)));
    SetPoint(factory, 2, {4, -2, 0}); // on the line through the first two
    EXPECT_TRUE(Calculate(factory).empty());
}

TEST_F(DrawingTest, ArcsContinueTangentiallyFromTheEndOfACurve)
{
    const CRefPtr<Curve> line(CreateLineCurve({0, 0, 0}, {4, 0, 0}));
    CurveSegment* segment = line->GetSegment(0);
    const IwExtent1d domain = segment->GetDomain();
    CRefPtr<GeometryFactoryBase> factory = Make(L"arccontinue");
    auto start = [&](double t, const Point3& point)
    {
        OsnapPoint snap(3, point); // "End"
        snap.object = segment;
        snap.parameter = t;
        factory->SetInput(0, QorVariant(static_cast<QorScriptable*>(CreatePickedPoint(point, {}, {snap}, nullptr))));
    };
    // From the far end: on forwards along +x, curving up to the end point.
    start(domain.GetMax(), {4, 0, 0});
    SetPoint(factory, 1, {6, 2, 0});
    CRefPtr<Curve> curve = OneCurve(factory);
    ASSERT_TRUE(curve);
    EXPECT_TRUE(Near(curve->GetStartPoint(), {4, 0, 0}));
    EXPECT_TRUE(Near(curve->GetStartTangent().Normalized(), {1, 0, 0}, 1e-9));
    EXPECT_TRUE(Near(curve->GetEndPoint(), {6, 2, 0}));
    // From the start end: backwards out of the line, even towards an end point ahead of it.
    start(domain.GetMin(), {0, 0, 0});
    SetPoint(factory, 1, {1, 2, 0});
    curve = OneCurve(factory);
    EXPECT_TRUE(Near(curve->GetStartTangent().Normalized(), {-1, 0, 0}, 1e-9));
    // A typed angle sets the sweep; 359.99999 is ignored.
    auto* arc = static_cast<ArcContinueFactory*>(factory.Get());
    const double free = arc->get_angle().ToDouble();
    factory->SetDoubleInput(2, 359.99999);
    EXPECT_NEAR(free, arc->get_angle().ToDouble(), 1e-9);
    factory->SetDoubleInput(2, 90);
    EXPECT_NEAR(90, arc->get_angle().ToDouble(), 1e-9);
    // Without a snap on a curve: nothing.
    SetPoint(factory, 0, {0, 0, 0});
    EXPECT_TRUE(Calculate(factory).empty());
}
} // namespace
