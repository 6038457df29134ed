#include "platform/kernel/occt/OcctWireOrder.h"

#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

std::vector<TopoDS_Edge> OcctWalkWithoutChoice(const TopoDS_Wire& wire)
{
    std::vector<TopoDS_Edge> edges;
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
    {
        if (it.Value().ShapeType() != TopAbs_EDGE)
            return {};
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        if ((edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED) ||
            BRep_Tool::Degenerated(edge))
            return {};
        edges.push_back(edge);
    }
    TopTools_DataMapOfShapeInteger starting;
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
        const TopoDS_Vertex start = TopExp::FirstVertex(edges[i], true);
        if (start.IsNull() || !starting.Bind(start, int(i)))
            return {};
    }
    // From the first edge, as the explorer starts: with one edge starting at each vertex, each step has
    // one candidate, and the steps must meet every edge once and come back to the first.
    std::vector<TopoDS_Edge> walk;
    std::vector<bool> met(edges.size(), false);
    for (std::size_t at = 0; !met[at];)
    {
        met[at] = true;
        walk.push_back(edges[at]);
        const TopoDS_Vertex end = TopExp::LastVertex(edges[at], true);
        const int* next = end.IsNull() ? nullptr : starting.Seek(end);
        if (!next)
            return {};
        at = std::size_t(*next);
    }
    if (walk.size() != edges.size() ||
        !TopExp::LastVertex(walk.back(), true).IsSame(TopExp::FirstVertex(edges.front(), true)))
        return {};
    return walk;
}
