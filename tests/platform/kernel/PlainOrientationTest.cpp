// A wire's edges are told closed and oriented in their face without the checker only where the checker's own
// steps (BRepCheck_Wire::Closed and Orientation) pass them: never where a trim's ends stand off its
// neighbours' in the plane past the step's bound, where two edges leave one vertex, nor where the edges make
// two loops.

#include "platform/kernel/occt/OcctPlainOrientation.h"

#include "WireTrimFaces.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A face of the plane bounded by a segment and an arc that both run from one vertex to the other: every
// vertex is met twice, so the checker finds the edges closed, but the walk finds no edge leaving the
// segment's end.
TopoDS_Face TwoEdgesTheSameWay()
{
    BRep_Builder builder;
    const TopoDS_Vertex a = BRepBuilderAPI_MakeVertex(gp_Pnt(-2, 0, 0)).Vertex();
    const TopoDS_Vertex b = BRepBuilderAPI_MakeVertex(gp_Pnt(2, 0, 0)).Vertex();
    const TopoDS_Edge segment = BRepBuilderAPI_MakeEdge(a, b).Edge();
    const TopoDS_Edge arc =
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), gp::DZ(), gp::DX().Reversed()), 2.0), a, b)
            .Edge();
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    builder.Add(wire, segment);
    builder.Add(wire, arc);
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp::XOY()), 1e-7);
    builder.Add(face, wire);
    return face;
}

// One wire of two squares apart on a plane: each vertex starts one edge and ends one, but the wire is not
// connected.
TopoDS_Face TwoLoops()
{
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    for (const double x : {0.0, 3.0})
        for (TopExp_Explorer e(BRepBuilderAPI_MakePolygon(gp_Pnt(x, 0, 0), gp_Pnt(x + 1, 0, 0),
                                                          gp_Pnt(x + 1, 1, 0), gp_Pnt(x, 1, 0), true)
                                   .Wire(),
                               TopAbs_EDGE);
             e.More(); e.Next())
            builder.Add(wire, e.Current());
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp::XOY()), 1e-7);
    builder.Add(face, wire);
    return face;
}

// The checker's verdict on the face's first wire: its edges closed, then oriented in the face.
bool CheckerPasses(const TopoDS_Face& face)
{
    const TopoDS_Wire wire = TopoDS::Wire(TopExp_Explorer(face, TopAbs_WIRE).Current());
    const Handle(BRepCheck_Wire) record = new BRepCheck_Wire(wire);
    return record->Closed() == BRepCheck_NoError && record->Orientation(face) == BRepCheck_NoError;
}
} // namespace

TEST(PlainOrientation, IsToldOnlyWhereTheCheckersStepPasses)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    std::vector<ToldFaceCase> cases;
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
        cases.push_back({"a box's face", TopoDS::Face(f.Current()), true, true});
    cases.push_back({"a box's face turned", TopoDS::Face(cases.front().face.Reversed()), true, true});
    cases.push_back({"a disc bounded by one closed edge", Disc(), true, true});
    cases.push_back(
        {"a trim off its neighbours within half the bound", SquareWithLiftedTrim(0.03), true, true});
    cases.push_back({"a trim off its neighbours within the bound, past its half", SquareWithLiftedTrim(0.07),
                     false, true});
    cases.push_back({"a trim off its neighbours past the bound", SquareWithLiftedTrim(0.2), false, false});
    cases.push_back({"two edges leaving one vertex", TwoEdgesTheSameWay(), false, false});
    cases.push_back({"two loops in one wire", TwoLoops(), false, false});
    for (const ToldFaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Wire wire = TopoDS::Wire(TopExp_Explorer(c.face, TopAbs_WIRE).Current());
        EXPECT_EQ(IsPlainlyClosedAndOrientedInFace(wire, c.face), c.told);
        EXPECT_EQ(CheckerPasses(c.face), c.checkerPasses);
    }
}
