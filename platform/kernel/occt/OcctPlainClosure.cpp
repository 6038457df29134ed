#include "platform/kernel/occt/OcctPlainClosure.h"

#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt2d.hxx>

#include <cmath>
#include <utility>
#include <vector>

bool HasNoEdgeMetTwice(const TopoDS_Face& face)
{
    TopTools_MapOfShape seen;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        if (!seen.Add(e.Current()))
            return false;
    return true;
}

bool IsPlainlyClosedInFace(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    // Each vertex's trims: the ends in the plane of the edge starting there and of the edge ending there.
    struct Meeting
    {
        int starts = 0;
        int ends = 0;
        gp_Pnt2d start;
        gp_Pnt2d end;
    };
    struct Run
    {
        TopoDS_Edge edge;
        int from = 0;
        int to = 0;
    };
    // The wire's shape first, as it refuses most wires it refuses (a seam's trims, a degenerated edge)
    // without reading any trim.
    TopTools_IndexedMapOfShape vertices;
    std::vector<Meeting> meetings;
    std::vector<Run> runs;
    TopTools_MapOfShape edges;
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
    {
        if (it.Value().ShapeType() != TopAbs_EDGE)
            return false;
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        const TopAbs_Orientation orientation = edge.Orientation();
        if ((orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED) || !edges.Add(edge) ||
            BRep_Tool::Degenerated(edge))
            return false;
        TopoDS_Vertex from;
        TopoDS_Vertex to;
        TopExp::Vertices(edge, from, to, Standard_True);
        if (from.IsNull() || to.IsNull())
            return false;
        runs.push_back({edge, vertices.Add(from), vertices.Add(to)});
        meetings.resize(static_cast<std::size_t>(vertices.Extent()));
        if (++meetings[static_cast<std::size_t>(runs.back().from - 1)].starts > 1 ||
            ++meetings[static_cast<std::size_t>(runs.back().to - 1)].ends > 1)
            return false;
    }
    for (const Run& run : runs)
    {
        double first = 0.0;
        double last = 0.0;
        BRep_Tool::Range(run.edge, first, last);
        if (Precision::IsInfinite(first) || Precision::IsInfinite(last) ||
            !(BRep_Tool::Tolerance(TopoDS::Vertex(vertices(run.from))) > 0.0))
            return false;
        // The check's own reading of a trim's ends, as the edge runs in the wire.
        gp_Pnt2d p0;
        gp_Pnt2d p1;
        BRep_Tool::UVPoints(run.edge, face, p0, p1);
        if (run.edge.Orientation() == TopAbs_REVERSED)
            std::swap(p0, p1);
        meetings[static_cast<std::size_t>(run.from - 1)].start = p0;
        meetings[static_cast<std::size_t>(run.to - 1)].end = p1;
    }
    if (edges.IsEmpty())
        return false;
    // The check's first bound: a hundredth of the surface's range, its bounds untrimmed and unplaced, as the
    // check's adaptor of the face without restriction reads them.
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
    if (surface.IsNull())
        return false;
    double u1 = 0.0;
    double u2 = 0.0;
    double v1 = 0.0;
    double v2 = 0.0;
    surface->Bounds(u1, u2, v1, v2);
    const double uReach = 0.5 * 0.01 * (u2 - u1);
    const double vReach = 0.5 * 0.01 * (v2 - v1);
    for (const Meeting& meeting : meetings)
        if (meeting.starts != 1 || meeting.ends != 1 ||
            !(std::abs(meeting.start.X() - meeting.end.X()) < uReach) ||
            !(std::abs(meeting.start.Y() - meeting.end.Y()) < vReach))
            return false;
    return true;
}
