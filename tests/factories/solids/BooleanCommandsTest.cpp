// The boolean commands launched from their scripts the way a user runs them: bases selected, then the
// cutters picked while the command waits; the command processor's child calculates as the window would,
// undo brings every input back, moving the cutter rebuilds the difference through its history (also once
// its base is gone), and a calculation that leaves nothing commits nothing and shows the calculation-failed
// note.

#include "BooleanFixture.h"
#include "deform/DeformCommandTest.h"

#include "commands/AsyncFactoryCalculation.h"
#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
class BooleanCommandsTest : public BooleanTest
{
protected:
    // The test keeps a reference: objects a command replaces may leave the document.
    CRefPtr<BRep> AddSolid(const TopoDS_Shape& shape, bool selected)
    {
        CRefPtr<BRep> made = Solid(shape);
        m_Database->AddObject(made);
        made->SetSelected(selected);
        return made;
    }
    static double Volume(GeomObjectBase* object)
    {
        bool valid = false;
        return Measure({CRefPtr<GeomObjectBase>(object)}, valid).volume;
    }

    // The shown objects by id with their volumes; each shown object and sub-object must be the one live
    // object with its id (NAN stands for an invalid solid).
    using Shown = std::map<QUuid, double>;
    Shown Snapshot() const
    {
        Shown shown;
        for (GeomObjectBase* object : ShownObjects())
        {
            std::vector<GeomObjectBase*> parts{object};
            object->CollectSubObjects(parts);
            for (GeomObjectBase* part : parts)
                EXPECT_EQ(part, GeomObjectFromId(part->GetId()));
            bool valid = false;
            const double volume = Measure({CRefPtr<GeomObjectBase>(object)}, valid).volume;
            EXPECT_TRUE(shown.emplace(object->GetId(), valid ? volume : NAN).second);
        }
        return shown;
    }
    // The volume of the solid that is not the cylindrical cutter (volume 4 pi).
    static double BaseVolume(const Shown& shown)
    {
        for (const auto& [id, volume] : shown)
            if (!(std::abs(volume - 4 * M_PI) < 1e-6))
                return volume;
        return NAN;
    }
    // Moves the cutter, the one shown solid of volume 4 pi, by the offset with the Move command.
    void MoveCutter(const Point3& offset)
    {
        for (GeomObjectBase* object : ShownObjects())
            object->SetSelected(std::abs(Volume(object) - 4 * M_PI) < 1e-6);
        const Point3 from{2, 2, 0};
        RunCommand(L"Move", {Pick(from), Pick(from + offset)});
    }
};

TEST_F(BooleanCommandsTest, DifferenceWithUndoTheProcessorAndHistory)
{
    // Calculated in a real command-processor child, as the application calculates it.
    ProcessorCalculationScope processor;
    CRefPtr<BRep> box = AddSolid(BRepPrimAPI_MakeBox(4, 4, 2).Shape(), true);
    CRefPtr<BRep> cylinder = AddSolid(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp::DZ()), 1, 4).Shape(), false);
    RunCommand(L"BooleanDifference", {}, {ObjectPick{{cylinder.Get()}, L"done"}});
    ASSERT_EQ(1u, ShownObjects().size());
    const CRefPtr<GeomObjectBase> result(ShownObjects().front());
    EXPECT_NEAR(32 - 2 * M_PI, Volume(result.Get()), 1e-9);
    // The command processor's child calculated it; the window's own calculation gives the same solid.
    EXPECT_NE(0u, CreatedFactories().back()->GetLastSentRequestId());
    EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "the window calculated it after all";
    const Run here = RunBoolean(L"booleandifference", {{box.Get()}, {cylinder.Get()}});
    ASSERT_EQ(1u, here.created.size());
    EXPECT_NEAR(Volume(here.created.front().Get()), Volume(result.Get()), 1e-9);
    ASSERT_TRUE(result->HasHistory());

    Undo();
    std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), box.Get()));
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), cylinder.Get()));
    Redo();
    ASSERT_EQ(1u, ShownObjects().size());
    EXPECT_EQ(result.Get(), ShownObjects().front());
}

