/*
 * Runs one command over a whole table of objects and judges each result against an exact map of
 * its original. RunOn adds and selects the objects, launches the command and pairs each original
 * with what the last created factory made of it. The resulting outcomes go to ExpectDeformed with
 * the map and, once the test has undone the command, to ExpectRestored. The originals are held by
 * reference and their shapes are taken before the run, so both remain available for comparison
 * after the command has replaced the objects in the document.
 */
#include "DeformCommandTest.h"

#include "OcctSolids.h"
#include "editing/OcctPeer.h"

#include "commands/AsyncFactoryCalculation.h"
#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "factories/editing/TransformFactoryBase.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "runtime/Thread.h"
#include "runtime/Units.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>

// Both link tables are copied in the initializer list, before the body installs anything, so the
// copies hold the state found on entry.
ProcessorCalculationScope::ProcessorCalculationScope()
    : m_SavedLink(GetCommandLink()), m_SavedHistoryLinks(GetHistoryLinks())
{
    InitMainThread();
    InstallAsyncFactoryCalculation();
}

ProcessorCalculationScope::~ProcessorCalculationScope()
{
    // Stops the processor and its socket thread, and takes the run-on-main-thread receiver away again (the
    // harness runs without one, so later tests start no processor and calculate in the window at once, as
    // before); the command manager's installation comes back when it was there.
    ShutdownAsyncFactoryCalculation();
    CleanupRunOnMainThread();
    if (m_SavedLink.beginAsyncUpdate)
        InstallAsyncFactoryCalculation();
    // Written back last, so that whatever the shutdown and the reinstallation left in the two
    // tables gives way to the saved values.
    GetCommandLink() = m_SavedLink;
    GetHistoryLinks() = m_SavedHistoryLinks;
}

// Each entry holds a function, not an object, so every run gets new objects with their own ids.
std::vector<DeformCommandTest::ObjectCase> DeformCommandTest::TableObjects()
{
    return {
        {"point",
         [] {
             return CreatePointObject({1.5, -2, 3});
         }},
        {"line",
         [] {
             return CreateLineCurve(BasePoint3D<double>{1, 0, 0}, BasePoint3D<double>{2, 3, 8});
         }},
        {"3-segment curve",
         []
         {
             // Four points give the three segments, each with a different direction and a
             // different range of z.
             const BasePoint3D<double> points[] = {{2, 0, 0}, {0, 2, 1}, {-2, 0, 4}, {1, -1, 7}};
             return CreatePolylineCurve(points, 4);
         }},
        {"box", [] { return peer::FromShape(BRepPrimAPI_MakeBox(gp_Pnt(-1, -1.5, 0), 2, 3, 8).Shape()); }},
        {"filleted box",
         []
         {
             // Occupies (-5, -4, 0) to (5, 4, 6), across the axis.
             gp_Trsf move;
             move.SetTranslation(gp_Vec(-5, -4, 0));
             // The last argument asks for the geometry itself to be transformed, not just placed
             // by a location.
             return peer::FromShape(BRepBuilderAPI_Transform(occt_solids::FilletedBox(), move, true).Shape());
         }},
        {"cylinder",
         []
         {
             // The axis stands at x = 1 with radius 2, so the solid spans x from -1 to 3 and
             // contains the z axis off its centre.
             return peer::FromShape(
                 BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, 0, 1)), 2, 6).Shape());
         }},
        {"torus",
         [] {
             // Major radius 3 and minor radius 1 around z = 3: the tube spans z from 2 to 4 and
             // leaves a hole of radius 2 around the z axis.
             return peer::FromShape(
                 BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 3), gp_Dir(0, 0, 1)), 3, 1).Shape());
         }},
    };
}

