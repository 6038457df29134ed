// A face's wires are told to bound its material without the checker's sampling only where the checker's
// orientation step finds no fault: never a face whose wire runs the wrong way about it (a square's or a disc's
// wire turned, a hole turned), a hole outside the outer wire or inside another hole; a hollow wire, or holes
// not known apart from the outer wire, are left to the checker. A seam's two trims and a sphere's degenerate
// edges at its poles count as the face's wire runs them, turned or not.

#include "platform/kernel/occt/OcctWireOrientation.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Circle.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
TopoDS_Wire Polygon(const std::vector<gp_Pnt>& corners)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& corner : corners)
        polygon.Add(corner);
    polygon.Close();
    return polygon.Wire();
}

TopoDS_Face PlanarFace(const std::vector<TopoDS_Wire>& wires)
{
    BRepBuilderAPI_MakeFace make(gp_Pln(gp::XOY()), wires.front());
    for (std::size_t i = 1; i < wires.size(); ++i)
        make.Add(wires[i]);
    return make.Face();
}

// The face with its wires turned: the same edges run the other way about the same material.
TopoDS_Face Turned(const TopoDS_Face& face)
{
    TopoDS_Face turned = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    for (TopoDS_Iterator it(face); it.More(); it.Next())
        builder.Add(turned, it.Value().Reversed());
    return turned;
}


// A wire of edges given in the order they join, each turned as the wire needs.
TopoDS_Wire Joined(const std::vector<TopoDS_Edge>& edges)
{
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& edge : edges)
        wire.Add(edge);
    return wire.Wire();
}

// Arcs about (100, 50) far from the origin, from angle -a to a (degrees) at radii r and then s, joined by lines:
// a half disc where s is 0, a crescent otherwise.
TopoDS_Face FarArcs(double a, double r, double s)
{
    const gp_Pnt centre(100, 50, 0);
    const gp_Circ outer(gp_Ax2(centre, gp::DZ()), r);
    const double t = a * M_PI / 180;
    auto at = [&](double radius, double angle) {
        return gp_Pnt(centre.X() + radius * std::cos(angle), centre.Y() + radius * std::sin(angle), 0);
    };
    if (s == 0)
        return PlanarFace({Joined({BRepBuilderAPI_MakeEdge(outer, -t, t).Edge(),
                                   BRepBuilderAPI_MakeEdge(at(r, t), at(r, -t)).Edge()})});
    const gp_Circ inner(gp_Ax2(centre, gp::DZ()), s);
    return PlanarFace({Joined({BRepBuilderAPI_MakeEdge(outer, -t, t).Edge(),
                               BRepBuilderAPI_MakeEdge(at(r, t), at(s, t)).Edge(),
                               BRepBuilderAPI_MakeEdge(inner, -t, t).Edge(),
                               BRepBuilderAPI_MakeEdge(at(s, -t), at(r, -t)).Edge()})});
}

TopoDS_Face CylinderSide()
{
    for (TopExp_Explorer f(BRepPrimAPI_MakeCylinder(2, 3).Shape(), TopAbs_FACE); f.More(); f.Next())
    {
        std::size_t edges = 0;
        for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next())
            ++edges;
        if (edges == 4)
            return TopoDS::Face(f.Current());
    }
    return {};
}

