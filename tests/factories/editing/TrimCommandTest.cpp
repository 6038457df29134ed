// The trim command launched from its script through the command manager: the cutting objects are
// selected when it starts, the objects to trim while it waits, and then the fragments, as a user picks
// them.  Curves are checked by their ends and lengths, B-reps by OCCT.

#include "ReplacingEditsFixture.h"

#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "database/Selection.h"
#include "factories/editing/TrimFactory.h"
#include "objects/ArcLength.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBrep.h"
#include "runtime/BoundingBox.h"
#include "script/List.h"
#include "script/PickedPointOM.h"
#include "script/PointOM.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

namespace
{
// A trim waits twice: for the objects to trim, then for the fragments to discard or keep. The
// fragments exist only once the command has generated them, so the second answer is a callback
// that looks them up at that moment. It also leaves their number in fragmentCount, which the tests
// read after the command has ended.
class TrimCommandTest : public ReplacingEditsTest
{
protected:
    // Picks the fragments the test wants once they are shown, and then "Done".
    ObjectPick PickFragments(std::function<bool(size_t index, const GeomObjectBase& fragment)> wanted)
    {
        // The callback runs long after PickFragments has returned, so it holds its own copy of
        // wanted. It also holds the fixture pointer, which means the pick must be used up while
        // the test object is alive.
        return ObjectPick{{}, L"done", [this, wanted] {
                              // The most recently created factory is taken to be the trim factory.
                              // A command that created another factory after it would make the
                              // callback look at the wrong objects.
                              const GeometryFactoryBase::ObjectVector& fragments =
                                  CreatedFactories().back()->GetCreatedObjects();
                              // Counted before the filter, so fragmentCount covers the fragments
                              // that were shown, not just those the test picks.
                              fragmentCount = fragments.size();
                              std::vector<GeomObjectBase*> picked;
                              for (size_t i = 0; i < fragments.size(); ++i)
                                  if (wanted(i, *fragments[i]))
                                      picked.push_back(fragments[i].Get());
                              // An empty result is a valid answer: it means "Done" with no
                              // fragment picked, which the tests use to split without discarding.
                              return picked;
                          }};
    }

    // Runs "Trim" with the cutters selected, the objects to trim picked next, then the fragments at the
    // indices among the trim factory's fragments.
    void Trim(std::vector<GeomObjectBase*> cutters, std::vector<GeomObjectBase*> objects,
              std::vector<size_t> fragments, bool withUndo = true)
    {
        // The command takes whatever is selected at its start as cutters, so a selection left from
        // an earlier step would cut as well.
        ClearSelection(false, false);
        for (GeomObjectBase* cutter : cutters)
            cutter->SetSelected(true);
        // The order of the picks is the order of the command's two waits. With fragments = {1} the
        // second pick takes the second fragment shown, for example the middle one of a line cut
        // twice; with {} it takes none. The indices are copied into the predicate, which is called
        // later.
        const std::vector<ObjectPick> picks{
            ObjectPick{std::move(objects), L"done"},
            PickFragments([fragments](size_t index, const GeomObjectBase&)
                          { return std::find(fragments.begin(), fragments.end(), index) != fragments.end(); })};
        if (withUndo)
            RunWithUndo(L"Trim", {}, picks);
        else
            RunCommand(L"Trim", {}, picks);
    }

    // The shown curves other than the given ones.
    std::vector<Curve*> ResultCurves(std::vector<GeomObjectBase*> except) const
    {
        // Curves are told apart by pointer, so cutters that stay in the document have to be passed
        // in, or they count as results. An object that was not cut is still shown and is returned
        // too.
        std::vector<Curve*> out;
        for (Curve* curve : Shown<Curve>())
            if (std::find(except.begin(), except.end(), curve) == except.end())
                out.push_back(curve);
        return out;
    }

