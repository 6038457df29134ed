// The boolean commands launched from their scripts the way a user runs them: bases selected, then the
// cutters picked while the command waits; the command processor's child calculates as the window would,
// undo brings every input back, moving the cutter rebuilds the difference through its history, and a
// calculation that leaves nothing commits nothing and shows the calculation-failed note.

#include "BooleanFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>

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
};

TEST_F(BooleanCommandsTest, DifferenceWithUndoTheProcessorAndHistory)
{
    CRefPtr<BRep> box = AddSolid(BRepPrimAPI_MakeBox(4, 4, 2).Shape(), true);
    CRefPtr<BRep> cylinder = AddSolid(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp::DZ()), 1, 4).Shape(), false);
    RunCommand(L"BooleanDifference", {}, {ObjectPick{{cylinder.Get()}, L"done"}});
    ASSERT_EQ(1u, ShownObjects().size());
    const CRefPtr<GeomObjectBase> result(ShownObjects().front());
    EXPECT_NEAR(32 - 2 * M_PI, Volume(result.Get()), 1e-9);
    // The command processor's child calculated it; the window's own calculation gives the same solid.
    EXPECT_NE(0u, CreatedFactories().back()->GetLastSentRequestId());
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

TEST_F(BooleanCommandsTest, MovingTheKeptCutterRebuildsTheDifference)
{
    // The recalculation finds the base by its id, so it must still be alive: the document's undo keeps
    // replaced objects only as their stream, and the test holds the base as a live reference would.
    const CRefPtr<BRep> box = AddSolid(BRepPrimAPI_MakeBox(4, 4, 2).Shape(), true);
    CRefPtr<BRep> cylinder = AddSolid(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp::DZ()), 1, 4).Shape(), false);
    Options()[L"BooleanKeepCutters"] = QorVariant(true);
    RunCommand(L"BooleanDifference", {}, {ObjectPick{{cylinder.Get()}, L"done"}});
    std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    const CRefPtr<GeomObjectBase> result(shown.front() == cylinder.Get() ? shown.back() : shown.front());
    EXPECT_NEAR(32 - 2 * M_PI, Volume(result.Get()), 1e-9);
    // Half the cutter moved off the box: half as much is cut away.
    for (GeomObjectBase* object : ShownObjects())
        object->SetSelected(object == cylinder.Get());
    RunCommand(L"Move", {Pick(Point3{2, 2, 0}), Pick(Point3{4, 2, 0})});
    shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    GeomObjectBase* rebuilt = nullptr;
    for (GeomObjectBase* object : shown)
        if (std::abs(Volume(object) - 4 * M_PI) > 1e-6)
            rebuilt = object;
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(result.Get(), rebuilt);
    EXPECT_NEAR(32 - M_PI, Volume(rebuilt), 1e-9);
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

TEST_F(BooleanCommandsTest, ABaseThatGivesNothingStaysAndTheFailedNoteShowsBesideTheResult)
{
    // The small box lies inside the cutter: the processor's child cuts the other base and tells of the one
    // that gave nothing.
    CRefPtr<BRep> crossed = AddSolid(BRepPrimAPI_MakeBox(4, 4, 2).Shape(), true);
    CRefPtr<BRep> inside = AddSolid(BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 1, 1, 1).Shape(), true);
    CRefPtr<BRep> cutter = AddSolid(BRepPrimAPI_MakeBox(gp_Pnt(2, -1, -1), 10, 6, 4).Shape(), false);
    RunCommand(L"BooleanDifference", {}, {ObjectPick{{cutter.Get()}, L"done"}});
    EXPECT_NE(0u, CreatedFactories().back()->GetLastSentRequestId());
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), inside.Get()));
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), crossed.Get()));
    EXPECT_TRUE(CalculationFailedShown());
}

TEST_F(BooleanCommandsTest, PlanarCurvesUniteThroughTheProcessorWithUndo)
{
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
    Undo();
    const std::vector<GeomObjectBase*> shown = ShownObjects();
    ASSERT_EQ(2u, shown.size());
    for (const CRefPtr<Curve>& circle : circles)
        EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), circle.Get()));
}