TEST_F(BooleanCommandsTest, MovingTheKeptCutterRebuildsTheDifferenceOnceItsBaseIsGone)
{
    // Nothing holds the base: once the difference replaces it, the undo keeps it only as bytes, and the
    // history rebuilds from the copy it kept.
    QUuid baseId;
    {
        const CRefPtr<BRep> box = AddSolid(BRepPrimAPI_MakeBox(4, 4, 2).Shape(), true);
        baseId = box->GetId();
    }
    {
        const CRefPtr<BRep> cylinder =
            AddSolid(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp::DZ()), 1, 4).Shape(), false);
        Options()[L"BooleanKeepCutters"] = QorVariant(true);
        RunCommand(L"BooleanDifference", {}, {ObjectPick{{cylinder.Get()}, L"done"}});
    }
    EXPECT_FALSE(GeomObjectFromId(baseId));
    const Shown difference = Snapshot();
    ASSERT_EQ(2u, difference.size());
    EXPECT_NEAR(32 - 2 * M_PI, BaseVolume(difference), 1e-9);

    // Half the cutter off the box: half as much is cut away; then a rebuilt result rebuilds again, the
    // cutter standing 1/2 past the side (a circle's segment of height 1/2 stays outside).
    MoveCutter(Point3{2, 0, 0});
    const Shown halfOff = Snapshot();
    EXPECT_NEAR(32 - M_PI, BaseVolume(halfOff), 1e-9);
    MoveCutter(Point3{-0.5, 0, 0});
    const Shown segmentOff = Snapshot();
    EXPECT_NEAR(32 - 2 * (2 * M_PI / 3 + std::sqrt(3.0) / 4), BaseVolume(segmentOff), 1e-9);
    for (const Shown* step : {&halfOff, &segmentOff})
        EXPECT_EQ(2u, step->size());

    // Each step comes back exactly, with one object for each id.
    Undo();
    EXPECT_EQ(halfOff, Snapshot());
    Undo();
    EXPECT_EQ(difference, Snapshot());
    Redo();
    EXPECT_EQ(halfOff, Snapshot());
    Redo();
    EXPECT_EQ(segmentOff, Snapshot());

    // Without the result the history stops: the cutter moves alone.
    for (GeomObjectBase* object : ShownObjects())
        object->SetSelected(Volume(object) > 4 * M_PI + 1e-6);
    RunCommand(L"Delete");
    ASSERT_EQ(1u, ShownObjects().size());
    MoveCutter(Point3{0, 1, 0});
    ASSERT_EQ(1u, Snapshot().size());
    EXPECT_NEAR(4 * M_PI, Snapshot().begin()->second, 1e-9);
    EXPECT_TRUE(ScriptErrors().empty());
    Undo();
    Undo();
    EXPECT_EQ(segmentOff, Snapshot());

    // Undoing the difference brings the base itself back, the only object with its id.
    Undo();
    Undo();
    Undo();
    const Shown before = Snapshot();
    ASSERT_EQ(2u, before.size());
    ASSERT_TRUE(before.count(baseId));
    EXPECT_NEAR(32, before.at(baseId), 1e-9);
}

TEST_F(BooleanCommandsTest, NothingLeftCommitsNothing)
{
    CRefPtr<BRep> a = AddSolid(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), true);
    CRefPtr<BRep> b = AddSolid(BRepPrimAPI_MakeBox(gp_Pnt(3, 0, 0), 1, 1, 1).Shape(), false);
    RunCommand(L"BooleanIntersection", {}, {ObjectPick{{b.Get()}, L"done"}});
    EXPECT_EQ(2u, ShownObjects().size());
    EXPECT_TRUE(CalculationFailedShown());
    // A union of the two disjoint boxes keeps both as separate solids.
    a->SetSelected(true);
    b->SetSelected(true);
    RunCommand(L"BooleanUnion");
    ASSERT_EQ(2u, ShownObjects().size());
    EXPECT_NE(a.Get(), ShownObjects().front());
    Undo();
    std::vector<GeomObjectBase*> shown = ShownObjects();
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), a.Get()));
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), b.Get()));
}
}

