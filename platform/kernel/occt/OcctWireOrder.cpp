#include "platform/kernel/occt/OcctWireOrder.h"

#include "platform/kernel/occt/OcctExplorerBox.h"

#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <optional>
#include <utility>

namespace
{
// One edge as the wire runs it, its vertices by index.
struct Run
{
    TopoDS_Edge edge;
    int from = 0;
    int to = 0;
};

// Where the run starts and ends in the face's plane, in the wire's direction, as the explorer reads it: its
// trim at the first and last parameters; nothing where it has no trim.
std::optional<std::pair<gp_Pnt2d, gp_Pnt2d>> RunEnds(const TopoDS_Edge& edge, const TopoDS_Face& face)
{
    double first = 0, last = 0;
    const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (trim.IsNull())
        return std::nullopt;
    const gp_Pnt2d a = trim->Value(first), b = trim->Value(last);
    return edge.Orientation() == TopAbs_REVERSED ? std::pair{b, a} : std::pair{a, b};
}
} // namespace

std::vector<TopoDS_Edge> OcctWalkWithoutChoice(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    std::vector<Run> runs;
    std::vector<TopoDS_Vertex> vertices;
    // Wires are small: each vertex is sought among those met, from the latest back.
    const auto indexOf = [&vertices](const TopoDS_Vertex& vertex)
    {
        for (std::size_t i = vertices.size(); i-- > 0;)
            if (vertices[i].IsSame(vertex))
                return static_cast<int>(i);
        vertices.push_back(vertex);
        return static_cast<int>(vertices.size()) - 1;
    };
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
    {
        if (it.Value().ShapeType() != TopAbs_EDGE)
            return {};
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        if (edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED)
            return {};
        TopoDS_Vertex from, to;
        TopExp::Vertices(edge, from, to, true);
        if (from.IsNull() || to.IsNull())
            return {};
        const int start = indexOf(from);
        runs.push_back({edge, start, indexOf(to)});
    }
    // The explorer's box about an end is twice the surface's resolutions of the widest vertex tolerance: some
    // box, however small, where that is not nought.
    if (runs.empty() || std::any_of(vertices.begin(), vertices.end(),
                                    [](const TopoDS_Vertex& v) { return !(BRep_Tool::Tolerance(v) > 0); }))
        return {};
    // The explorer's list at each vertex: the runs starting there not walked yet, in the wire's order.
    std::vector<std::vector<int>> starting(vertices.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
        starting[static_cast<std::size_t>(runs[i].from)].push_back(static_cast<int>(i));
    // From the first edge, as the explorer starts where every vertex starts as many edges as end there (which
    // a walk meeting every edge and closing shows).
    std::vector<TopoDS_Edge> walk;
    walk.reserve(runs.size());
    std::size_t at = 0;
    // Read at the first choice that needs it.
    std::optional<OcctExplorerBox> box;
    std::vector<int>& firstWays = starting[static_cast<std::size_t>(runs[0].from)];
    firstWays.erase(firstWays.begin());
    for (;;)
    {
        walk.push_back(runs[at].edge);
        std::vector<int>& ways = starting[static_cast<std::size_t>(runs[at].to)];
        if (ways.empty())
            break;
        int next = -1;
        if (ways.size() == 1)
        {
            next = ways.front();
            const Run& only = runs[static_cast<std::size_t>(next)];
            if (only.from == only.to)
            {
                const auto came = RunEnds(runs[at].edge, face);
                const auto goes = RunEnds(only.edge, face);
                if (!came || !goes ||
                    came->second.SquareDistance(goes->first) > came->second.SquareDistance(goes->second))
                    return {};
            }
        }
        else
        {
            const auto came = RunEnds(runs[at].edge, face);
            if (!came)
                return {};
            // Of the ways other than the edge the walk comes from, exactly one starts in the box and the
            // others surely outside: one starting exactly at the end is in whatever the box's size, others
            // are told by the box's margins where it can be read.
            for (const int i : ways)
            {
                if (runs[static_cast<std::size_t>(i)].edge.IsSame(runs[at].edge))
                    continue;
                const auto goes = RunEnds(runs[static_cast<std::size_t>(i)].edge, face);
                if (!goes)
                    return {};
                const bool exact = came->second.X() == goes->first.X() && came->second.Y() == goes->first.Y();
                if (!exact && !box.has_value())
                {
                    box.emplace();
                    TopLoc_Location location;
                    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
                    if (surface.IsNull() || !box->Read(wire, surface))
                        return {};
                }
                if (exact || box->SurelyIn(came->second, goes->first))
                {
                    if (next >= 0)
                        return {};
                    next = i;
                }
                else if (!box->SurelyOut(came->second, goes->first))
                    return {};
            }
            if (next < 0)
                return {};
        }
        ways.erase(std::find(ways.begin(), ways.end(), next));
        at = static_cast<std::size_t>(next);
    }
    if (walk.size() != runs.size() || runs[at].to != runs[0].from)
        return {};
    return walk;
}
