// A wire is told closed in its face's parameter plane without the checker only where the checker's own step
// (BRepCheck_Wire::Closed2d) passes it: never where a trim's ends stand off its neighbours' in the plane by
// more than the step allows, nor, on a face with a seam, where the step's walk would stop short or close
// farther off than the seam allows.

#include "platform/kernel/occt/OcctPlainClosure.h"

#include "WireTrimFaces.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The side of a cylinder of radius 2 and height 3, its one wire the top circle (reversed), the seam, the
// bottom circle and the seam reversed; the check's walk starts at the top circle and closes with the seam.
// The circle at `circle` (0 the top, 2 the bottom) has its trim started `shift` along the circle and turned
// so that its far end stands `rise` off across it.
TopoDS_Face TurnedCylinderSide(int circle = 0, double shift = 0.0, double rise = 0.0)
{
    const TopoDS_Shape cylinder = BRepBuilderAPI_Copy(BRepPrimAPI_MakeCylinder(2, 3).Shape()).Shape();
    for (TopExp_Explorer f(cylinder, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Face face = TopoDS::Face(f.Current());
        TopLoc_Location location;
        if (BRep_Tool::Surface(face, location)->IsKind(STANDARD_TYPE(Geom_Plane)))
            continue;
        TopoDS_Iterator edge(TopoDS_Iterator(face).Value());
        for (int i = 0; i < circle; ++i)
            edge.Next();
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom2d_Line) trim = Handle(Geom2d_Line)::DownCast(
            BRep_Tool::CurveOnSurface(TopoDS::Edge(edge.Value()), face, first, last));
        const double turn = std::asin(rise / (last - first));
        BRep_Builder().UpdateEdge(TopoDS::Edge(edge.Value()),
                                  new Geom2d_Line(trim->Location().Translated(gp_Vec2d(shift, 0.0)),
                                                  gp_Dir2d(std::cos(turn), std::sin(turn))),
                                  face, BRep_Tool::Tolerance(TopoDS::Edge(edge.Value())));
        return face;
    }
    return {};
}

// The checker's verdict on the face's first wire, once it found the wire's edges closed.
bool CheckerPasses(const TopoDS_Face& face)
{
    const TopoDS_Wire wire = TopoDS::Wire(TopExp_Explorer(face, TopAbs_WIRE).Current());
    const Handle(BRepCheck_Wire) record = new BRepCheck_Wire(wire);
    EXPECT_EQ(record->Closed(), BRepCheck_NoError);
    return record->Closed2d(face) == BRepCheck_NoError;
}
} // namespace

TEST(PlainClosure, IsToldOnlyWhereTheCheckersStepPasses)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    const std::vector<ToldFaceCase> cases{
        {"a box's face", TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current()), true, true},
        {"a disc bounded by one closed edge", Disc(), true, true},
        {"a trim off its neighbours well within the bound", SquareWithLiftedTrim(0.03), true, true},
        {"a trim off its neighbours past the bound", SquareWithLiftedTrim(0.2), false, false},
    };
    for (const ToldFaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Wire wire = TopoDS::Wire(TopExp_Explorer(c.face, TopAbs_WIRE).Current());
        ASSERT_TRUE(HasNoEdgeMetTwice(c.face));
        EXPECT_EQ(IsPlainlyClosedInFace(wire, c.face), c.told);
        EXPECT_EQ(CheckerPasses(c.face), c.checkerPasses);
    }
}

// The seam's own bound at the closing vertex is a hundredth of its two trims' distance there (the period, 2
// pi), 0.063; the surface is unbounded across the circles, so only that bound limits a gap across them.
TEST(PlainClosure, AWireAroundASeamIsToldOnlyWhereTheCheckersStepPasses)
{
    const std::vector<ToldFaceCase> cases{
        {"a cylinder's side", TurnedCylinderSide(), true, true},
        {"a closing gap well within the seam's bound", TurnedCylinderSide(0, 0.0, 0.01), true, true},
        {"a closing gap within the seam's bound but past half of it", TurnedCylinderSide(0, 0.0, 0.05), false,
         true},
        {"a closing gap past the seam's bound", TurnedCylinderSide(0, 0.0, 0.1), false, false},
        {"a circle starting off the seam, where the walk stops", TurnedCylinderSide(2, 0.2, 0.0), false,
         false},
    };
    for (const ToldFaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Wire wire = TopoDS::Wire(TopExp_Explorer(c.face, TopAbs_WIRE).Current());
        ASSERT_FALSE(HasNoEdgeMetTwice(c.face));
        EXPECT_EQ(IsPlainlyClosedInFace(wire, c.face), c.told);
        EXPECT_EQ(CheckerPasses(c.face), c.checkerPasses);
    }
}

TEST(PlainClosure, AFaceWithASeamMeetsAnEdgeTwice)
{
    for (TopExp_Explorer f(BRepPrimAPI_MakeCylinder(2, 3).Shape(), TopAbs_FACE); f.More(); f.Next())
    {
        TopLoc_Location location;
        const bool plane =
            BRep_Tool::Surface(TopoDS::Face(f.Current()), location)->IsKind(STANDARD_TYPE(Geom_Plane));
        EXPECT_EQ(HasNoEdgeMetTwice(TopoDS::Face(f.Current())), plane);
    }
}