    // Written only when the fragment pick is reached. If a later run ends before that, the value
    // of the earlier run remains, so a test that repeats the command may have to reset it.
    size_t fragmentCount = 0;
};

Curve* Line(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return CreateLineCurve(a, b);
}

// The ends compared here come from computed intersections, so they are matched within an absolute
// distance of 1e-6 and not exactly.
bool NearEnd(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return (a - b).Length() < 1e-6;
}

TEST_F(TrimCommandTest, DeleteOrKeepThePickedMiddleOfAnOpenCurve)
{
    struct Case
    {
        bool keep;
        std::vector<std::pair<double, double>> pieces;
    };
    // Cuts at x = 3 and x = 6 turn the line from 0 to 10 into 0–3, 3–6 and 6–10. Index 1 is 3–6:
    // deleting it leaves the two outer pieces, keeping it leaves it alone.
    for (const Case& c : {Case{false, {{0, 3}, {6, 10}}}, Case{true, {{3, 6}}}})
    {
        Options()[L"TrimKeep"] = c.keep;
        Curve* curve = Add(Line({0, 0, 0}, {10, 0, 0}));
        Curve* a = Add(Line({3, -1, 0}, {3, 1, 0}));
        Curve* b = Add(Line({6, -1, 0}, {6, 1, 0}));
        Trim({a, b}, {curve}, {1});
        // Three in both cases: the keep option decides what happens to the picked fragments, not
        // how many are offered.
        EXPECT_EQ(fragmentCount, 3u);
        EXPECT_FALSE(curve->IsInDatabase());
        std::vector<Curve*> results = ResultCurves({a, b});
        // Sorted by start so that the comparison does not depend on the order in which the
        // document lists the pieces. The checks below still require each piece to run in the
        // direction of the original line, from the smaller x to the larger.
        std::sort(results.begin(), results.end(),
                  [](const Curve* p, const Curve* q) { return p->GetStartPoint().x < q->GetStartPoint().x; });
        ASSERT_EQ(results.size(), c.pieces.size()) << c.keep;
        for (size_t i = 0; i < results.size(); ++i)
        {
            EXPECT_TRUE(NearEnd(results[i]->GetStartPoint(), {c.pieces[i].first, 0, 0})) << c.keep << " " << i;
            EXPECT_TRUE(NearEnd(results[i]->GetEndPoint(), {c.pieces[i].second, 0, 0})) << c.keep << " " << i;
        }
        // Clears the pass's results and cutters; left in place, they would turn up in ResultCurves
        // of the next pass, which excludes only its own cutters.
        for (Curve* each : Shown<Curve>())
            m_Database->RemoveObject(each);
    }
}

// Cancelled while the fragments wait to be picked: the fragments go, the objects come back, and nothing is
// left to undo.
TEST_F(TrimCommandTest, CancelledWhilePickingFragmentsLeavesTheDocumentAsItWas)
{
    Curve* curve = Add(Line({0, 0, 0}, {10, 0, 0}));
    Curve* cutter = Add(Line({3, -1, 0}, {3, 1, 0}));
    // Adding the two curves may itself be recorded, so the history is emptied here. The count of
    // zero at the end then speaks for the trim alone.
    ClearUndoHistory();
    ClearSelection(false, false);
    cutter->SetSelected(true);
    // Only the objects to trim are supplied. Nothing answers the second wait, so the command is
    // cancelled with its fragments on show.
    RunCommand(L"Trim", {}, {ObjectPick{{curve}, L"done"}});
    EXPECT_TRUE(ScriptErrors().empty());
    // Compared by pointer: the same two objects have to be back, not equal copies of them.
    EXPECT_EQ(ShownObjects(), (std::vector<GeomObjectBase*>{curve, cutter}));
    EXPECT_EQ(GetUndoManager().GetUndoCount(), 0u);
}

TEST_F(TrimCommandTest, DeletingEitherFragmentOfAClosedCurveCutTwiceLeavesTheOther)
{
    // Which of the two arcs comes first is left open, so each index is deleted in turn and the
    // checks accept either arc as the survivor.
    for (size_t deleted : {0u, 1u})
    {
        BaseParamPlane<double> frame;
        Curve* circle = Add(CreateCircleCurve(frame, 2, nullptr));
        Curve* cutter = Add(Line({-3, 1, 0}, {3, 1, 0}));
        Trim({cutter}, {circle}, {deleted});
        ASSERT_EQ(fragmentCount, 2u);
        const std::vector<Curve*> results = ResultCurves({cutter});
        ASSERT_EQ(results.size(), 1u);
        EXPECT_FALSE(results[0]->IsClosed());
        // On the circle of radius 2 the line y = 1 meets x² = 4 − 1, so the cuts are at x = ±√3.
        // The survivor may run either way between them.
        const BasePoint3D<double> ends[] = {{-std::sqrt(3.0), 1, 0}, {std::sqrt(3.0), 1, 0}};
        EXPECT_TRUE((NearEnd(results[0]->GetStartPoint(), ends[0]) && NearEnd(results[0]->GetEndPoint(), ends[1])) ||
                    (NearEnd(results[0]->GetStartPoint(), ends[1]) && NearEnd(results[0]->GetEndPoint(), ends[0])));
        // The short arc above y = 1 (a third of the circle) or the long one below.
        const double length = GetArcLength(results[0]);
        // The chord at half the radius spans 120 degrees, so the short arc is 4π/3, about 4.19,
        // and the long one twice that, about 8.38.
        const double third = 2 * M_PI * 2 / 3;
        EXPECT_TRUE(std::abs(length - third) < 1e-6 || std::abs(length - 2 * third) < 1e-6) << length;
        for (Curve* each : Shown<Curve>())
            m_Database->RemoveObject(each);
    }
}

TEST_F(TrimCommandTest, DeletingTheMiddleOfThreeFragmentsOfAClosedCurveJoinsTheOthersAcrossTheSeam)
{
    BaseParamPlane<double> frame;
    Curve* rectangle = Add(CreateRectangle(frame, 4, 2));
    Curve* a = Add(Line({1, -1, 0}, {1, 3, 0}));
    Curve* b = Add(Line({3, -1, 0}, {3, 3, 0}));
    Trim({a, b}, {rectangle}, {1});
    // Each cutter crosses the outline twice, at the bottom and at the top. Four cuts in a closed
    // curve leave four fragments: two straight pieces of length 2 and two caps of length 4 around
    // the left and right sides.
    EXPECT_EQ(fragmentCount, 4u);
    const std::vector<Curve*> results = ResultCurves({a, b});
    double total = 0;
    for (const Curve* curve : results)
    {
        EXPECT_FALSE(curve->IsClosed());
        total += GetArcLength(curve);
    }
    // The rectangle's 12 less the deleted fragment, in one piece where the fragments meet at the seam.
    const double deleted = 12 - total;
    // The total does not say which fragment went, only that a real length is missing. It would
    // stay near zero if the picked fragment had been put back.
    EXPECT_GT(deleted, 0.5);
    // Three fragments survive, so at most two curves means that at least one pair was joined.
    EXPECT_LE(results.size(), 2u);
}

TEST_F(TrimCommandTest, PickingNothingSplitsAndKeepAllJoinedKeepsOneObjectWithItsCuts)
{
    for (bool joined : {false, true})
    {
        Options()[L"TrimKeepAllJoined"] = joined;
        Curve* curve = Add(Line({0, 0, 0}, {10, 0, 0}));
        // Named so that the joined result can be checked for carrying the name over.
        curve->SetName(L"line");
        Curve* a = Add(Line({3, -1, 0}, {3, 1, 0}));
        Curve* b = Add(Line({6, -1, 0}, {6, 1, 0}));
        Trim({a, b}, {curve}, {});
        const std::vector<Curve*> results = ResultCurves({a, b});
        // With nothing picked no piece is discarded. Either the three pieces become separate
        // curves, or one curve remains whose segment boundaries at x = 3 and x = 6 mark the cuts.
        ASSERT_EQ(results.size(), joined ? 1u : 3u) << joined;
        if (joined)
        {
            EXPECT_EQ(results[0]->GetSegmentCount(), 3u);
            EXPECT_EQ(results[0]->GetName(), L"line");
        }
        for (Curve* each : Shown<Curve>())
            m_Database->RemoveObject(each);
    }
}

TEST_F(TrimCommandTest, AShortCuttingLineCutsOnlyWhenLinesAreExtended)
{
    for (bool extend : {true, false})
    {
        Options()[L"TrimExtendLines"] = extend;
        Curve* curve = Add(Line({0, 0, 0}, {10, 0, 0}));
        // The cutter stops at y = 1, one unit short of the line. Only its extension reaches it, at
        // (5, 0, 0).
        Curve* cutter = Add(Line({5, 1, 0}, {5, 2, 0}));
        Trim({cutter}, {curve}, {0});
        // Without a cut there is nothing to replace, so the original object itself stays in the
        // document. With one, fragment 0 is the half from 0 to 5, and what remains starts at x =
        // 5.
        EXPECT_EQ(curve->IsInDatabase(), !extend);
        if (extend)
        {
            const std::vector<Curve*> results = ResultCurves({cutter});
            ASSERT_EQ(results.size(), 1u);
            EXPECT_TRUE(NearEnd(results[0]->GetStartPoint(), {5, 0, 0}));
        }
        for (Curve* each : Shown<Curve>())
            m_Database->RemoveObject(each);
    }
}

TEST_F(TrimCommandTest, DeletingCuttersSparesThoseThatAreAlsoTrimmed)
{
    Options()[L"TrimDeleteCutters"] = true;
    Curve* curve = Add(Line({0, 0, 0}, {10, 0, 0}));
    Curve* a = Add(Line({3, -1, 0}, {3, 1, 0}));
    Curve* b = Add(Line({6, -1, 0}, {6, 1, 0}));
    // b is cut by the line too, and so is trimmed as well as cutting.
    Trim({a, b, curve}, {curve, b}, {1});
    // a only cuts, so the option removes it. The line goes for another reason: it was trimmed, and
    // its remaining pieces take its place.
    EXPECT_FALSE(a->IsInDatabase());
    EXPECT_FALSE(curve->IsInDatabase());
}

// A planar surface 3 x 1 cut into three strips by two lines lying on it.
struct Strips
{
    BRep* surface;
    Curve* first;
    Curve* second;
};

TEST_F(TrimCommandTest, StripsOfASurfaceKeepTogetherWhereNoDeletedStripLiesBetween)
{
    // The lines lie on the surface (and cut along themselves), or above it (and are projected).
    struct Case
    {
        size_t deleted;
        double height;
        std::vector<double> areas;
    };
    // Deleting the middle strip leaves two pieces of area 1 with a gap between them. Deleting an
    // end strip leaves two neighbours, which stay one surface of area 2. The last case repeats the
    // first with the lines one unit above the surface.
    for (const Case& c : {Case{1, 0, {1, 1}}, Case{2, 0, {2}}, Case{0, 0, {2}}, Case{1, 1, {1, 1}}})
    {
        BRep* surface = Add(CreatePlane(BaseParamPlane<double>(), 3, 1));
        surface->SetName(L"strip");
        // Lines on the surface run exactly from side to side, y = 0 to 1. Lines above it extend
        // one unit beyond on both sides, so their projections cross the whole surface.
        const double reach = c.height > 0 ? 1 : 0;
        Curve* a = Add(Line({1, -reach, c.height}, {1, 1 + reach, c.height}));
        Curve* b = Add(Line({2, -reach, c.height}, {2, 1 + reach, c.height}));
        // The middle strip is the fragment lying between x = 1 and x = 2, wherever the split lists it.
        const ObjectPick strip = PickFragments(
            [deleted = c.deleted](size_t, const GeomObjectBase& fragment)
            {
                BoundingBox box;
                fragment.GetBoundingBox(box);
                // Strip n spans x = n to n + 1, so its box is centred at n + 0.5; for the middle
                // strip that is 1.5. The tolerance of 0.1 is far smaller than the distance of 1
                // between neighbouring centres.
                return std::abs((box.min.x + box.max.x) / 2 - (deleted + 0.5)) < 0.1;
            });
        // The helper Trim picks fragments by index, and here they are chosen by position, so its
        // steps are repeated: clear the selection, select the cutters, run with both picks.
        ClearSelection(false, false);
        a->SetSelected(true);
        b->SetSelected(true);
        // Reset because each pass expects the same number: a 3 left from the pass before would
        // hide a run that showed no fragments.
        fragmentCount = 0;
        RunWithUndo(L"Trim", {}, {ObjectPick{{surface}, L"done"}, strip});
        EXPECT_EQ(fragmentCount, 3u) << c.deleted;
        EXPECT_FALSE(surface->IsInDatabase()) << c.deleted << " at " << c.height;
        std::vector<double> areas;
        for (const BRep* brep : Shown<BRep>())
        {
            EXPECT_TRUE(IsValid(*brep));
            EXPECT_EQ(brep->GetName(), L"strip");
            areas.push_back(Area(*brep));
        }
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.areas.size()) << c.deleted;
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], 1e-6) << c.deleted;
        for (BRep* each : Shown<BRep>())
            m_Database->RemoveObject(each);
        for (Curve* each : Shown<Curve>())
            m_Database->RemoveObject(each);
    }
}

