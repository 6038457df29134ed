// A wire's steps in its face are left to an earlier face only where that face holds the same edges, placed and
// turned alike, on the same surface at the same placement, tolerance and orientation, and neither face meets
// an edge twice (an edge met twice is a seam to the closure's check in the face).

#include "platform/kernel/occt/OcctSharedWires.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
TopoDS_Wire Hole(double x, double y)
{
    return TopoDS::Wire(
        BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), 1))).Wire()
            .Reversed());
}

// Another wire over the wire's edges, as each part of a face with many holes has one; `keep` of them.
TopoDS_Wire OverEdges(const TopoDS_Wire& wire, int keep = -1)
{
    TopoDS_Wire copy = TopoDS::Wire(wire.EmptyCopied());
    BRep_Builder builder;
    int added = 0;
    for (TopoDS_Iterator it(wire, Standard_False, Standard_False); it.More() && added != keep; it.Next(), ++added)
        builder.Add(copy, it.Value());
    copy.Closed(wire.Closed());
    return copy;
}

TopoDS_Face PartOf(const TopoDS_Face& face, const std::vector<TopoDS_Wire>& wires)
{
    TopoDS_Face part = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    for (const TopoDS_Wire& wire : wires)
        builder.Add(part, wire);
    return part;
}
} // namespace

TEST(SharedWires, AWireIsLeftToAnEarlierFaceOnlyWhereBothReadItAlike)
{
    const TopoDS_Wire outline = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0),
                                                           gp_Pnt(0, 10, 0), Standard_True)
                                    .Wire();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), outline).Face();
    const TopoDS_Wire first = Hole(3, 3);
    const TopoDS_Wire second = Hole(7, 7);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0, 0, 1));
    struct Case
    {
        std::string name;
        // The later face, given the earlier one.
        std::function<TopoDS_Face(const TopoDS_Face&)> later;
        bool left;
    };
    const std::vector<Case> cases = {
        {"alike", [&](const TopoDS_Face&) { return PartOf(face, {OverEdges(outline), second}); }, true},
        {"the same wire", [&](const TopoDS_Face&) { return PartOf(face, {outline, second}); }, true},
        {"another surface",
         [&](const TopoDS_Face&) {
             TopoDS_Face other = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY())).Face();
             return PartOf(TopoDS::Face(other.EmptyCopied()), {OverEdges(outline), second});
         },
         false},
        {"the face moved",
         [&](const TopoDS_Face&) {
             return TopoDS::Face(PartOf(face, {OverEdges(outline), second}).Moved(TopLoc_Location(shift)));
         },
         false},
        {"a wider tolerance",
         [&](const TopoDS_Face&) {
             const TopoDS_Face part = PartOf(face, {OverEdges(outline), second});
             BRep_Builder().UpdateFace(part, 1e-3);
             return part;
         },
         false},
        {"the face reversed",
         [&](const TopoDS_Face&) { return TopoDS::Face(PartOf(face, {OverEdges(outline), second}).Reversed()); },
         false},
        {"the wire reversed",
         [&](const TopoDS_Face&) {
             return PartOf(face, {TopoDS::Wire(OverEdges(outline).Reversed()), second});
         },
         false},
        {"an edge fewer", [&](const TopoDS_Face&) { return PartOf(face, {OverEdges(outline, 3), second}); },
         false},
        {"an edge met twice in the later face",
         [&](const TopoDS_Face&) { return PartOf(face, {OverEdges(outline), second, OverEdges(second)}); }, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        const TopoDS_Face earlier = PartOf(face, {outline, first});
        const TopoDS_Face later = each.later(earlier);
        const std::vector<std::vector<TopoDS_Shape>> left = WiresOfEarlierFaces({earlier, later});
        ASSERT_EQ(left.size(), 2u);
        EXPECT_TRUE(left[0].empty());
        ASSERT_EQ(left[1].size(), each.left ? 1u : 0u);
        if (each.left)
        {
            EXPECT_TRUE(left[1][0].IsEqual(TopoDS_Iterator(later).Value()));
        }
    }
    // Neither is left where the earlier face meets an edge twice.
    const TopoDS_Face seamed = PartOf(face, {outline, first, OverEdges(first)});
    EXPECT_TRUE(WiresOfEarlierFaces({seamed, PartOf(face, {OverEdges(outline), second})})[1].empty());
}
