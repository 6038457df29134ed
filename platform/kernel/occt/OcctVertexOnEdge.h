#pragma once

// A vertex checked on an edge as OCCT's check of vertices (BRepCheck_Vertex) checks it, without the check's
// record: for a vertex with no points given on curves or surfaces the check compares only the edge's curves
// in space at their ends with the vertex, and the record it needs, a status list, a map and an explorer
// searching the edge for the vertex, costs more than those comparisons. Only kernel sources include this.

#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

// Whether the vertex carries no points on curves or surfaces, so that its checks need no record of it.
bool HasNoPointsGiven(const TopoDS_Vertex& vertex);

// For a vertex of the edge (one of its children, placed as met there) that carries no points given: whether
// the check of the vertex on the edge finds nothing, in the check's own arithmetic, so with its own answer.
bool VertexLiesOnEdgeEnds(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge);
