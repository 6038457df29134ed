// "blend" between two curves: which ends it joins, and that it meets them with the asked continuity
// (position, tangent direction, curvature, and the curvature's rate of change), run from its script with
// construction history.

#include "drawing/DrawingFixture.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwCurveDerivatives.h"

#include <cmath>

namespace
{
// For curves in the xy plane: the point, unit tangent, signed curvature and its derivative by arc length at
// t, from the derivatives up to the third.
struct Frame
{
    Point3 point, tangent;
    double curvature = 0, curvatureRate = 0;
};

Frame FrameAt(const IwBSplineCurve& curve, double t, bool fromBelow)
{
    IwPoint3d d[4];
    EXPECT_EQ(IwEvaluateDerivatives(curve, t, 3, fromBelow, d), IW_SUCCESS);
    const double speed2 = d[1].x * d[1].x + d[1].y * d[1].y, speed = std::sqrt(speed2);
    const double cross = d[1].x * d[2].y - d[1].y * d[2].x;
    const double crossRate = d[1].x * d[3].y - d[1].y * d[3].x;
    const double dot = d[1].x * d[2].x + d[1].y * d[2].y;
    const double rate = (crossRate * speed2 - 3 * cross * dot) / (speed2 * speed2 * speed2);
    return {{d[0].x, d[0].y, d[0].z}, Point3{d[1].x, d[1].y, 0} * (1 / speed), cross / (speed2 * speed), rate};
}

class BlendCurveTest : public DrawingTest
{
protected:
    static CRefPtr<Curve> Blend(Curve* a, Curve* b, const wchar_t* continuity)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(L"blend");
        CRefPtr<ObjectList> list(CreateObjectList());
        list->Add(a);
        list->Add(b);
        factory->SetObjectListInput(0, list);
        factory->SetInput(2, QorVariant(std::wstring(continuity)));
        return OneCurve(factory);
    }
};
} // namespace

TEST_F(BlendCurveTest, MeetsBothCurvesWithTheAskedContinuity)
{
    // The end of an arc of radius 2 (curvature 1/2) to the start of a line: curvature 1/2 at one end and 0 at
    // the other for G2; the rate of change of curvature matched too for G3.
    CRefPtr<Curve> arc = CreateArcCurve({}, 2, 0, 90, nullptr);
    CRefPtr<Curve> line = CreateLineCurve({-4, 5, 0}, {-9, 5, 0});
    for (const auto& [text, level] : std::vector<std::pair<const wchar_t*, int>>{{L"g1", 1}, {L"G2", 2}, {L"g3", 3}})
    {
        const CRefPtr<Curve> blend = Blend(arc, line, text);
        ASSERT_TRUE(blend);
        const IwBSplineCurve& b = *blend->GetJoinedSpline();
        const IwExtent1d interval = b.GetNaturalInterval();
        const Frame start = FrameAt(b, interval.min, false), end = FrameAt(b, interval.max, true);
        const Frame arcEnd = FrameAt(*arc->GetJoinedSpline(), arc->GetDomain().max, true);
        const Frame lineStart = FrameAt(*line->GetJoinedSpline(), line->GetDomain().min, false);
        EXPECT_TRUE(Near(start.point, arcEnd.point, 1e-9));
        EXPECT_TRUE(Near(end.point, lineStart.point, 1e-9));
        // Normals within 0.1°: the tangents agree in direction.
        EXPECT_GT(start.tangent.Dot(arcEnd.tangent), std::cos(0.1 * 3.14159265358979 / 180));
        EXPECT_GT(end.tangent.Dot(lineStart.tangent), std::cos(0.1 * 3.14159265358979 / 180));
        // Curvature within 1% of the arc's (G2, G3); its rate of change matched too for G3.
        if (level >= 2)
        {
            EXPECT_NEAR(start.curvature, arcEnd.curvature, 0.01 * std::abs(arcEnd.curvature)) << level;
            EXPECT_NEAR(end.curvature, 0, 1e-9) << level;
        }
        if (level == 3)
        {
            EXPECT_NEAR(start.curvatureRate, arcEnd.curvatureRate, 1e-5);
            EXPECT_NEAR(end.curvatureRate, 0, 1e-5);
        }
        else
            EXPECT_GT(std::abs(start.curvatureRate) + std::abs(end.curvatureRate), 1e-3) << level;
        if (level == 1)
            EXPECT_GT(std::abs(start.curvature - arcEnd.curvature), 0.01) << "a G1 blend leaves curvature free";
    }
}

