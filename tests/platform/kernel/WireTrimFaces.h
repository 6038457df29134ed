#pragma once

// Small faces whose wires the checker's steps in a face judge by their trims in the face's plane.

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <string>

// A square on a plane bounded to [0, 10] in both directions, its first side's trim lifted by `lift` in the
// plane off its neighbours' ends: the checker's first bound there is a tenth.
inline TopoDS_Face SquareWithLiftedTrim(double lift)
{
    const Handle(Geom_Surface) surface =
        new Geom_RectangularTrimmedSurface(new Geom_Plane(gp::XOY()), 0.0, 10.0, 0.0, 10.0);
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(1, 1, 0), gp_Pnt(5, 1, 0), gp_Pnt(5, 5, 0), gp_Pnt(1, 5, 0),
                                       true);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, polygon.Wire(), true).Face();
    const TopoDS_Edge side = TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current());
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(BRep_Tool::Curve(side, first, last));
    const gp_Ax1 axis = line->Position();
    const Handle(Geom2d_Line) trim =
        new Geom2d_Line(gp_Pnt2d(axis.Location().X(), axis.Location().Y() + lift),
                        gp_Dir2d(axis.Direction().X(), axis.Direction().Y()));
    BRep_Builder().UpdateEdge(side, trim, face, BRep_Tool::Tolerance(side));
    return face;
}

inline TopoDS_Face Disc()
{
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp::XOY(), 2.0)).Edge();
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), BRepBuilderAPI_MakeWire(circle).Wire()).Face();
}

// One wire of two squares apart on a plane: each vertex starts one edge and ends one, but the wire is not
// connected.
inline TopoDS_Face TwoLoops()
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

// A row of a table setting a shortcut's word on a face's first wire beside the checker's own step there.
struct ToldFaceCase
{
    std::string name;
    TopoDS_Face face;
    bool told;
    bool checkerPasses;
};
