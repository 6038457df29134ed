// The replacing edits on curves and points, each launched from its script through the command manager:
// join, separate, flip, remove duplicates, extend and rebuild, with one undo and redo of each.

#include "ReplacingEditsFixture.h"

#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomAPI_ProjectPointOnCurve.hxx>

namespace
{
// A polyline through n points has n - 1 segments, which the segment counts in the tests rely on:
// four points give three segments.
Curve* Polyline(std::vector<BasePoint3D<double>> points)
{
    return CreatePolylineCurve(points.data(), points.size());
}

Curve* Line(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return CreateLineCurve(a, b);
}

// The comparison is strict, so a distance equal to the tolerance fails. The label tells apart
// several checks made in one test.
void ExpectNear(const BasePoint3D<double>& actual, const BasePoint3D<double>& expected, double tolerance,
                const std::string& what)
{
    EXPECT_LT((actual - expected).Length(), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// The largest distance from points along the original to the result, measured by OCCT.
double Deviation(const Curve& original, const Curve& result)
{
    // Measures one way, from the original to the result: a result that strays or runs on where the
    // original has no points is not noticed. A caller that must rule this out needs a second
    // check.
    double worst = 0;
    const IwExtent1d domain = original.GetDomain();
    // Runs to 200 inclusive, so the 201 samples take in both ends of the domain.
    for (int i = 0; i <= 200; ++i)
    {
        const BasePoint3D<double> p = original.EvaluatePoint(domain.min + domain.GetLength() * i / 200);
        // Larger than the distances measured here, so the first one replaces it. A result without
        // segments keeps this value and fails the caller's limit.
        double nearest = 1e300;
        for (size_t s = 0; s < result.GetSegmentCount(); ++s)
        {
            const IwCurveGeometry& geometry = OcctGeometry(*result.GetSegment(s)->GetCurve());
            // The interval bounds the projection to the segment, so a nearer foot on the same
            // curve outside the segment does not count.
            GeomAPI_ProjectPointOnCurve project(gp_Pnt(p.x, p.y, p.z), geometry.curve3d, geometry.interval.min,
                                                geometry.interval.max);
            // A point can have no perpendicular foot within the interval, and LowerDistance throws
            // when there is no solution, so the count is checked first.
            if (project.NbPoints() > 0)
                nearest = std::min(nearest, project.LowerDistance());
            // Perpendicular feet miss the case where the nearest place on the segment is one of
            // its ends, so the ends are measured as well.
            const BasePoint3D<double> ends[] = {result.GetSegment(s)->GetStartPoint(),
                                                result.GetSegment(s)->GetEndPoint()};
            for (const BasePoint3D<double>& end : ends)
                nearest = std::min(nearest, (end - p).Length());
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

using CurveEditCommandsTest = ReplacingEditsTest;

// The second line is drawn towards the shared point (1, 0, 0), as the first one is, so the two can
// only be chained by running one of them backwards. The name on the result shows whose properties
// won: those of the curve added first.
TEST_F(CurveEditCommandsTest, JoinChainsTouchingCurvesIntoOneWithTheEarliestSelectedProperties)
{
    Curve* first = Add(Line({0, 0, 0}, {1, 0, 0}));
    first->SetName(L"first");
    Curve* second = Add(Line({1, 1, 0}, {1, 0, 0}));
    second->SetName(L"second");
    RunWithUndo(L"Join");
    const std::vector<Curve*> curves = Shown<Curve>();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->GetSegmentCount(), 2u);
    EXPECT_EQ(curves[0]->GetName(), L"first");
    EXPECT_TRUE(curves[0]->IsSelected());
    EXPECT_FALSE(first->IsInDatabase());
    EXPECT_FALSE(second->IsInDatabase());
    // The chain runs through the shared point whichever way the second line was drawn.
    const BasePoint3D<double> ends[] = {curves[0]->GetStartPoint(), curves[0]->GetEndPoint()};
    // The joined curve may run either way, so each expected end is compared with whichever actual
    // end is nearer.
    EXPECT_LT(std::min((ends[0] - BasePoint3D<double>{0, 0, 0}).Length(), (ends[1] - BasePoint3D<double>{0, 0, 0}).Length()), 1e-9);
    EXPECT_LT(std::min((ends[0] - BasePoint3D<double>{1, 1, 0}).Length(), (ends[1] - BasePoint3D<double>{1, 1, 0}).Length()), 1e-9);
}

TEST_F(CurveEditCommandsTest, JoinLeavesClosedCurvesAndKeepsEdgesInTheirBReps)
{
    BaseParamPlane<double> frame;
    Curve* circle = Add(CreateCircleCurve(frame, 2, nullptr));
    // The box itself is added unselected, so that the join receives one of its edges and not the
    // whole solid.
    BRep* box = Add(CreateBox(frame, 1, 1, 1), false);
    Curve* edge = box->GetEdgeCurves().front().Get();
    edge->SetSelected(true);
    // Starts exactly at the edge's end, which gives the join a touching pair. The closed circle
    // has no end to offer.
    Curve* line = Add(Line(edge->GetEndPoint(), {5, 5, 5}));
    RunWithUndo(L"Join");
    EXPECT_TRUE(circle->IsInDatabase());
    EXPECT_TRUE(box->IsInDatabase());
    EXPECT_FALSE(line->IsInDatabase());
    const std::vector<Curve*> curves = Shown<Curve>();
    // The two are the untouched circle and the joined curve. The edge went into the join as
    // geometry, while the box that owns it stays whole.
    ASSERT_EQ(curves.size(), 2u);
    // Picks the result by elimination, so the test does not depend on the order in which the
    // curves are listed.
    const Curve* joined = curves[0] == circle ? curves[1] : curves[0];
    EXPECT_EQ(joined->GetSegmentCount(), edge->GetSegmentCount() + 1);
}

TEST_F(CurveEditCommandsTest, SeparateGivesOneCurvePerSegmentWithTheOriginalsProperties)
{
    Curve* polyline = Add(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}));
    polyline->SetName(L"poly");
    // With one segment there is nothing to separate, so this very object must survive instead of
    // being replaced by an equal one.
    Curve* single = Add(Line({5, 0, 0}, {6, 0, 0}));
    RunWithUndo(L"Separate");
    EXPECT_FALSE(polyline->IsInDatabase());
    EXPECT_TRUE(single->IsInDatabase());
    const std::vector<Curve*> curves = Shown<Curve>();
    // Three pieces from the four-point polyline plus the untouched single line.
    ASSERT_EQ(curves.size(), 4u);
    int pieces = 0;
    for (const Curve* curve : curves)
        if (curve != single)
        {
            ++pieces;
            EXPECT_EQ(curve->GetSegmentCount(), 1u);
            EXPECT_EQ(curve->GetName(), L"poly");
        }
    EXPECT_EQ(pieces, 3);
}

TEST_F(CurveEditCommandsTest, FlipReversesCurvesExactlyAndTwiceRestoresThem)
{
    Curve* polyline = Add(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}));
    polyline->SetName(L"poly");
    RunWithUndo(L"Flip");
    std::vector<Curve*> curves = Shown<Curve>();
    ASSERT_EQ(curves.size(), 1u);
    const Curve* flipped = curves[0];
    EXPECT_EQ(flipped->GetName(), L"poly");
    ASSERT_EQ(flipped->GetSegmentCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Segment i of the flipped curve is segment 2 - i of the original with its ends swapped:
        // segment 0 runs from (2, 1, 0) to (1, 1, 0). The points are compared for equality,
        // without a tolerance, because a flip needs no new coordinates.
        EXPECT_EQ(flipped->GetSegment(i)->GetStartPoint(), polyline->GetSegment(2 - i)->GetEndPoint());
        EXPECT_EQ(flipped->GetSegment(i)->GetEndPoint(), polyline->GetSegment(2 - i)->GetStartPoint());
    }
    // No new selection is made here, so the second flip works on the curve that the first one left
    // selected.
    RunCommand(L"Flip");
    curves = Shown<Curve>();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->GetStartPoint(), polyline->GetStartPoint());
    EXPECT_EQ(curves[0]->GetEndPoint(), polyline->GetEndPoint());
}

