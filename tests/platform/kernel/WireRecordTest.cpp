// A wire's record finds its edges connected without the checker's maps only where the checker's own check of
// the wire does: its statuses are the checker's record's, for wires connected, apart and empty.

#include "platform/kernel/occt/OcctWireRecord.h"

#include "WireTrimFaces.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<BRepCheck_Status> OwnStatuses(const Handle(BRepCheck_Wire) & record)
{
    const BRepCheck_ListOfStatus& statuses = record->Status();
    return {statuses.begin(), statuses.end()};
}

TopoDS_Wire FirstWire(const TopoDS_Shape& shape)
{
    return TopoDS::Wire(TopExp_Explorer(shape, TopAbs_WIRE).Current());
}
} // namespace

TEST(WireRecord, FindsItsEdgesConnectedOnlyWhereTheCheckersOwnCheckDoes)
{
    TopoDS_Wire empty;
    BRep_Builder().MakeWire(empty);
    const std::vector<std::pair<std::string, TopoDS_Wire>> wires = {
        {"a box's face", FirstWire(BRepPrimAPI_MakeBox(2, 3, 4).Shape())},
        {"a cylinder's side, its seam met twice", FirstWire(BRepPrimAPI_MakeCylinder(5, 10).Shape())},
        {"a disc's one closed edge", FirstWire(Disc())},
        {"two loops apart", FirstWire(TwoLoops())},
        {"no edge", empty},
    };
    for (const auto& [name, wire] : wires)
    {
        SCOPED_TRACE(name);
        const std::vector<BRepCheck_Status> own = OwnStatuses(new OcctWireRecord(wire));
        EXPECT_EQ(own, OwnStatuses(new BRepCheck_Wire(wire)));
        EXPECT_EQ(own == std::vector<BRepCheck_Status>{BRepCheck_NoError},
                  name != "two loops apart" && name != "no edge");
    }
}

// A record let go of and made ready for the thread's next wire is a new one's like: the checker keeps its
// verdict on the closure in the record, which a record reused for another wire must not give, and geometric
// controls are on again.
TEST(WireRecord, ARecordReusedIsANewOnesLike)
{
    const TopoDS_Wire closed = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 4, 0),
                                                          gp_Pnt(0, 4, 0), Standard_True)
                                   .Wire();
    const TopoDS_Wire open =
        BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 4, 0), gp_Pnt(0, 4, 0)).Wire();
    TopoDS_Face openFace = TopoDS::Face(BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), closed).Face().EmptyCopied());
    BRep_Builder().Add(openFace, open);
    {
        const Handle(OcctWireRecord) checked = OcctWireRecord::Of(open);
        checked->InContext(openFace);
        ASSERT_EQ(checked->StatusOnShape(openFace).First(), BRepCheck_NotClosed);
    }
    {
        const Handle(OcctWireRecord) next = OcctWireRecord::Of(closed);
        EXPECT_EQ(next->Closed(), BRepCheck_NoError);
        EXPECT_EQ(OwnStatuses(next), OwnStatuses(new BRepCheck_Wire(closed)));
        next->GeometricControls(Standard_False);
    }
    const Handle(OcctWireRecord) reused = OcctWireRecord::Of(open);
    EXPECT_TRUE(reused->GeometricControls());
    EXPECT_EQ(OwnStatuses(reused), OwnStatuses(new BRepCheck_Wire(open)));
    EXPECT_EQ(reused->Closed(), BRepCheck_NotClosed);
}