// The outcomes come back in the order of the objects. One that no record of the factory matches
// keeps a null result, which ExpectDeformed reports under its name.
std::vector<DeformCommandTest::Outcome> DeformCommandTest::RunOn(const std::vector<ObjectCase>& objects,
                                                                 const std::wstring& command,
                                                                 const std::vector<Pick>& picks,
                                                                 const std::vector<GeomObjectBase*>& inputs)
{
    std::vector<Outcome> outcomes;
    for (const ObjectCase& object : objects)
    {
        Outcome outcome;
        outcome.name = object.name;
        outcome.original = object.make();
        outcome.id = outcome.original->GetId();
        if (auto* brep = dynamic_cast<BRep*>(outcome.original.Get()))
            outcome.shape = peer::ShapeOf(*brep);
        m_Database->AddObject(outcome.original);
        outcome.original->SetSelected(true);
        outcomes.push_back(outcome);
    }
    // The selected objects are taken at once, then each input is picked on its own.
    std::vector<ObjectPick> objectPicks(1);
    // The first pick holds all the objects together; each input then appends a pick of its own.
    for (const Outcome& outcome : outcomes)
        objectPicks.front().objects.push_back(outcome.original.Get());
    for (GeomObjectBase* input : inputs)
    {
        // A face comes with its B-rep.
        GeomObjectBase* owner =
            input->GetType() == GeomObject_Face ? static_cast<Face*>(input)->GetParentBRep() : input;
        // Faces of one B-rep share an owner, so the owner is added only when an earlier input or
        // the caller has not already done so.
        if (owner && !owner->IsInDatabase())
            m_Database->AddObject(owner);
        input->SetSelected(true);
        objectPicks.push_back({{input}});
    }
    // Cleared after the additions, so that undoing reaches the command but not the set-up.
    ClearUndoHistory();
    // Without this count, a command that created no factory would be judged by the factory of an
    // earlier run in the same test.
    const size_t factories = CreatedFactories().size();
    // Without further inputs no object picks are passed, and the command has just the selection to
    // work on.
    RunCommand(command, picks, inputs.empty() ? std::vector<ObjectPick>() : objectPicks);
    if (CreatedFactories().size() == factories)
        return outcomes;
    const auto* factory = dynamic_cast<const TransformFactoryBase*>(CreatedFactories().back().Get());
    if (!factory)
        return outcomes;
    for (const auto& [result, original] : factory->GetCreatedToOriginal())
        for (Outcome& outcome : outcomes)
            if (outcome.original == original)
                outcome.result = result;
    // Copies made in the command processor are told by their relations.
    for (const GeometryFactoryBase::RelationshipRecord& record : factory->GetRelationshipRecords())
        for (Outcome& outcome : outcomes)
            if (!outcome.result && record.relation == Relation_Copies && record.inputs.size() == 1 &&
                record.outputs.size() == 1 && record.inputs.front() == outcome.original)
                outcome.result = record.outputs.front();
    return outcomes;
}

// The ASSERT lines leave this function only, so the calling test goes on to its next outcome. The
// type check has to come before the static casts below, which rely on result and original being of
// the same kind.
void DeformCommandTest::ExpectDeformed(const Outcome& outcome, const deform_checks::PointMap& map)
{
    const std::string& what = outcome.name;
    ASSERT_TRUE(outcome.result) << what << " has no result";
    EXPECT_FALSE(outcome.original->IsInDatabase()) << what << ": the original is replaced";
    EXPECT_TRUE(outcome.result->IsInDatabase()) << what;
    const GeomObjectBase* result = outcome.result.Get();
    ASSERT_EQ(result->GetType(), outcome.original->GetType()) << what;
    const double tolerance = GetTolerance();
    if (const auto* point = dynamic_cast<const PointObject*>(outcome.original.Get()))
    {
        const BasePoint3D<double> expected = map(point->GetPoint());
        // A point is mapped directly, with no curve or surface to approximate, hence the much
        // tighter bound than the model tolerance.
        EXPECT_LT((static_cast<const PointObject*>(result)->GetPoint() - expected).Length(), 1e-9) << what;
        EXPECT_NE(result->GetId(), outcome.id) << what << ": a deformed point gets a fresh id";
    }
    else if (const auto* curve = dynamic_cast<const Curve*>(outcome.original.Get()))
    {
        const auto* deformed = static_cast<const Curve*>(result);
        // The deviation below stops at the shorter of the two segment counts, so a lost segment
        // would show up only here.
        EXPECT_EQ(deformed->GetSegmentCount(), curve->GetSegmentCount()) << what;
        EXPECT_LT(deform_checks::LargestDeviation(*curve, *deformed, map), tolerance) << what;
    }
    else
    {
        const TopoDS_Shape shape = peer::ShapeOf(*static_cast<const BRep*>(result));
        ASSERT_FALSE(shape.IsNull()) << what;
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid()) << what << " is not valid";
        // Measured from the shape stored before the command ran, against the result's present one.
        const double deviation = deform_checks::LargestDeviation(outcome.shape, shape, map, tolerance);
        EXPECT_LT(deviation, tolerance) << what;
        // Puts the measured value in the test report even when it passes, so a slow loss of
        // accuracy can be seen.
        RecordProperty(what + " deviation", std::to_string(deviation));
    }
}

void DeformCommandTest::ExpectRestored(const std::vector<Outcome>& outcomes)
{
    for (const Outcome& outcome : outcomes)
    {
        EXPECT_TRUE(outcome.original->IsInDatabase()) << outcome.name << " undone";
        EXPECT_EQ(outcome.original->GetId(), outcome.id) << outcome.name << " undone";
        if (outcome.result)
            EXPECT_FALSE(outcome.result->IsInDatabase()) << outcome.name << " undone";
    }
}

void DeformCommandTest::Clear()
{
    // Iterates over a copy of the list, because removing objects changes the database's own list;
    // the copy's references also keep each object alive during its removal.
    for (const CRefPtr<GeomObjectBase>& each : std::list(m_Database->GetObjects()))
        m_Database->RemoveObject(each);
    ClearUndoHistory();
}