TEST_F(TrimCommandTest, AnEdgeNamedToTrimGetsAVertexWhereItIsCutAndNoneAtItsEnd)
{
    for (double x : {0.5, 1.0})
    {
        BRep* box = Add(CreateBox(BaseParamPlane<double>(), 1, 1, 1), false);
        Curve* edge = nullptr;
        // The wanted edge is the one on the x axis, from (0, 0, 0) to (1, 0, 0): the only edge of
        // the box with y and z zero at both ends.
        for (const CRefPtr<Curve>& candidate : box->GetEdgeCurves())
            if (std::abs(candidate->GetStartPoint().y) < 1e-9 && std::abs(candidate->GetEndPoint().y) < 1e-9 &&
                std::abs(candidate->GetStartPoint().z) < 1e-9 && std::abs(candidate->GetEndPoint().z) < 1e-9)
                edge = candidate.Get();
        ASSERT_NE(edge, nullptr);
        Curve* cutter = Add(Line({x, -1, 0}, {x, 1, 0}));
        Trim({cutter}, {edge}, {});
        // Only an edge was named, yet the box that owns it is what gets replaced. That holds for x
        // = 1 too, where the cut falls on an existing corner.
        EXPECT_FALSE(box->IsInDatabase()) << x;
        const std::vector<BRep*> breps = Shown<BRep>();
        ASSERT_EQ(breps.size(), 1u);
        EXPECT_TRUE(IsValid(*breps[0]));
        EXPECT_TRUE(breps[0]->IsSolid());
        // At x = 0.5 the edge becomes two, so the 12 edges of a box become 13. At x = 1 the corner
        // is already a vertex and the count stays 12.
        EXPECT_EQ(breps[0]->GetEdgeCurves().size(), x < 1 ? 13u : 12u) << x;
        // A vertex added on an edge must not change the shape, so the volume is still that of the
        // unit cube.
        EXPECT_NEAR(peer::Properties(peer::ShapeOf(*breps[0])).volume, 1, 1e-9);
        for (BRep* each : Shown<BRep>())
            m_Database->RemoveObject(each);
        for (Curve* each : Shown<Curve>())
            m_Database->RemoveObject(each);
    }
}