// Each case makes its objects, runs the command on them and compares what is left with the indices
// listed as removed, counted in the order of creation. The limit is exclusive: with t = 0.01,
// points 0.005 apart are duplicates and points 0.01 apart are not. Arcs with the same ends but
// different bulges must both stay, so comparing end points alone would not pass.
TEST_F(CurveEditCommandsTest, RemoveDuplicatesRemovesTheLaterOfEachPairStrictlyWithinTheTolerance)
{
    const double t = 0.01;
    struct Case
    {
        std::string name;
        // A function and not a ready list, so the objects of a case come into being only when its
        // turn comes.
        std::function<std::vector<GeomObjectBase*>()> make;
        std::vector<size_t> removed;
    };
    const std::vector<Case> cases = {
        {"identical lines", [] { return std::vector<GeomObjectBase*>{Line({0, 0, 0}, {1, 0, 0}), Line({0, 0, 0}, {1, 0, 0})}; }, {1}},
        {"reversed copy", [] { return std::vector<GeomObjectBase*>{Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 0, 0})}; }, {1}},
        {"longer line containing it", [] { return std::vector<GeomObjectBase*>{Line({0, 0, 0}, {1, 0, 0}), Line({0, 0, 0}, {2, 0, 0})}; }, {}},
        {"arcs of another bulge",
         [] { return std::vector<GeomObjectBase*>{CreateArc3PtCurve({0, 0, 0}, {1, 1, 0}, {2, 0, 0}, nullptr),
                                                  CreateArc3PtCurve({0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}, nullptr)}; }, {}},
        {"three points at one place",
         [] { return std::vector<GeomObjectBase*>{CreatePointObject({1, 1, 1}), CreatePointObject({1, 1, 1}), CreatePointObject({1, 1, 1})}; }, {1, 2}},
        {"points exactly t apart", [=] { return std::vector<GeomObjectBase*>{CreatePointObject({0, 0, 0}), CreatePointObject({t, 0, 0})}; }, {}},
        {"points closer than t", [=] { return std::vector<GeomObjectBase*>{CreatePointObject({0, 0, 0}), CreatePointObject({t / 2, 0, 0})}; }, {1}},
        {"curves shifted by exactly t", [=] { return std::vector<GeomObjectBase*>{Line({0, 0, 0}, {1, 0, 0}), Line({0, t, 0}, {1, t, 0})}; }, {}},
    };
    // The script reads its tolerance from this option, so it has to be the same t from which the
    // boundary cases are built.
    Options()[L"RemoveDuplicatesTolerance"] = t;
    for (const Case& c : cases)
    {
        // Holds a reference to each object, so that those the command removes can still be asked
        // whether they are in the database.
        std::vector<CRefPtr<GeomObjectBase>> objects;
        for (GeomObjectBase* object : c.make())
            objects.emplace_back(Add(object));
        RunWithUndo(L"RemoveDuplicates");
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const bool gone = std::find(c.removed.begin(), c.removed.end(), i) != c.removed.end();
            EXPECT_EQ(objects[i]->IsInDatabase(), !gone) << c.name << " object " << i;
            // Survivors are taken out, or they would be compared with the objects of the next case
            // and could change its outcome.
            if (objects[i]->IsInDatabase())
                m_Database->RemoveObject(objects[i]);
        }
        // Clears the steps this case recorded, so the next one starts with an empty history.
        ClearUndoHistory();
    }
}

