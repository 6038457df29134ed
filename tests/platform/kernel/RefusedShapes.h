#pragma once

// Shapes OCCT's checker refuses, for the tests of the checks that stand for it.

#include <BRep_Builder.hxx>
#include <Geom_Line.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

// The face with its wires running the other way round: refused on its own.
inline TopoDS_Shape WiresReversed(const TopoDS_Face& face)
{
    BRep_Builder builder;
    TopoDS_Face turned = TopoDS::Face(face.EmptyCopied());
    for (TopoDS_Iterator wire(face); wire.More(); wire.Next())
        builder.Add(turned, wire.Value().Reversed());
    return turned;
}

// An edge on a line whose end vertex lies 5 off the line's point there.
inline TopoDS_Shape EdgeEndingOffItsCurve()
{
    BRep_Builder builder;
    TopoDS_Edge edge;
    builder.MakeEdge(edge, new Geom_Line(gp_Pnt(50, 0, 0), gp::DX()), 1e-7);
    TopoDS_Vertex start, end;
    builder.MakeVertex(start, gp_Pnt(50, 0, 0), 1e-7);
    builder.MakeVertex(end, gp_Pnt(60, 5, 0), 1e-7);
    builder.Add(edge, start.Oriented(TopAbs_FORWARD));
    builder.Add(edge, end.Oriented(TopAbs_REVERSED));
    builder.Range(edge, 0, 10);
    return edge;
}