TEST_F(TrimCommandTest, ACurveCutByItselfAloneIsCutAtItsSelfIntersections)
{
    // A figure of eight: one crossing, three fragments of an open curve.
    Curve* curve = Add(CreatePolylineCurve(std::vector<BasePoint3D<double>>{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}.data(), 4));
    // The first and last segments cross at (1, 1). The curve passes that point twice, so it is cut
    // at two parameters: a tail, the loop and another tail.
    Trim({curve}, {curve}, {});
    EXPECT_EQ(fragmentCount, 3u);
    EXPECT_FALSE(curve->IsInDatabase());
    EXPECT_EQ(Shown<Curve>().size(), 3u);
}

TEST_F(TrimCommandTest, CurvesCrossingOnlyInTheTopViewCutWithApparentIntersections)
{
    for (bool apparent : {true, false})
    {
        Options()[L"TrimApparentIntersections"] = apparent;
        Curve* curve = Add(Line({0, 0, 0}, {10, 0, 0}));
        // Seen from above it crosses the line at (5, 0), but there it is at height 3.5, so the
        // curves do not touch in space.
        Curve* above = Add(Line({5, -1, 3}, {5, 1, 4}));
        Trim({above}, {curve}, {});
        EXPECT_EQ(curve->IsInDatabase(), !apparent) << apparent;
        // Uncut, the one curve counted is the original line, which ResultCurves returns because
        // only the cutter is excluded.
        EXPECT_EQ(ResultCurves({above}).size(), apparent ? 2u : 1u) << apparent;
        for (Curve* each : Shown<Curve>())
            m_Database->RemoveObject(each);
    }
}