TEST_F(CurveEditCommandsTest, RemoveDuplicatesLeavesEdgesOut)
{
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1), false);
    Curve* edge = box->GetEdgeCurves().front().Get();
    edge->SetSelected(true);
    // Lies exactly on the selected edge, so it would count as a duplicate if edges took part in
    // the comparison.
    Curve* copy = Add(Line(edge->GetStartPoint(), edge->GetEndPoint()));
    RunCommand(L"RemoveDuplicates");
    EXPECT_TRUE(copy->IsInDatabase());
    EXPECT_TRUE(box->IsInDatabase());
    EXPECT_FALSE(CalculationFailedShown());
}

TEST_F(CurveEditCommandsTest, ExtendReachesTheBoundaryWithinTheModelTolerance)
{
    Curve* boundary = Add(Line({5, -1, 0}, {5, 1, 0}));
    Curve* line = Add(Line({0, 0, 0}, {2, 0, 0}), false);
    // The selected line at x = 5 is the boundary and the unselected one is handed over as the
    // pick, which the script ends on "done". The end at x = 2 has to move 3 units to reach it.
    RunWithUndo(L"Extend", {}, {ObjectPick{{line}, L"done"}});
    EXPECT_FALSE(line->IsInDatabase());
    std::vector<Curve*> curves = Shown<Curve>();
    ASSERT_EQ(curves.size(), 2u);
    const Curve* extended = curves[0] == boundary ? curves[1] : curves[0];
    // The end away from the boundary must not move, hence the much tighter tolerance than for the
    // extended one.
    ExpectNear(extended->GetStartPoint(), {0, 0, 0}, 1e-9, "kept end");
    ExpectNear(extended->GetEndPoint(), {5, 0, 0}, 0.001, "extended end");
}

