#include "platform/kernel/occt/OcctPlainClosure.h"

#include "platform/kernel/occt/OcctExplorerBox.h"

#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// One edge as the wire runs it: its vertices by index, and the ends of its trim in the plane as the check
// reads them (BRep_Tool::UVPoints), in the wire's direction.
struct Run
{
    TopoDS_Edge edge;
    int from = 0;
    int to = 0;
    gp_Pnt2d start;
    gp_Pnt2d end;
};

// The wire's runs and vertices, each vertex once (the same shape). Wires are small and run in order, so each
// vertex is sought from the latest back: a plain list costs far less than a map made for each wire.
struct WireRuns
{
    std::vector<TopoDS_Vertex> vertices;
    std::vector<Run> runs;

    int IndexOf(const TopoDS_Vertex& vertex)
    {
        for (std::size_t i = vertices.size(); i-- > 0;)
            if (vertices[i].IsSame(vertex))
                return static_cast<int>(i);
        vertices.push_back(vertex);
        return static_cast<int>(vertices.size()) - 1;
    }
};

// The runs of a wire of edges each forward or reversed, not degenerated, bounded and with both vertices, the
// first vertex with a tolerance (the closing distance in space is measured against it); false otherwise.
bool ReadRuns(const TopoDS_Wire& wire, const TopoDS_Face& face, WireRuns& read)
{
    read.runs.reserve(static_cast<std::size_t>(wire.NbChildren()));
    read.vertices.reserve(static_cast<std::size_t>(wire.NbChildren()) + 1);
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
    {
        if (it.Value().ShapeType() != TopAbs_EDGE)
            return false;
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        const TopAbs_Orientation orientation = edge.Orientation();
        if ((orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED) || BRep_Tool::Degenerated(edge))
            return false;
        TopoDS_Vertex from;
        TopoDS_Vertex to;
        TopExp::Vertices(edge, from, to, Standard_True);
        if (from.IsNull() || to.IsNull())
            return false;
        read.runs.push_back({edge, read.IndexOf(from), read.IndexOf(to), {}, {}});
    }
    if (read.runs.empty() || !(BRep_Tool::Tolerance(read.vertices.front()) > 0.0))
        return false;
    for (Run& run : read.runs)
    {
        double first = 0.0;
        double last = 0.0;
        BRep_Tool::Range(run.edge, first, last);
        if (Precision::IsInfinite(first) || Precision::IsInfinite(last))
            return false;
        BRep_Tool::UVPoints(run.edge, face, run.start, run.end);
        if (run.edge.Orientation() == TopAbs_REVERSED)
            std::swap(run.start, run.end);
    }
    return true;
}

// The check's first bound on the closing gap, halved: a hundredth of the surface's range in each direction,
// its bounds untrimmed and unplaced, as the check's adaptor of the face without restriction reads them.
bool WithinHalfTheFirstBound(const Geom_Surface& surface, const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    double u1 = 0.0;
    double u2 = 0.0;
    double v1 = 0.0;
    double v2 = 0.0;
    surface.Bounds(u1, u2, v1, v2);
    return std::abs(a.X() - b.X()) < 0.5 * 0.01 * (u2 - u1) &&
           std::abs(a.Y() - b.Y()) < 0.5 * 0.01 * (v2 - v1);
}

// Each vertex starts exactly one run and ends exactly one, no edge is met twice, and at every vertex the
// trims' ends lie within half the first bound. The check's explorer then has one way on from each vertex,
// runs the whole wire as one cycle from its first edge and closes it at that edge's first vertex, 3D distance
// nought, the gap in the plane within the bound whichever vertex it starts at.
bool ClosesWithOneWayOnAtEachVertex(const WireRuns& wire, const Geom_Surface& surface)
{
    std::vector<int> starting(wire.vertices.size(), -1);
    std::vector<int> ending(wire.vertices.size(), -1);
    for (std::size_t i = 0; i < wire.runs.size(); ++i)
    {
        const Run& run = wire.runs[i];
        int& starts = starting[static_cast<std::size_t>(run.from)];
        int& ends = ending[static_cast<std::size_t>(run.to)];
        if (starts >= 0 || ends >= 0)
            return false;
        starts = static_cast<int>(i);
        ends = static_cast<int>(i);
    }
    for (std::size_t v = 0; v < wire.vertices.size(); ++v)
    {
        if (starting[v] < 0 || ending[v] < 0)
            return false;
        const Run& out = wire.runs[static_cast<std::size_t>(starting[v])];
        const Run& in = wire.runs[static_cast<std::size_t>(ending[v])];
        // An edge met twice runs there and back between two vertices, so it also ends where it starts.
        if ((wire.runs.size() > 1 && out.edge.IsSame(in.edge)) ||
            !WithinHalfTheFirstBound(surface, out.start, in.end))
            return false;
    }
    return true;
}

// The trim's point at the vertex on an edge's trim of the given orientation, as the check reads a seam there:
// at the vertex's parameter on the edge. OCCT's exceptions pass to the caller.
gp_Pnt2d SeamPointAt(const TopoDS_Vertex& vertex, const TopoDS_Edge& seam, const TopoDS_Face& face)
{
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(seam, face, first, last);
    if (trim.IsNull())
        throw Standard_Failure("a seam without its trim");
    return trim->Value(BRep_Tool::Parameter(vertex, seam));
}