TEST_F(TrimCommandTest, ABRepListedWithItsOwnFacesIsCutOnceAndKeptJoinedThroughRepeatedUpdates)
{
    BRep* box = Add(CreateBox(BaseParamPlane<double>(), 2, 2, 2), false);
    box->SetName(L"box");
    BaseParamPlane<double> frame;
    // The 4 by 4 plane covers x and y from −1 to 3 at z = 1, so it overlaps the box of side 2 all
    // round and halves its height.
    frame.origin = {-1, -1, 1};
    BRep* cutter = Add(CreatePlane(frame, 4, 4), false);
    // The B-rep and one of its faces are both named; with nothing picked and "Keep all joined", two updates
    // in a row must both give the box with its cuts.
    const std::wstring script = L"var db = qor.geometryDatabase;"
                                L"var objects = db.createObjectList(); objects.addObject(db.findObject('" +
                                box->GetId().toString().toStdWString() +
                                L"')); objects.addObject(db.findObject('" + box->GetId().toString().toStdWString() +
                                L"').getFaces().item(0));"
                                L"var cutters = db.createObjectList(); cutters.addObject(db.findObject('" +
                                cutter->GetId().toString().toStdWString() +
                                L"'));"
                                L"var factory = qor.command.createFactory('trim');"
                                L"factory.setInput(0, objects); factory.setInput(1, cutters); factory.setInput(8, true);"
                                L"if (factory.generateFragments()) {"
                                L"  qor.command.setOption('fragments', factory.getCreatedObjects().length);"
                                L"  factory.setInput(2, db.createObjectList()); factory.finishedPickingFragments();"
                                L"  factory.update(); factory.update(); factory.commit(); }";
    // The script works the factory directly because it needs two updates in a row before the
    // commit. It hands the number of fragments back through the option "fragments", read below. If
    // no fragments are generated it commits nothing, and the box stays.
    RunScript(script);
    EXPECT_TRUE(ScriptErrors().empty())
        << (ScriptErrors().empty() ? "" : QString::fromStdWString(ScriptErrors().front()).toStdString());
    // Only the whole B-rep's two halves were shown for picking, no stale fragments of the face alone.
    EXPECT_EQ(Options()[L"fragments"].ToInt32(), 2);
    EXPECT_FALSE(box->IsInDatabase());
    std::vector<BRep*> results;
    for (BRep* brep : Shown<BRep>())
        if (brep != cutter)
            results.push_back(brep);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(IsValid(*results[0]));
    EXPECT_TRUE(results[0]->IsSolid());
    // The cut runs round the four side faces and halves each: 8 side faces plus top and bottom
    // make 10.
    EXPECT_EQ(results[0]->GetFaces().size(), 10u);
    EXPECT_EQ(results[0]->GetName(), L"box");
}

