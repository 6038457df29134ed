// Tangent arcs: the circle of "circletangent", cut between its tangent points where the side point says.

#include "DrawingFixture.h"

#include "factories/drawing/ArcTangentFactory.h"
#include "objects/CurveConstructors.h"

namespace
{
using Sector = ArcTangentFactory::SectorEntry;

// The arc the side point at each angle chooses, for two and for three tangent points.
TEST(ArcTangentSectors, ASidePointChoosesTheGapItIsInOrBothGapsBesideANearTangentPoint)
{
    struct Case
    {
        std::vector<double> tangents;
        double side;
        double start, end;
    };
    const Case cases[] = {
        {{30, 200}, 100, 30, 200},      {{30, 200}, 300, 200, 30},    {{30, 200}, 10, 200, 30}, // across 0
        {{0, 120, 240}, 60, 0, 120},    {{0, 120, 240}, 5, 240, 120}, // near 0: over both gaps beside it
        {{0, 120, 240}, 350, 240, 120},                               // just below 0, the range runs across 0
        {{0, 120, 240}, 200, 120, 240}, {{0, 120, 240}, 125, 0, 240},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.side);
        const std::vector<Sector> sectors = ArcTangentFactory::GetSectors(c.tangents);
        const Sector* chosen = ArcTangentFactory::FindSector(sectors, c.side);
        ASSERT_TRUE(chosen);
        EXPECT_DOUBLE_EQ(c.start, chosen->start);
        EXPECT_DOUBLE_EQ(c.end, chosen->end);
    }
    EXPECT_TRUE(ArcTangentFactory::GetSectors({10}).empty());
}

class ArcTangentTest : public DrawingTest
{
protected:
    ArcTangentTest() : factory(Make(L"arctangent"))
    {
        // Between the parallels y = 0 and y = 4 and touching x = 0: centre (2, 2), radius 2, tangent points
        // (2, 0), (2, 4) and (0, 2).
        PickOn(1, bottom, {1, 0, 0});
        PickOn(2, top, {1.5, 4, 0});
        PickOn(3, across, {0, 2, 0});
    }

    void PickOn(size_t index, const Curve* curve, const Point3& point)
    {
        OsnapPoint snap(13, point);
        snap.object = curve->GetSegment(0);
        snap.parameter = curve->GetClosestPoint(point);
        factory->SetInput(
            index, QorVariant(static_cast<QorScriptable*>(CreatePickedPoint(point, {}, {snap}, nullptr))));
    }
    static bool Passes(const Curve* curve, const Point3& point)
    {
        return Near(curve->EvaluatePoint(curve->GetClosestPoint(point)), point, 1e-9);
    }
    static bool Ends(const Curve* curve, const Point3& a, const Point3& b)
    {
        return (Near(curve->GetStartPoint(), a) && Near(curve->GetEndPoint(), b)) ||
               (Near(curve->GetStartPoint(), b) && Near(curve->GetEndPoint(), a));
    }

    CRefPtr<GeometryFactoryBase> factory;
    const CRefPtr<Curve> bottom{CreateLineCurve({-10, 0, 0}, {10, 0, 0})};
    const CRefPtr<Curve> top{CreateLineCurve({-10, 4, 0}, {10, 4, 0})};
    const CRefPtr<Curve> across{CreateLineCurve({0, -1, 0}, {0, 5, 0})};
};

TEST_F(ArcTangentTest, TheSidePointChoosesTheArcBetweenTheTangentPoints)
{
    // Without a side point, the whole circle.
    CRefPtr<Curve> result = OneCurve(factory);
    EXPECT_TRUE(result->IsClosed());
    EXPECT_NEAR(2, static_cast<ArcTangentFactory*>(factory.Get())->GetLastRadius(), 1e-12);

    // In the middle of the gap away from the crossing line: the arc over that gap only.
    SetPoint(factory, 5, {5, 2.2, 0});
    result = OneCurve(factory);
    EXPECT_TRUE(Ends(result, {2, 0, 0}, {2, 4, 0}));
    EXPECT_TRUE(Passes(result, {4, 2, 0}));
    EXPECT_FALSE(Passes(result, {0, 2, 0}));

    // Near the tangent point on the bottom line: the arc over both gaps beside it.
    SetPoint(factory, 5, {2.1, -3, 0});
    result = OneCurve(factory);
    EXPECT_TRUE(Ends(result, {0, 2, 0}, {2, 4, 0}));
    EXPECT_TRUE(Passes(result, {2, 0, 0}));
    EXPECT_TRUE(Passes(result, {4, 2, 0}));

    // A side point at the centre chooses nothing.
    SetPoint(factory, 5, {2, 2, 0});
    EXPECT_TRUE(Calculate(factory).empty());
}
} // namespace