TEST_F(CurveEditCommandsTest, ExtendMakesTwoCurvesMeetOrDoesNothingForOtherCounts)
{
    // The first line lies on y = 0 and the second on x = 3, so they meet at (3, 0, 0): the first
    // grows by 2 from (1, 0, 0), the second by 1 from (3, 1, 0).
    Curve* a = Add(Line({0, 0, 0}, {1, 0, 0}), false);
    Curve* b = Add(Line({3, 1, 0}, {3, 2, 0}), false);
    // Without boundaries the second click finishes the pick.
    RunWithUndo(L"Extend", {}, {ObjectPick{{a, b}}});
    std::vector<Curve*> curves = Shown<Curve>();
    ASSERT_EQ(curves.size(), 2u);
    for (const Curve* curve : curves)
    {
        const double d = std::min((curve->GetStartPoint() - BasePoint3D<double>{3, 0, 0}).Length(),
                                  (curve->GetEndPoint() - BasePoint3D<double>{3, 0, 0}).Length());
        EXPECT_LT(d, 0.001);
    }
    // A curve still selected when the command starts would serve as a boundary, and the next run
    // has to be one without boundaries.
    for (Curve* curve : curves)
        curve->SetSelected(false);
    Curve* c = Add(Line({0, 5, 0}, {1, 6, 0}), false);
    RunCommand(L"Extend", {}, {ObjectPick{{curves[0], curves[1], c}, L"done"}});
    // Three curves picked without a boundary have no single meeting point to extend to, so the
    // count stays at the two earlier curves plus the new one.
    EXPECT_EQ(Shown<Curve>().size(), 3u);
    EXPECT_TRUE(c->IsInDatabase());
}

TEST_F(CurveEditCommandsTest, ExtendOfAnEdgeAddsAnExtendedCopyAndKeepsTheEdge)
{
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1), false);
    Curve* edge = nullptr;
    // Looks for a straight edge in the plane z = 0 that runs along x, since the boundary added
    // below crosses that direction. If several match, the last one is used.
    for (const CRefPtr<Curve>& candidate : box->GetEdgeCurves())
        if (candidate->IsLine() && std::abs(candidate->GetStartPoint().z) < 1e-9 &&
            std::abs(candidate->GetEndPoint().z) < 1e-9 &&
            std::abs(candidate->GetStartPoint().y - candidate->GetEndPoint().y) < 1e-9)
            edge = candidate.Get();
    ASSERT_NE(edge, nullptr);
    const double y = edge->GetStartPoint().y;
    // Built around the edge's own y, so it crosses the edge's line wherever the box puts that
    // edge.
    Curve* boundary = Add(Line({4, y - 1, 0}, {4, y + 1, 0}));
    RunCommand(L"Extend", {}, {ObjectPick{{edge}, L"done"}});
    EXPECT_TRUE(box->IsInDatabase());
    EXPECT_EQ(box->GetEdgeCurves().size(), 12u);
    // The boundary and the extended copy. The edge cannot be replaced without breaking the box,
    // which keeps its 12 edges.
    EXPECT_EQ(Shown<Curve>().size(), 2u);
}