// The hollow U of the test below, its bottom side bowed out below by `depth` along a cubic B-spline of one span
// (a Bezier piece) held over its whole curve, with its trims stored on the plane: the U's area is 2.98 in a box
// of 100, and the bow adds 5.1 `depth` to the area and ten times `depth` to the box of its poles.
TopoDS_Face HollowUBowed(double depth)
{
    TColgp_Array1OfPnt poles(1, 4);
    poles.SetValue(1, gp_Pnt(0, 0, 0));
    poles.SetValue(2, gp_Pnt(3, -depth, 0));
    poles.SetValue(3, gp_Pnt(7, -depth, 0));
    poles.SetValue(4, gp_Pnt(10, 0, 0));
    TColStd_Array1OfReal knots(1, 2);
    knots.SetValue(1, 0);
    knots.SetValue(2, 1);
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(4);
    std::vector<TopoDS_Edge> edges{BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, mults, 3)).Edge()};
    const std::vector<gp_Pnt> corners{{10, 0, 0}, {10, 10, 0}, {9.9, 10, 0}, {9.9, 0.1, 0},
                                      {0.1, 0.1, 0}, {0.1, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        edges.push_back(BRepBuilderAPI_MakeEdge(corners[i], corners[i + 1]).Edge());
    const TopoDS_Face face = PlanarFace({Joined(edges)});
    TopTools_ListOfShape all;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        all.Append(e.Current());
    BRepLib::BuildPCurveForEdgesOnPlane(all, face);
    return face;
}

// A clockwise round hole about (2, 2) of radius 1.5 whose one edge runs over three quarters of its curve's
// period to one and three quarters, a whole turn starting past the first period: on a circle, or on the
// circle made a periodic B-spline.
TopoDS_Wire RoundHolePastItsPeriod(bool spline)
{
    const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(2, 2, 0), gp::DZ()), 1.5);
    Handle(Geom_Curve) curve(circle);
    if (spline)
    {
        const Handle(Geom_BSplineCurve) periodic = GeomConvert::CurveToBSplineCurve(circle);
        periodic->SetPeriodic();
        curve = periodic;
    }
    const double period = curve->Period(), first = curve->FirstParameter() + 0.75 * period;
    const TopoDS_Vertex at = BRepBuilderAPI_MakeVertex(curve->Value(first)).Vertex();
    BRep_Builder builder;
    TopoDS_Edge edge;
    builder.MakeEdge(edge, curve, Precision::Confusion());
    builder.Add(edge, at.Oriented(TopAbs_FORWARD));
    builder.Add(edge, at.Oriented(TopAbs_REVERSED));
    builder.Range(edge, first, first + period);
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    builder.Add(wire, edge.Reversed());
    wire.Closed(true);
    return wire;
}

// The face with the trims of its edges stored on its plane, as the plane's own projection gives them.
TopoDS_Face WithTrimsStored(const TopoDS_Face& face)
{
    TopTools_ListOfShape all;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        all.Append(e.Current());
    BRepLib::BuildPCurveForEdgesOnPlane(all, face);
    return face;
}

BRepCheck_Status CheckersVerdict(const TopoDS_Face& face)
{
    const Handle(BRepCheck_Face) record = new BRepCheck_Face(face);
    return record->OrientationOfWires(Standard_False);
}
} // namespace

