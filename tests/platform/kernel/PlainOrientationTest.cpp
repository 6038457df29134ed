// A wire's edges are told closed and oriented in their face without the checker only where the checker's own
// steps (BRepCheck_Wire::Closed and Orientation) pass them: never where a trim's ends stand off its
// neighbours' in the plane past the step's bound, where two edges leave one vertex, where the edges make
// two loops, nor where a seam's trims stand a turn apart; round seams as round other edges.

#include "platform/kernel/occt/OcctPlainOrientation.h"

#include "WireTrimFaces.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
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

// The face of the shape that closes on itself round u: a cylinder's side, a sphere, a torus.
TopoDS_Face RoundFace(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        if (BRep_Tool::Surface(TopoDS::Face(f.Current()))->IsUClosed())
            return TopoDS::Face(f.Current());
    return {};
}

// A cylinder's side whose seam has its two trims swapped, each use's trim on the other side of the parameter
// plane: the walk arrives at the seam a whole turn away from where it leaves.
TopoDS_Face SeamTrimsSwapped()
{
    const TopoDS_Face face = RoundFace(BRepPrimAPI_MakeCylinder(5, 10).Shape());
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
    {
        const TopoDS_Edge seam = TopoDS::Edge(e.Current());
        if (!BRep_Tool::IsClosed(seam, face))
            continue;
        double first = 0.0;
        double last = 0.0;
        const TopoDS_Edge forward = TopoDS::Edge(seam.Oriented(TopAbs_FORWARD));
        const Handle(Geom2d_Curve) one = BRep_Tool::CurveOnSurface(forward, face, first, last);
        const Handle(Geom2d_Curve) other =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(seam.Oriented(TopAbs_REVERSED)), face, first, last);
        BRep_Builder().UpdateEdge(forward, other, one, face, BRep_Tool::Tolerance(seam));
        break;
    }
    return face;
}

// A cylinder's side whose wire starts on its seam: where the seam ends, the walk meets its other way starting
// there beside the edge on, and drops it as the edge it comes from.
TopoDS_Face StartingOnTheSeam()
{
    const TopoDS_Face face = RoundFace(BRepPrimAPI_MakeCylinder(5, 10).Shape());
    const TopoDS_Wire wire = TopoDS::Wire(TopExp_Explorer(face, TopAbs_WIRE).Current());
    std::vector<TopoDS_Shape> edges;
    for (TopoDS_Iterator e(wire); e.More(); e.Next())
        edges.push_back(e.Value());
    std::size_t first = 0;
    while (!BRep_Tool::IsClosed(TopoDS::Edge(edges[first]), face))
        ++first;
    BRep_Builder builder;
    TopoDS_Wire turned;
    builder.MakeWire(turned);
    for (std::size_t i = 0; i < edges.size(); ++i)
        builder.Add(turned, edges[(first + i) % edges.size()]);
    TopoDS_Face started = TopoDS::Face(face.EmptyCopied());
    builder.Add(started, turned);
    return started;
}

// The square of SquareWithLiftedTrim whose first side's trim is a cubic B-spline along the side, clamped at both
// ends and lifted by `lift`, its poles evenly spread or, `stalling`, its second pole on its first, so that it
// leaves its start with no speed.
TopoDS_Face SquareWithBSplineTrim(double lift, bool stalling)
{
    const TopoDS_Face face = SquareWithLiftedTrim(0.0);
    const TopoDS_Edge side = TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current());
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom2d_Curve) line = BRep_Tool::CurveOnSurface(side, face, first, last);
    const gp_Vec2d up(0.0, lift);
    const gp_Pnt2d start = line->Value(first).Translated(up), end = line->Value(last).Translated(up);
    TColgp_Array1OfPnt2d poles(1, 4);
    for (int i = 0; i < 4; ++i)
        poles.SetValue(i + 1, gp_Pnt2d(start.XY() + (stalling && i == 1 ? 0.0 : i / 3.0) * (end.XY() - start.XY())));
    TColStd_Array1OfReal knots(1, 2);
    knots.SetValue(1, first);
    knots.SetValue(2, last);
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(4);
    BRep_Builder().UpdateEdge(side, new Geom2d_BSplineCurve(poles, knots, mults, 3), face,
                              BRep_Tool::Tolerance(side));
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
    // A B-spline trim's ends are read from its end poles and their neighbours.
    cases.push_back({"a B-spline trim off its neighbours within half the bound", SquareWithBSplineTrim(0.03, false),
                     true, true});
    cases.push_back({"a B-spline trim off its neighbours past the bound", SquareWithBSplineTrim(0.2, false), false,
                     false});
    cases.push_back({"a B-spline trim leaving its start with no speed", SquareWithBSplineTrim(0.0, true), false,
                     true});
    cases.push_back({"two edges leaving one vertex", TwoEdgesTheSameWay(), false, false});
    cases.push_back({"two loops in one wire", TwoLoops(), false, false});
    // Round a seam, met once each way: at each of its vertices the walk has two candidates, the seam's other
    // way and the edge on, and the choice drops the first as the edge it comes from.
    cases.push_back({"a cylinder's side", RoundFace(BRepPrimAPI_MakeCylinder(5, 10).Shape()), true, true});
    cases.push_back({"a cylinder's side, its wire starting on its seam", StartingOnTheSeam(), true, true});
    cases.push_back(
        {"a sphere, its poles' edges degenerated", RoundFace(BRepPrimAPI_MakeSphere(3).Shape()), true, true});
    cases.push_back(
        {"a torus, its wire at one vertex", RoundFace(BRepPrimAPI_MakeTorus(5, 1).Shape()), true, true});
    cases.push_back({"a cylinder's side, its seam's trims swapped", SeamTrimsSwapped(), false, false});
    for (const ToldFaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Wire wire = TopoDS::Wire(TopExp_Explorer(c.face, TopAbs_WIRE).Current());
        EXPECT_EQ(IsPlainlyClosedAndOrientedInFace(wire, c.face), c.told);
        EXPECT_EQ(CheckerPasses(c.face), c.checkerPasses);
    }
}