TEST_F(CurveEditCommandsTest, RebuildStaysWithinItsToleranceOfTheOriginal)
{
    // A separate arc of the same shape that never enters the database, so the deviation is
    // measured against geometry the command cannot touch.
    CRefPtr<Curve> original(CreateArc3PtCurve({0, 0, 0}, {2, 1.5, 0.5}, {4, 0, 0}, nullptr));
    for (const std::wstring mode : {L"refit", L"numpoints"})
    {
        Curve* curve = Add(CreateArc3PtCurve({0, 0, 0}, {2, 1.5, 0.5}, {4, 0, 0}, nullptr));
        Options()[L"RebuildCurveMode"] = QorVariant(mode);
        Options()[L"RebuildCurveTolerance"] = 0.001;
        Options()[L"RebuildCurvePointCount"] = 20;
        RunWithUndo(L"RebuildCurve");
        const std::vector<Curve*> curves = Shown<Curve>();
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_FALSE(curve->IsInDatabase());
        EXPECT_TRUE(curves[0]->IsSelected());
        // Only the refit mode is held to the tolerance option. With a fixed number of points the
        // error follows from the count, so it gets a looser limit of its own.
        EXPECT_LT(Deviation(*original, *curves[0]), mode == L"refit" ? 0.001 : 0.01);
        EXPECT_FALSE(curves[0]->IsCircle(nullptr, nullptr));
        // The next mode expects to find exactly one curve, so the result of this one has to go.
        m_Database->RemoveObject(curves[0]);
    }
}

TEST_F(CurveEditCommandsTest, RebuildByEndPointsKeepsCornersSharperThanTheBreakAngle)
{
    // A square with a 20-degree kink in its first side: corners at 90 degrees, and the kink only below 20.
    struct Case
    {
        double breakAngle;
        size_t pieces;
    };
    // The path turns by 20 degrees at (2, 0), as atan(0.7279 / 2) is 20, then by 70 at (4, 0.7279)
    // and by 90 at (4, 4). A break angle of 30 cuts at the last two and gives 3 pieces, 10 cuts at
    // all three and gives 4, and 180 cuts nowhere and gives 1.
    for (const Case& c : {Case{30, 3}, Case{10, 4}, Case{180, 1}})
    {
        Curve* curve = Add(Polyline({{0, 0, 0}, {2, 0, 0}, {4, 0.7279, 0}, {4, 4, 0}, {0, 4, 0}}));
        Options()[L"RebuildCurveMode"] = QorVariant(std::wstring(L"endpoints"));
        Options()[L"RebuildCurveBreakAngle"] = c.breakAngle;
        RunWithUndo(L"RebuildCurve");
        const std::vector<Curve*> curves = Shown<Curve>();
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(curves[0]->GetSegmentCount(), c.pieces) << c.breakAngle;
        // The original's points must lie on the result whatever the number of pieces, so even the
        // single piece made at 180 degrees has to pass through the corners.
        for (const BasePoint3D<double>& p : curve->GetControlPoints())
            EXPECT_LT((curves[0]->EvaluatePoint(curves[0]->GetClosestPoint(p)) - p).Length(), 1e-6);
        m_Database->RemoveObject(curves[0]);
    }
}

TEST_F(CurveEditCommandsTest, RebuildOfAClosedSmoothCurveStartsAtItsCorner)
{
    // A closed curve smooth at its seam (the middle of the bottom side) with one corner at (4, 0).
    Curve* curve = Add(Polyline({{2, 0, 0}, {4, 0, 0}, {3, 2, 0}, {1, 2, 0}, {0, 0, 0}, {2, 0, 0}}));
    Options()[L"RebuildCurveMode"] = QorVariant(std::wstring(L"endpoints"));
    // Lies between the turns of this outline, about 117 degrees at (4, 0) and (0, 0) and about 63
    // at the two upper points. Going round from the old start at (2, 0), the first turn above it
    // is at (4, 0), where the result must begin.
    Options()[L"RebuildCurveBreakAngle"] = 100.0;
    RunCommand(L"RebuildCurve");
    const std::vector<Curve*> curves = Shown<Curve>();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_FALSE(curve->IsInDatabase());
    ExpectNear(curves[0]->GetStartPoint(), {4, 0, 0}, 1e-9, "restart");
    EXPECT_TRUE(curves[0]->IsClosed());
}