// A wire that is its face's only wire and meets an edge twice, once the checker found it closed: the explorer
// meets several ways on at a vertex and chooses in the plane. True only where every choice is plain: at a
// vertex with one way on, a closed edge starts far nearer the end it comes from than it ends; with more,
// exactly one trim other than the edge's own starts surely within the box about that end and the others
// surely outside it. Every trim's ends lie surely apart, so that the explorer's directions from them never
// vanish. The walk then runs the whole wire and closes at the first edge's first vertex (3D distance nought);
// the gap in the plane there lies within half the first bound and within half of every seam's own bound at
// that vertex (a hundredth of the distance between the seam's two trims there).
bool ClosesAroundItsSeams(const TopoDS_Wire& shape, const WireRuns& wire, const TopoDS_Face& face,
                          const Handle(Geom_Surface) & surface)
{
    OcctExplorerBox box;
    if (!box.Read(shape, surface))
        return false;
    const std::size_t count = wire.runs.size();
    // How many more runs start at each vertex than end there.
    std::vector<int> balance(wire.vertices.size(), 0);
    for (const Run& run : wire.runs)
    {
        if (!box.SurelyOut(run.start, run.end))
            return false;
        double first = 0.0;
        double last = 0.0;
        if (BRep_Tool::CurveOnSurface(run.edge, face, first, last).IsNull())
            return false;
        ++balance[static_cast<std::size_t>(run.from)];
        --balance[static_cast<std::size_t>(run.to)];
    }
    // A vertex started as often as ended leaves the explorer no open end to begin at: it begins at the first
    // run.
    if (std::any_of(balance.begin(), balance.end(), [](int b) { return b != 0; }))
        return false;
    std::vector<bool> taken(count, false);
    taken[0] = true;
    std::size_t current = 0;
    std::size_t walked = 1;
    // The explorer's list at a vertex: the runs starting there not taken yet, in the wire's order.
    std::vector<int> ways;
    ways.reserve(count);
    for (;;)
    {
        const Run& at = wire.runs[current];
        ways.clear();
        for (std::size_t i = 0; i < count; ++i)
            if (!taken[i] && wire.runs[i].from == at.to)
                ways.push_back(static_cast<int>(i));
        if (ways.empty())
            break;
        int next = -1;
        if (ways.size() == 1)
        {
            next = ways.front();
            const Run& only = wire.runs[static_cast<std::size_t>(next)];
            if (only.from == only.to &&
                !(4.0 * at.end.SquareDistance(only.start) < at.end.SquareDistance(only.end)))
                return false;
        }
        else
        {
            for (const int i : ways)
            {
                const Run& way = wire.runs[static_cast<std::size_t>(i)];
                if (way.edge.IsSame(at.edge))
                    continue;
                if (box.SurelyIn(at.end, way.start))
                {
                    if (next >= 0)
                        return false;
                    next = i;
                }
                else if (!box.SurelyOut(at.end, way.start))
                    return false;
            }
            if (next < 0)
                return false;
        }
        taken[static_cast<std::size_t>(next)] = true;
        current = static_cast<std::size_t>(next);
        ++walked;
    }
    const Run& firstRun = wire.runs.front();
    const Run& lastRun = wire.runs[current];
    if (walked != count || lastRun.to != firstRun.from ||
        !WithinHalfTheFirstBound(*surface, firstRun.start, lastRun.end))
        return false;
    // The seams at the closing vertex: edges met twice lying on the surface twice (the face's only wire holds
    // all its edges).
    const TopoDS_Vertex& closing = wire.vertices[static_cast<std::size_t>(firstRun.from)];
    const double gap = firstRun.start.Distance(lastRun.end);
    for (std::size_t i = 0; i < count; ++i)
    {
        const Run& run = wire.runs[i];
        if (run.from != firstRun.from && run.to != firstRun.from)
            continue;
        bool metTwice = false;
        for (std::size_t j = i + 1; j < count && !metTwice; ++j)
            metTwice = wire.runs[j].edge.IsSame(run.edge);
        if (!metTwice || !BRep_Tool::IsClosed(run.edge, face))
            continue;
        // A seam ending where it starts would meet the vertex twice, at parameters the check tells apart.
        if (run.from == run.to)
            return false;
        const gp_Pnt2d one = SeamPointAt(closing, run.edge, face);
        const gp_Pnt2d other = SeamPointAt(closing, TopoDS::Edge(run.edge.Reversed()), face);
        if (!(gap <= 0.5 * 0.01 * one.Distance(other)))
            return false;
    }
    return true;
}

// Whether the face holds this wire alone.
bool IsOnlyWire(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    TopoDS_Iterator it(face);
    if (!it.More() || !it.Value().IsSame(wire))
        return false;
    it.Next();
    return !it.More();
}
} // namespace

bool HasNoEdgeMetTwice(const TopoDS_Face& face)
{
    // The edges' own records in order: two uses of one edge (the same shape) sit side by side.
    std::vector<std::pair<const TopoDS_TShape*, TopoDS_Shape>> edges;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        edges.emplace_back(e.Current().TShape().get(), e.Current());
    std::sort(edges.begin(), edges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size() && edges[j].first == edges[i].first; ++j)
            if (edges[j].second.IsSame(edges[i].second))
                return false;
    return true;
}

bool IsPlainlyClosedInFace(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    WireRuns runs;
    if (!ReadRuns(wire, face, runs))
        return false;
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
    if (surface.IsNull())
        return false;
    if (ClosesWithOneWayOnAtEachVertex(runs, *surface))
        return true;
    return IsOnlyWire(wire, face) && ClosesAroundItsSeams(wire, runs, face, surface);
}