TEST_F(TrimCommandTest, KeptFragmentsThatShareNoCutWithTheDiscardedOnesAreKept)
{
    // One B-rep of two squares apart; only the second is cut, and the first is deleted.
    BRep_Builder builder;
    // A compound lets one B-rep hold faces that do not touch: x from 0 to 1, and x from 3 to 5.
    // The cutter at x = 4 halves only the second, which gives three fragments with the untouched
    // first.
    TopoDS_Compound squares;
    builder.MakeCompound(squares);
    builder.Add(squares, BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 1).Face());
    builder.Add(squares, BRepBuilderAPI_MakeFace(gp_Pln(), 3, 5, 0, 1).Face());
    BRep* brep = Add(peer::FromShape(squares), false);
    ASSERT_TRUE(brep && brep->GetFaces().size() == 2u);
    Curve* cutter = Add(Line({4, 0, 0}, {4, 1, 0}), false);
    const ObjectPick firstSquare = PickFragments(
        [](size_t, const GeomObjectBase& fragment)
        {
            BoundingBox box;
            fragment.GetBoundingBox(box);
            // The first square ends at x = 1, the two halves of the other at 4 and 5, so a limit
            // of 2 picks out the first alone.
            return box.max.x < 2;
        });
    cutter->SetSelected(true);
    RunWithUndo(L"Trim", {}, {ObjectPick{{brep}, L"done"}, firstSquare});
    EXPECT_EQ(fragmentCount, 3u);
    EXPECT_FALSE(brep->IsInDatabase());
    double area = 0;
    for (const BRep* result : Shown<BRep>())
    {
        EXPECT_TRUE(IsValid(*result));
        area += Area(*result);
    }
    // The areas are summed, so the check holds whether the two halves come back joined or apart.
    // Losing either would give 1.
    EXPECT_NEAR(area, 2, 1e-9);
}

