#pragma once

// Shapes OCCT's checker refuses, for the tests of the checks that stand for it.

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Line.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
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

// Sends the first node of the edge's first polygon on a triangulation (its shape meshed) to a node of that
// triangulation away from the polygon's ends: only the edge's own check sees it. False when the edge has
// none.
inline bool SendPolygonOffItsEdge(const TopoDS_Edge& edge)
{
    Handle(Poly_PolygonOnTriangulation) polygon;
    Handle(Poly_Triangulation) triangulation;
    TopLoc_Location place;
    BRep_Tool::PolygonOnTriangulation(edge, polygon, triangulation, place);
    if (polygon.IsNull())
        return false;
    const gp_Pnt first = triangulation->Node(polygon->Node(1)),
                 last = triangulation->Node(polygon->Node(polygon->NbNodes()));
    for (int n = 1; n <= triangulation->NbNodes(); ++n)
        if (triangulation->Node(n).Distance(first) > 1 && triangulation->Node(n).Distance(last) > 1)
        {
            polygon->SetNode(1, n);
            return true;
        }
    return false;
}

// A box meshed, with the polygon of the first edge of its fourth face (an edge an earlier face holds too)
// sent off the edge: refused, where the faces are checked one by one, only by the edge's own check in the
// first face holding it.
inline TopoDS_Shape MeshedBoxWithAPolygonOffItsEdge()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    BRepMesh_IncrementalMesh(box, 1.0);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(box, TopAbs_FACE, faces);
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(faces(4), TopAbs_EDGE, edges);
    SendPolygonOffItsEdge(TopoDS::Edge(edges(1)));
    return box;
}
