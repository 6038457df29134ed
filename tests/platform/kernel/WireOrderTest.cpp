// A wire's walk is found without the explorer only where it has no choice, and is then the explorer's: the
// same edges, the same way, from the same first edge, whatever order the wire holds them in, a seam's wire
// included (at the vertex starting two edges, one is the seam's use it comes from); an open wire, a wire with
// an edge inside its face and a seam whose trims do not meet the walk's in the plane are left to the
// explorer.

#include "platform/kernel/occt/OcctWireOrder.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<TopoDS_Edge> Walked(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    std::vector<TopoDS_Edge> walked;
    for (BRepTools_WireExplorer explorer(wire, face); explorer.More(); explorer.Next())
        walked.push_back(explorer.Current());
    return walked;
}

// The wire's edges added again in the order given by `order`, the `internal`-th (if any) turned inside.
TopoDS_Wire Rebuilt(const TopoDS_Wire& wire, const std::vector<int>& order, int internal = -1)
{
    std::vector<TopoDS_Shape> edges;
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
        edges.push_back(it.Value());
    BRep_Builder builder;
    TopoDS_Wire result;
    builder.MakeWire(result);
    for (int i : order)
        builder.Add(result, i == internal ? edges[i].Oriented(TopAbs_INTERNAL) : edges[i]);
    return result;
}

// Each wire's own order is the explorer's walk, or nothing.
void ExpectWalkOrNothing(const TopoDS_Wire& wire, const TopoDS_Face& face, bool told)
{
    const std::vector<TopoDS_Edge> chained = OcctWalkWithoutChoice(wire, face);
    EXPECT_EQ(!chained.empty(), told);
    if (chained.empty())
        return;
    const std::vector<TopoDS_Edge> walked = Walked(wire, face);
    ASSERT_EQ(chained.size(), walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i)
        EXPECT_TRUE(chained[i].IsEqual(walked[i])) << i;
}
} // namespace

TEST(WireOrder, IsTheExplorersWalkOrNothing)
{
    const TopoDS_Face quad =
        BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 1, 0),
                                                           gp_Pnt(0, 1, 0), true)
                                    .Wire())
            .Face();
    const TopoDS_Wire wire = BRepTools::OuterWire(quad);
    ExpectWalkOrNothing(wire, quad, true);
    // Started at another edge: the walk starts there too.
    ExpectWalkOrNothing(Rebuilt(wire, {1, 2, 3, 0}), quad, true);
    ExpectWalkOrNothing(Rebuilt(wire, {3, 0, 1, 2}), quad, true);
    // Held out of order: walked in order from the first.
    ExpectWalkOrNothing(Rebuilt(wire, {0, 2, 1, 3}), quad, true);
    ExpectWalkOrNothing(Rebuilt(wire, {2, 1, 0, 3}), quad, true);
    // An edge inside the face: the explorer's.
    ExpectWalkOrNothing(Rebuilt(wire, {0, 1, 2, 3}, 2), quad, false);
    // An open wire: its last edge ends where no edge starts.
    ExpectWalkOrNothing(Rebuilt(wire, {0, 1, 2}), quad, false);
    // A cylinder's side: its seam's wire, started at each of its edges.
    TopExp_Explorer sides(BRepPrimAPI_MakeCylinder(1, 2).Shape(), TopAbs_FACE);
    const TopoDS_Face side = TopoDS::Face(sides.Current());
    const TopoDS_Wire seamWire = BRepTools::OuterWire(side);
    ASSERT_EQ(seamWire.NbChildren(), 4);
    for (const std::vector<int>& order : {std::vector{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}})
        ExpectWalkOrNothing(Rebuilt(seamWire, order), side, true);
    // Its seam's two trims swapped: where the walk arrives at the seam, the way on starts a whole turn away.
    TopoDS_Face swapped = TopoDS::Face(BRepBuilderAPI_Copy(side).Shape());
    for (TopExp_Explorer e(swapped, TopAbs_EDGE); e.More(); e.Next())
    {
        const TopoDS_Edge seam = TopoDS::Edge(e.Current());
        if (!BRep_Tool::IsClosed(seam, swapped))
            continue;
        double first = 0, last = 0;
        const TopoDS_Edge forward = TopoDS::Edge(seam.Oriented(TopAbs_FORWARD));
        const Handle(Geom2d_Curve) one = BRep_Tool::CurveOnSurface(forward, swapped, first, last);
        const Handle(Geom2d_Curve) other =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(seam.Oriented(TopAbs_REVERSED)), swapped, first, last);
        BRep_Builder().UpdateEdge(forward, other, one, swapped, BRep_Tool::Tolerance(seam));
        break;
    }
    ExpectWalkOrNothing(BRepTools::OuterWire(swapped), swapped, false);
}
