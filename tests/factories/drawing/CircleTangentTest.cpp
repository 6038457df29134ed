// Circles tangent to picked curves: between two parallel lines and a line across them, and tangent to two
// lines through a point.

#include "DrawingFixture.h"

#include "factories/drawing/CircleTangentFactory.h"
#include "objects/CurveConstructors.h"

#include <GccAna_Circ2d3Tan.hxx>
#include <GccEnt.hxx>
#include <GccEnt_QualifiedLin.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>

#include <cmath>

namespace
{
class CircleTangentTest : public DrawingTest
{
protected:
    CircleTangentTest() : factory(Make(L"circletangent")) {}

    // A pick on the curve at the point ("On" snap at the curve's closest parameter).
    void PickOn(size_t index, const Curve* curve, const Point3& point)
    {
        OsnapPoint snap(13, point);
        snap.object = curve->GetSegment(0);
        snap.parameter = curve->GetClosestPoint(point);
        factory->SetInput(index,
                          QorVariant(static_cast<QorScriptable*>(CreatePickedPoint(point, {}, {snap}, nullptr))));
    }
    double LastRadius() const { return static_cast<CircleTangentFactory*>(factory.Get())->GetLastRadius(); }

    CRefPtr<GeometryFactoryBase> factory;
    const CRefPtr<Curve> bottom{CreateLineCurve({-10, 0, 0}, {10, 0, 0})};
    const CRefPtr<Curve> top{CreateLineCurve({-10, 4, 0}, {10, 4, 0})};
    const CRefPtr<Curve> across{CreateLineCurve({0, -1, 0}, {0, 5, 0})};
};

TEST_F(CircleTangentTest, BetweenParallelLinesOnThePicksSide)
{
    PickOn(1, bottom, {1, 0, 0});
    PickOn(2, top, {1.5, 4, 0});
    // Two curves alone make no circle.
    EXPECT_TRUE(Calculate(factory).empty());
    PickOn(3, across, {0, 2, 0});
    BaseParamPlane<double> frame;
    double radius = 0;
    ASSERT_TRUE(OneCurve(factory)->IsCircle(&frame, &radius));
    EXPECT_NEAR(2, radius, 1e-12);
    EXPECT_TRUE(Near(frame.origin, {2, 2, 0}, 1e-12));
    EXPECT_NEAR(2, LastRadius(), 1e-12);
    // The other side when the picks are there.
    PickOn(1, bottom, {-1, 0, 0});
    PickOn(2, top, {-1.5, 4, 0});
    ASSERT_TRUE(OneCurve(factory)->IsCircle(&frame, &radius));
    EXPECT_TRUE(Near(frame.origin, {-2, 2, 0}, 1e-12));
}

// The circles OCCT's own solver finds for the three lines and, for two lines, the point; the nearest to
// the given centre.
gp_Circ2d NearestOcctCircle(GccAna_Circ2d3Tan& solver, const Point3& centre)
{
    EXPECT_TRUE(solver.IsDone());
    gp_Circ2d best;
    double nearest = 1e300;
    for (int i = 1; i <= solver.NbSolutions(); ++i)
    {
        const gp_Circ2d circle = solver.ThisSolution(i);
        const double distance = circle.Location().Distance(gp_Pnt2d(centre.x, centre.y));
        if (distance < nearest)
            nearest = distance, best = circle;
    }
    return best;
}

TEST_F(CircleTangentTest, MatchesOcctsTangentCircles)
{
    const gp_Lin2d yIs0(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), yIs4(gp_Pnt2d(0, 4), gp_Dir2d(1, 0)),
        xIs0(gp_Pnt2d(0, 0), gp_Dir2d(0, 1));
    PickOn(1, bottom, {1, 0, 0});
    PickOn(2, top, {1.5, 4, 0});
    PickOn(3, across, {0, 2, 0});
    BaseParamPlane<double> frame;
    double radius = 0;
    ASSERT_TRUE(OneCurve(factory)->IsCircle(&frame, &radius));
    GccAna_Circ2d3Tan parallels(GccEnt::Unqualified(yIs0), GccEnt::Unqualified(yIs4), GccEnt::Unqualified(xIs0),
                                1e-12);
    gp_Circ2d occt = NearestOcctCircle(parallels, frame.origin);
    EXPECT_NEAR(occt.Radius(), radius, 1e-9);
    EXPECT_NEAR(0, occt.Location().Distance(gp_Pnt2d(frame.origin.x, frame.origin.y)), 1e-9);

    // Two lines and a point.
    const CRefPtr<Curve> xAxis(CreateLineCurve({0, 0, 0}, {10, 0, 0}));
    const CRefPtr<Curve> yAxis(CreateLineCurve({0, 0, 0}, {0, 10, 0}));
    PickOn(1, xAxis, {1.2, 0, 0});
    PickOn(2, yAxis, {0, 1.1, 0});
    SetPoint(factory, 3, {2, 1, 0});
    ASSERT_TRUE(OneCurve(factory)->IsCircle(&frame, &radius));
    GccAna_Circ2d3Tan throughPoint(GccEnt::Unqualified(yIs0), GccEnt::Unqualified(xIs0), gp_Pnt2d(2, 1), 1e-12);
    occt = NearestOcctCircle(throughPoint, frame.origin);
    EXPECT_NEAR(occt.Radius(), radius, 1e-9);
    EXPECT_NEAR(0, occt.Location().Distance(gp_Pnt2d(frame.origin.x, frame.origin.y)), 1e-9);
}

TEST_F(CircleTangentTest, TangentToTwoLinesThroughAPoint)
{
    const CRefPtr<Curve> xAxis(CreateLineCurve({0, 0, 0}, {10, 0, 0}));
    const CRefPtr<Curve> yAxis(CreateLineCurve({0, 0, 0}, {0, 10, 0}));
    PickOn(1, xAxis, {1.2, 0, 0});
    PickOn(2, yAxis, {0, 1.1, 0});
    SetPoint(factory, 3, {2, 1, 0});
    BaseParamPlane<double> frame;
    double radius = 0;
    ASSERT_TRUE(OneCurve(factory)->IsCircle(&frame, &radius));
    // Centre (r, r) with (2 − r)² + (1 − r)² = r²: r = 1 or 5, the one touching nearer the picks.
    EXPECT_NEAR(0, frame.origin.DistanceTo({2, 1, 0}) - radius, 1e-9);
    EXPECT_NEAR(1, radius, 1e-9);
    EXPECT_TRUE(Near(frame.origin, {1, 1, 0}, 1e-9));
    // Curves in different planes make nothing.
    const CRefPtr<Curve> raised(CreateLineCurve({0, 0, 1}, {0, 10, 3}));
    PickOn(2, raised, {0, 5, 2});
    EXPECT_TRUE(Calculate(factory).empty());
}
} // namespace