// The trim points come from the point picker, which is still to come: these cases give the factory its
// list as the picker will, and count the fragments it shows.
size_t FragmentsShown(const std::vector<GeomObjectBase*>& objects, const std::vector<GeomObjectBase*>& cutters,
                      QorList* points)
{
    CRefPtr<TrimFactory> factory(static_cast<TrimFactory*>(CreateFactory(L"trim", nullptr)));
    CRefPtr<ObjectList> objectList(CreateObjectList()), cutterList(CreateObjectList());
    for (GeomObjectBase* object : objects)
        objectList->Add(object);
    for (GeomObjectBase* cutter : cutters)
        cutterList->Add(cutter);
    // Input 0 takes the objects to trim, input 1 the cutters and input 6 the list of trim points.
    // They must be set before GenerateFragments, which works from them.
    factory->SetObjectListInput(0, objectList);
    factory->SetObjectListInput(1, cutterList);
    factory->SetListInput(6, points);
    factory->GenerateFragments();
    // Read before Cancel, which gives the fragments up. The trimmed objects have to survive the
    // call, since callers use them again in a second one.
    const size_t count = factory->GetCreatedObjects().size();
    factory->Cancel();
    return count;
}

TEST_F(TrimCommandTest, APickedPointOnTwoCurvesCutsBoth)
{
    Curve* a = Add(Line({0, 0, 0}, {10, 0, 0}));
    Curve* b = Add(Line({5, -5, 0}, {5, 5, 0}));
    // Touches neither of the other curves, so every cut counted here comes from a picked point and
    // not from a cutter.
    Curve* away = Add(Line({0, 9, 0}, {1, 9, 0}));
    CRefPtr<QorList> points(CreateList());
    points->Items().emplace_back(static_cast<QorScriptable*>(CreatePickedPoint({5, 0, 0}, {}, {}, nullptr)));
    // The point (5, 0, 0) lies on both lines; each is cut there into two, which makes four.
    EXPECT_EQ(FragmentsShown({a, b}, {away}, points), 4u);
    EXPECT_TRUE(a->IsInDatabase() && b->IsInDatabase());

    // A snap on a segment gives its parameter, and only its curve is cut there.
    OsnapPoint snap(10, {2, 0, 0});
    snap.object = static_cast<QorScriptable*>(a->GetSegment(0));
    // The snap carries the segment and the parameter on it; the parameter is taken from the same
    // position as the picked point, so both describe one place.
    snap.parameter = a->GetClosestPoint({2, 0, 0});
    CRefPtr<QorList> snapped(CreateList());
    snapped->Items().emplace_back(static_cast<QorScriptable*>(CreatePickedPoint({2, 0, 0}, {}, {snap}, nullptr)));
    // Two pieces of a only: a curve that is not cut adds no fragment, so b does not count.
    EXPECT_EQ(FragmentsShown({a, b}, {away}, snapped), 2u);
}