TEST_F(BlendCurveTest, JoinsTheNearestEndsOrTheEndsNearerTheClicks)
{
    CRefPtr<Curve> a = CreateLineCurve({0, 0, 0}, {10, 0, 0}), b = CreateLineCurve({0, 3, 0}, {10, 3, 0});
    const CRefPtr<Curve> starts = Blend(a, b, L"G1");
    ASSERT_TRUE(starts);
    EXPECT_TRUE(Near(starts->GetStartPoint(), {0, 0, 0}));
    EXPECT_TRUE(Near(starts->GetEndPoint(), {0, 3, 0}));

    // Picked near their ends: the ends.
    a->SetPickData(1, {9, 0, 10}, {0, 0, -1});
    b->SetPickData(1, {9, 3, 10}, {0, 0, -1});
    const CRefPtr<Curve> ends = Blend(a, b, L"G1");
    ASSERT_TRUE(ends);
    EXPECT_TRUE(Near(ends->GetStartPoint(), {10, 0, 0}));
    EXPECT_TRUE(Near(ends->GetEndPoint(), {10, 3, 0}));

    // A closed curve makes nothing.
    CRefPtr<Curve> circle = CreateCircleCurve({}, 1, nullptr);
    CRefPtr<GeometryFactoryBase> factory = Make(L"blend");
    CRefPtr<ObjectList> list(CreateObjectList());
    list->Add(a);
    list->Add(circle);
    factory->SetObjectListInput(0, list);
    EXPECT_TRUE(Calculate(factory).empty());
}

// With nothing selected "Blend" takes the two lines clicked until "Done" and joins the ends nearer the
// clicks; a cancelled pick adds nothing.
TEST_F(BlendCurveTest, TheCommandJoinsTheEndsNearerTheClicksOnTwoPickedLines)
{
    Curve* a = CreateLineCurve({0, 0, 0}, {10, 0, 0});
    Curve* b = CreateLineCurve({0, 3, 0}, {10, 3, 0});
    m_Database->AddObject(a);
    m_Database->AddObject(b);
    RunCommand(L"Blend");
    EXPECT_EQ(ShownObjects(), (std::vector<GeomObjectBase*>{a, b})) << "cancelled";

    a->SetPickData(1, {9, 0, 10}, {0, 0, -1});
    b->SetPickData(1, {1, 3, 10}, {0, 0, -1});
    RunCommand(L"Blend", {}, {ObjectPick{{a, b}, L"done"}});
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(shown.size(), 3u);
    const auto* blend = dynamic_cast<const Curve*>(shown.back());
    ASSERT_TRUE(blend);
    EXPECT_TRUE(Near(blend->GetStartPoint(), {10, 0, 0}));
    EXPECT_TRUE(Near(blend->GetEndPoint(), {0, 3, 0}));
    EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(BlendCurveTest, MovingALineEndRebuildsTheBlend)
{
    CRefPtr<Curve> a = CreateLineCurve({0, 0, 0}, {10, 0, 0}), b = CreateLineCurve({12, 3, 0}, {20, 3, 0});
    m_Database->AddObject(a);
    m_Database->AddObject(b);
    a->SetSelected(true);
    b->SetSelected(true);
    Options() = {{L"BlendContinuity", QorVariant(std::wstring(L"G2"))}};
    RunCommand(L"Blend");
    ASSERT_EQ(3u, ShownObjects().size());
    const CRefPtr<GeomObjectBase> blend(ShownObjects().back());
    ASSERT_TRUE(blend->HasHistory());
    EXPECT_TRUE(Near(CastToCurve(blend.Get())->GetStartPoint(), {10, 0, 0}));

    // Drag the first line's end point up by one.
    a->SetSelected(false);
    b->SetSelected(false);
    a->SetShowPoints(true);
    a->SetSelected(true);
    (*a->GetEditPointsForSelection())[1].flags |= EditPoint::Selected;
    RunCommand(L"Move", {Pick({10, 0, 0}), Pick({10, 1, 0})});

    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(3u, shown.size());
    const Curve* rebuilt = CastToCurve(shown.back());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, blend.Get());
    EXPECT_TRUE(Near(rebuilt->GetStartPoint(), {10, 1, 0}, 1e-9) || Near(rebuilt->GetEndPoint(), {10, 1, 0}, 1e-9));
    EXPECT_TRUE(ScriptErrors().empty());
}