TEST_F(CurveEditCommandsTest, RebuildWithoutDeletingLeavesTheInputDeselectedWithHiddenPoints)
{
    Curve* curve = Add(Polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
    // Points are switched on beforehand, so the checks can tell that the input loses them and the
    // result takes them over.
    curve->SetShowPoints(true);
    Options()[L"RebuildCurveDeleteInputs"] = false;
    Options()[L"RebuildCurvePointCount"] = 1;
    RunCommand(L"RebuildCurve");
    EXPECT_TRUE(curve->IsInDatabase());
    EXPECT_FALSE(curve->IsSelected());
    EXPECT_FALSE(curve->IsShowingPoints());
    const std::vector<Curve*> curves = Shown<Curve>();
    // With deletion off, the input stays beside its rebuilt curve.
    ASSERT_EQ(curves.size(), 2u);
    const Curve* rebuilt = curves[0] == curve ? curves[1] : curves[0];
    EXPECT_TRUE(rebuilt->IsShowingPoints());
    // A point count of 1 is taken as 2: each straight piece is rebuilt as a line's worth of points.
    EXPECT_LT(Deviation(*curve, *rebuilt), 1e-9);
}

TEST_F(CurveEditCommandsTest, RebuildCancelledGivesTheInputsTheirSelectionAndPointsBack)
{
    Curve* curve = Add(Polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}));
    curve->SetShowPoints(true);
    // Drives the factory directly and stops it after update, so there is a result in progress for
    // cancel to take back. Without the update, the checks below would hold even if cancel restored
    // nothing.
    RunScript(L"var factory = qor.command.createFactory('rebuildcurve');"
              L"factory.setInput(0, qor.geometryDatabase.getSelectedObjects()); factory.setInput(2, 0.01);"
              L"factory.update(); factory.cancel();");
    // Checked first because a script that failed early would also leave the curve as it was, and
    // the remaining checks would pass for the wrong reason.
    EXPECT_TRUE(ScriptErrors().empty());
    EXPECT_TRUE(curve->IsInDatabase());
    EXPECT_TRUE(curve->IsSelected());
    EXPECT_TRUE(curve->IsShowingPoints());
    EXPECT_EQ(Shown<Curve>().size(), 1u);
}

TEST_F(CurveEditCommandsTest, AnArcExtendsAlongItsOwnCircle)
{
    Curve* boundary = Add(Line({-3, -1, 0}, {3, -1, 0}));
    // A quarter of the circle of radius 2 about the origin, from (2, 0) to (0, 2).
    Curve* arc = Add(CreateArcCurve(BaseParamPlane<double>(), 2, 0, 90, nullptr), false);
    RunCommand(L"Extend", {}, {ObjectPick{{arc}, L"done"}});
    EXPECT_FALSE(arc->IsInDatabase());
    const std::vector<Curve*> curves = Shown<Curve>();
    ASSERT_EQ(curves.size(), 2u);
    const Curve* extended = curves[0] == boundary ? curves[1] : curves[0];
    double radius = 0;
    // Still an arc of radius 2, so the extension followed the circle and did not add a straight
    // piece along the tangent.
    EXPECT_TRUE(extended->IsArc(nullptr, &radius, nullptr));
    EXPECT_NEAR(radius, 2, 1e-9);
    const BasePoint3D<double> ends[] = {extended->GetStartPoint(), extended->GetEndPoint()};
    // On the circle x² + y² = 4, y = -1 gives x = ±√3. The end at (2, 0) reaches +√3 after 30
    // degrees, while the end at (0, 2) would need 120 degrees to reach -√3, so the nearer crossing
    // is expected.
    const BasePoint3D<double> meets{std::sqrt(3.0), -1, 0};
    EXPECT_LT(std::min((ends[0] - meets).Length(), (ends[1] - meets).Length()), 0.001);
}
} // namespace