// With fewer than two objects selected, union and merge wait for the user to click the objects and press
// "Done"; cancelling that wait leaves the document as it was.
TEST_F(BooleanCommandsTest, UnionAndMergeWithoutASelectionTakeTheClickedObjects)
{
    const struct
    {
        const wchar_t* command;
        size_t outlines; // the union's outline; the merge's lens and the two rests
    } cases[] = {{L"BooleanUnion", 1}, {L"BooleanMerge", 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << QString::fromWCharArray(c.command).toStdString());
        m_Database->DestroyAllGeometry();
        CRefPtr<Curve> circles[] = {
            CRefPtr<Curve>(CreateCircleCurve(BaseParamPlane<double>({0, 0, 0}, {0, 0, 1}), 5, nullptr)),
            CRefPtr<Curve>(CreateCircleCurve(BaseParamPlane<double>({-6, 0, 0}, {0, 0, 1}), 5, nullptr))};
        for (const CRefPtr<Curve>& circle : circles)
            m_Database->AddObject(circle);
        circles[1]->SetSelected(true);
        RunCommand(c.command);
        EXPECT_TRUE(ScriptErrors().empty());
        EXPECT_EQ(2u, ShownObjects().size());

        RunCommand(c.command, {}, {ObjectPick{{circles[0].Get(), circles[1].Get()}, L"done"}});
        EXPECT_TRUE(ScriptErrors().empty());
        const std::vector<GeomObjectBase*> shown = ShownObjects();
        EXPECT_EQ(c.outlines, shown.size());
        for (const CRefPtr<Curve>& circle : circles)
            EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), circle.Get()));
    }
}

TEST_F(BooleanCommandsTest, ABaseThatGivesNothingStaysAndTheFailedNoteShowsBesideTheResult)
{
    // Calculated in a real command-processor child, as the application calculates it.
    ProcessorCalculationScope processor;
    // The small box lies inside the cutter: the processor's child cuts the other base and tells of the one
    // that gave nothing.
    CRefPtr<BRep> crossed = AddSolid(BRepPrimAPI_MakeBox(4, 4, 2).Shape(), true);
    CRefPtr<BRep> inside = AddSolid(BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 1, 1, 1).Shape(), true);
    CRefPtr<BRep> cutter = AddSolid(BRepPrimAPI_MakeBox(gp_Pnt(2, -1, -1), 10, 6, 4).Shape(), false);
    RunCommand(L"BooleanDifference", {}, {ObjectPick{{cutter.Get()}, L"done"}});
    EXPECT_NE(0u, CreatedFactories().back()->GetLastSentRequestId());
    EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "the window calculated it after all";
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), inside.Get()));
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), crossed.Get()));
    EXPECT_TRUE(CalculationFailedShown());
}

TEST_F(BooleanCommandsTest, PlanarCurvesUniteThroughTheProcessorWithUndo)
{
    // Calculated in a real command-processor child, as the application calculates it.
    ProcessorCalculationScope processor;
    CRefPtr<Curve> circles[] = {
        CRefPtr<Curve>(CreateCircleCurve(BaseParamPlane<double>({0, 0, 0}, {0, 0, 1}), 5, nullptr)),
        CRefPtr<Curve>(CreateCircleCurve(BaseParamPlane<double>({-6, 0, 0}, {0, 0, 1}), 5, nullptr))};
    for (const CRefPtr<Curve>& circle : circles)
    {
        m_Database->AddObject(circle);
        circle->SetSelected(true);
    }
    RunCommand(L"BooleanUnion");
    ASSERT_EQ(1u, ShownObjects().size());
    const Curve* outline = CastToCurve(ShownObjects().front());
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->IsClosed());
    EXPECT_NE(0u, CreatedFactories().back()->GetLastSentRequestId());
    EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "the window calculated it after all";
    Undo();
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    for (const CRefPtr<Curve>& circle : circles)
        EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), circle.Get()));
}

// Two overlapping boxes merged: the fuse's three pieces, the two rests and the block they share, each a solid
// of its own (the pieces bound each other from opposite sides of their shared faces), with the volume of the
// boxes' union between them.
TEST_F(BooleanCommandsTest, MergeOfOverlappingBoxesGivesTheirThreePieces)
{
    CRefPtr<BRep> a = AddSolid(BRepPrimAPI_MakeBox(4, 3, 2).Shape(), true);
    CRefPtr<BRep> b = AddSolid(BRepPrimAPI_MakeBox(gp_Pnt(2, 1, 1), 4, 3, 2).Shape(), true);
    RunCommand(L"BooleanMerge");
    EXPECT_TRUE(ScriptErrors().empty());
    EXPECT_FALSE(CalculationFailedShown());
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(3u, shown.size());
    double volume = 0;
    for (GeomObjectBase* piece : shown)
    {
        ASSERT_EQ(GeomObject_BRep, piece->GetType());
        const TopoDS_Shape shape = ToOcctShape(*static_cast<BRep*>(piece)->GetIwBrep());
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        volume += props.Mass();
    }
    EXPECT_NEAR(24 + 24 - 2 * 2 * 1, volume, 1e-7 * 44);
}
