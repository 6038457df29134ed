// A wire's walk is found without the explorer only where it has no choice, and is then the explorer's: the
// same edges, the same way, from the same first edge, whatever order the wire holds them in, a seam's wire
// included (at the vertex starting two edges, one is the seam's use it comes from), and a sphere's with its
// poles' degenerate edges; an open wire, a wire with an edge inside its face and a seam whose trims do not
// meet the walk's in the plane, or meet it near the edge of the explorer's box, are left to the explorer.

#include "platform/kernel/occt/OcctWireOrder.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Vec2d.hxx>

#include <gtest/gtest.h>

#include <utility>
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

// A copy of the face with its seam's two trims swapped, or moved along u by `shift`.
TopoDS_Face WithSeamTrims(const TopoDS_Face& face, bool swap, double shift)
{
    TopoDS_Face copy = TopoDS::Face(BRepBuilderAPI_Copy(face).Shape());
    for (TopExp_Explorer e(copy, TopAbs_EDGE); e.More(); e.Next())
    {
        const TopoDS_Edge seam = TopoDS::Edge(e.Current());
        if (!BRep_Tool::IsClosed(seam, copy))
            continue;
        double first = 0, last = 0;
        const TopoDS_Edge forward = TopoDS::Edge(seam.Oriented(TopAbs_FORWARD));
        Handle(Geom2d_Curve) one = BRep_Tool::CurveOnSurface(forward, copy, first, last);
        Handle(Geom2d_Curve) other =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(seam.Oriented(TopAbs_REVERSED)), copy, first, last);
        if (swap)
            std::swap(one, other);
        one = Handle(Geom2d_Curve)::DownCast(one->Translated(gp_Vec2d(shift, 0)));
        other = Handle(Geom2d_Curve)::DownCast(other->Translated(gp_Vec2d(shift, 0)));
        BRep_Builder().UpdateEdge(forward, one, other, copy, BRep_Tool::Tolerance(seam));
        break;
    }
    return copy;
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
    // A sphere's face: its seam's wire with an edge degenerated at each pole, started at each of its edges; at
    // a pole the walk arriving along the seam goes on along the pole's edge, starting where the seam ends.
    TopExp_Explorer ball(BRepPrimAPI_MakeSphere(1).Shape(), TopAbs_FACE);
    const TopoDS_Face sphere = TopoDS::Face(ball.Current());
    const TopoDS_Wire poleWire = BRepTools::OuterWire(sphere);
    ASSERT_EQ(poleWire.NbChildren(), 4);
    for (const std::vector<int>& order : {std::vector{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}})
        ExpectWalkOrNothing(Rebuilt(poleWire, order), sphere, true);
    // Its seam's two trims swapped: where the walk arrives at the seam, the way on starts a whole turn away.
    const TopoDS_Face swapped = WithSeamTrims(side, true, 0.0);
    ExpectWalkOrNothing(BRepTools::OuterWire(swapped), swapped, false);
    // Its seam's trims moved along u: surely inside the explorer's box (a quarter of twice the resolution of
    // the vertices' 1e-7) the walk is still told; between the box's margins it is the explorer's.
    for (const auto& [shift, told] : {std::pair{1e-9, true}, {-4e-8, true}, {2e-7, false}, {-1e-7, false}})
    {
        const TopoDS_Face moved = WithSeamTrims(side, false, shift);
        ExpectWalkOrNothing(BRepTools::OuterWire(moved), moved, told);
    }
}