TEST(WireOrientation, IsToldWithoutTheCheckerOnlyWhereTheCheckerFindsTheWireAboutItsMaterial)
{
    const TopoDS_Wire square = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    // Clockwise squares: holes in the square, beside the first, in the first and outside the square.
    const TopoDS_Wire hole = Polygon({{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}});
    const TopoDS_Wire beside = Polygon({{3.2, 0.5, 0}, {3.2, 3.5, 0}, {3.8, 3.5, 0}, {3.8, 0.5, 0}});
    const TopoDS_Wire within = Polygon({{1.5, 1.5, 0}, {1.5, 2.5, 0}, {2.5, 2.5, 0}, {2.5, 1.5, 0}});
    const TopoDS_Wire outside = Polygon({{5, 1, 0}, {5, 3, 0}, {7, 3, 0}, {7, 1, 0}});
    const TopoDS_Wire round = RoundHolePastItsPeriod(false), roundSpline = RoundHolePastItsPeriod(true);
    const TopoDS_Wire inRound = Polygon({{1.2, 2.2, 0}, {1.2, 2.6, 0}, {1.6, 2.6, 0}, {1.6, 2.2, 0}});
    // A U whose arms are long and close: its area is far below its box's.
    const TopoDS_Wire hollow =
        Polygon({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {9.9, 10, 0}, {9.9, 0.1, 0}, {0.1, 0.1, 0}, {0.1, 10, 0}, {0, 10, 0}});
    const TopoDS_Face plane = PlanarFace({square});
    const TopoDS_Face disc = PlanarFace({BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp::XOY(), 3)).Edge()).Wire()});
    // A circle made about the plane's normal turned: its trim's frame is the other hand's.
    const TopoDS_Face clockwise = PlanarFace({BRepBuilderAPI_MakeWire(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp::Origin(), -gp::DZ()), 3)).Edge()).Wire()});
    const TopoDS_Face cylinder = CylinderSide();
    const TopoDS_Face sphere = TopoDS::Face(TopExp_Explorer(BRepPrimAPI_MakeSphere(2).Shape(), TopAbs_FACE).Current());
    struct Case
    {
        std::string name;
        TopoDS_Face face;
        bool told;
        bool wiresApart = true;
    };
    const std::vector<Case> cases = {
        {"square", plane, true},
        {"square reversed as a face", TopoDS::Face(plane.Reversed()), true},
        {"square with its wire turned", Turned(plane), false},
        {"square with a hole", PlanarFace({square, hole}), true},
        {"square with a hole not known apart", PlanarFace({square, hole}), false, false},
        {"square with two holes", PlanarFace({square, hole, beside}), true},
        {"square with its hole turned", PlanarFace({square, TopoDS::Wire(hole.Reversed())}), false},
        {"square with a hole in a hole", PlanarFace({square, hole, within}), false},
        // The small hole lies inside the round one, far from the quarter circle the round hole's trim covers in
        // its circle's first period.
        {"square with a hole in a round hole past its period", WithTrimsStored(PlanarFace({square, round, inRound})), false},
        {"square with a round hole past its period", WithTrimsStored(PlanarFace({square, round})), true},
        {"square with a hole in a round spline hole past its period",
         WithTrimsStored(PlanarFace({square, roundSpline, inRound})), false},
        {"square with a hole outside it", PlanarFace({square, outside}), false},
        {"hollow U", PlanarFace({hollow}), false},
        {"disc", disc, true},
        {"disc with its wire turned", Turned(disc), false},
        {"disc of a circle made about the normal turned", clockwise, true},
        // Arcs far from the origin: the area is told from the trims' own terms, the box holds the arcs' extremes
        // (the crescent's ends alone span a box its area is far above).
        {"half disc far away", FarArcs(90, 3, 0), true},
        {"crescent far away", FarArcs(80, 10, 9.9), false},
        {"half disc far away turned", Turned(FarArcs(90, 3, 0)), false},
        {"cylinder side", cylinder, true},
        {"cylinder side turned", Turned(cylinder), true},
        {"sphere", sphere, true},
        {"sphere turned", Turned(sphere), true},
        // The bow's area told from its poles in closed form: by 1 it leaves the area below a tenth of the box, by
        // 3 above; half or twice the bow's area would tell each the other way.
        {"hollow U bowed a little", HollowUBowed(1), false},
        {"hollow U bowed out", HollowUBowed(3), true},
        {"hollow U bowed out turned", Turned(HollowUBowed(3)), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.face.IsNull());
        const bool told = ClearlyBoundsMaterial(c.face, c.wiresApart);
        EXPECT_EQ(told, c.told);
        if (told)
        {
            EXPECT_EQ(CheckersVerdict(c.face), BRepCheck_NoError);
        }
    }
    // The turned and misplaced wires are faults the checker finds, so that telling them would have passed a fault.
    for (const TopoDS_Face& fault : {Turned(plane), Turned(disc), Turned(HollowUBowed(3)),
                                     PlanarFace({square, TopoDS::Wire(hole.Reversed())}),
                                     PlanarFace({square, hole, within}), WithTrimsStored(PlanarFace({square, round, inRound})),
                                     WithTrimsStored(PlanarFace({square, roundSpline, inRound})),
                                     PlanarFace({square, outside})})
        EXPECT_NE(CheckersVerdict(fault), BRepCheck_NoError);
}
