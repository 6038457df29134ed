// A wire is told closed in its face's parameter plane without the checker only where the checker's own step
// (BRepCheck_Wire::Closed2d) passes it: never where a trim's ends stand off its neighbours' in the plane by
// more than the step allows, nor on a face with a seam.

#include "platform/kernel/occt/OcctPlainClosure.h"

#include "WireTrimFaces.h"

#include <BRepCheck_Wire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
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
    struct Case
    {
        std::string name;
        TopoDS_Face face;
        bool told;
        bool checkerPasses;
    };
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    const std::vector<Case> cases{
        {"a box's face", TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current()), true, true},
        {"a disc bounded by one closed edge", Disc(), true, true},
        {"a trim off its neighbours well within the bound", SquareWithLiftedTrim(0.03), true, true},
        {"a trim off its neighbours past the bound", SquareWithLiftedTrim(0.2), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Wire wire = TopoDS::Wire(TopExp_Explorer(c.face, TopAbs_WIRE).Current());
        ASSERT_TRUE(HasNoEdgeMetTwice(c.face));
        EXPECT_EQ(IsPlainlyClosedInFace(wire, c.face), c.told);
        EXPECT_EQ(CheckerPasses(c.face), c.checkerPasses);
    }
}

TEST(PlainClosure, AFaceWithASeamIsLeftToTheChecker)
{
    for (TopExp_Explorer f(BRepPrimAPI_MakeCylinder(2, 3).Shape(), TopAbs_FACE); f.More(); f.Next())
    {
        TopLoc_Location location;
        const bool plane =
            BRep_Tool::Surface(TopoDS::Face(f.Current()), location)->IsKind(STANDARD_TYPE(Geom_Plane));
        EXPECT_EQ(HasNoEdgeMetTwice(TopoDS::Face(f.Current())), plane);
    }
}