TEST_F(TrimCommandTest, AnIsocurveCutterSplitsASingleFaceAlongUOrVOrBoth)
{
    struct Case
    {
        const wchar_t* direction;
        size_t fragments;
    };
    BRep* surface = Add(CreatePlane(BaseParamPlane<double>(), 4, 2));
    BRep* box = Add(CreateBox(BaseParamPlane<double>({10, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1, 1, 1));
    Curve* away = Add(Line({10, 10, 5}, {11, 10, 5}));
    for (const Case& c : {Case{L"u", 2}, Case{L"v", 2}, Case{L"both", 4}})
    {
        // An isocurve cutter is itself a list, a point followed by the direction name, and it
        // stands in the list of points where a picked point would otherwise be.
        CRefPtr<QorList> cutter(CreateList());
        cutter->Items().emplace_back(static_cast<QorScriptable*>(CreatePoint({1, 1, 0})));
        cutter->Items().emplace_back(std::wstring(c.direction));
        CRefPtr<QorList> points(CreateList());
        points->Items().emplace_back(static_cast<QorScriptable*>(cutter.Get()));
        // The point (1, 1) is inside the 4 by 2 surface, so one direction splits it in two and
        // both directions cross there and give four.
        EXPECT_EQ(FragmentsShown({surface}, {away}, points), c.fragments) << QString::fromWCharArray(c.direction).toStdString();
        // A B-rep of several faces takes no isocurve cutter.
        EXPECT_EQ(FragmentsShown({box}, {away}, points), 0u);
    }
}
} // namespace

TEST_F(TrimCommandTest, ACutEndingInsideTheSurfaceLeavesNoEdgeInItsFragmentsButStaysKeptJoined)
{
    BRep* surface = Add(CreatePlane(BaseParamPlane<double>(), 4, 4));
    Curve* across = Add(Line({3, 0, 0}, {3, 4, 0}));
    // Starts on the left side at (0, 2) and stops at (2, 2), short of the cut at x = 3, so it
    // separates nothing. Only the other line divides the surface, into pieces of area 12 and 4.
    Curve* into = Add(Line({0, 2, 0}, {2, 2, 0}));
    Trim({across, into}, {surface}, {});
    EXPECT_EQ(fragmentCount, 2u);
    EXPECT_FALSE(surface->IsInDatabase());
    std::map<long, size_t> edgesByArea;
    for (const BRep* brep : Shown<BRep>())
    {
        EXPECT_TRUE(IsValid(*brep));
        size_t inside = 0;
        // An edge with internal orientation has the same face on both sides. That is how a cut
        // that ends within a face would show up.
        for (TopExp_Explorer e(peer::ShapeOf(*brep), TopAbs_EDGE); e.More(); e.Next())
            inside += e.Current().Orientation() == TopAbs_INTERNAL ? 1 : 0;
        EXPECT_EQ(inside, 0u);
        IwTArray<IwEdge*> edges;
        brep->GetIwBrep()->GetEdges(edges);
        // The rounded areas 4 and 12 differ, so they can serve as keys that tell the two pieces
        // apart.
        edgesByArea[std::lround(Area(*brep))] = edges.GetSize();
    }
    // The wide piece keeps the vertex where the cut ran in from its side.
    EXPECT_EQ(edgesByArea, (std::map<long, size_t>{{4, 4}, {12, 5}}));

    // Kept joined, the surface keeps every cut as an edge, the one ending inside it too.
    for (BRep* each : Shown<BRep>())
        m_Database->RemoveObject(each);
    Options()[L"TrimKeepAllJoined"] = true;
    // The first surface was replaced by its fragments, so a new one is needed. Only B-reps were
    // removed above, and the two cutting lines are used again.
    surface = Add(CreatePlane(BaseParamPlane<double>(), 4, 4));
    Trim({across, into}, {surface}, {});
    const std::vector<BRep*> joined = Shown<BRep>();
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(IsValid(*joined[0]));
    // One B-rep with two faces: the full cut divides the surface while both sides stay in the same
    // object, so the area is still 16.
    EXPECT_EQ(FaceCount(*joined[0]), 2);
    EXPECT_NEAR(Area(*joined[0]), 16, 1e-9);
    size_t inside = 0;
    for (TopExp_Explorer e(peer::ShapeOf(*joined[0]), TopAbs_EDGE); e.More(); e.Next())
        inside += e.Current().Orientation() == TopAbs_INTERNAL ? 1 : 0;
    // Just the cut that ends inside counts. The full cut borders a different face on each side, so
    // its edge is not internal.
    EXPECT_EQ(inside, 1u);
}
