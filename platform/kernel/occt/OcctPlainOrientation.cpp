#include "platform/kernel/occt/OcctPlainOrientation.h"

#include <BRep_CurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
// An edge as the wire runs it: its vertices where it starts and ends in the wire's direction.
struct Run
{
    TopoDS_Edge edge;
    TopoDS_Vertex start;
    TopoDS_Vertex end;
};

// Where a trim leaves or reaches a vertex, with its derivative there as the curve runs.
struct TrimEnd
{
    gp_Pnt2d point;
    gp_Vec2d derivative;
};

// The edge's two vertices as the wire runs it, false unless it has exactly those two children, one forward
// and one reversed: another vertex would add to the walk's vertices and to the candidates at a vertex.
bool RunOf(const TopoDS_Edge& edge, Run& run)
{
    int children = 0;
    for (TopoDS_Iterator v(edge); v.More(); v.Next(), ++children)
    {
        if (v.Value().ShapeType() != TopAbs_VERTEX)
            return false;
        if (v.Value().Orientation() == TopAbs_FORWARD && run.start.IsNull())
            run.start = TopoDS::Vertex(v.Value());
        else if (v.Value().Orientation() == TopAbs_REVERSED && run.end.IsNull())
            run.end = TopoDS::Vertex(v.Value());
        else
            return false;
    }
    run.edge = edge;
    return children == 2;
}

const void* Key(const TopoDS_Shape& shape)
{
    return shape.TShape().get();
}

// The choice finds its candidate and keeps it where the derivative it turns from is neither nought nor so
// large that the product of two such overflows; the choice's adaptor evaluates the same curve at the same
// parameter, and its rounding stays far below this margin.
bool ClearDerivative(const TrimEnd& end)
{
    const double size = 1.0 + std::max(std::abs(end.point.X()), std::abs(end.point.Y()));
    const double magnitude = end.derivative.Magnitude();
    return std::isfinite(magnitude) && magnitude > 1e-9 * size && magnitude < 1e100;
}

// Whether the edge keeps a trim of its own on the surface, as the checker's reading of trims looks for one.
bool HasStoredTrim(const TopoDS_Edge& edge, const Handle(Geom_Surface) & surface,
                   const TopLoc_Location& location)
{
    const TopLoc_Location local = location.Predivided(edge.Location());
    for (const Handle(BRep_CurveRepresentation) & representation :
         static_cast<const BRep_TEdge*>(edge.TShape().get())->Curves())
        if (representation->IsCurveOnSurface(surface, local))
            return true;
    return false;
}

// The plane a face lies on, where its surface is one, trimmed or not.
Handle(Geom_Plane) PlaneOf(const Handle(Geom_Surface) & surface)
{
    if (const Handle(Geom_RectangularTrimmedSurface) trimmed =
            Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        return Handle(Geom_Plane)::DownCast(trimmed->BasisSurface());
    return Handle(Geom_Plane)::DownCast(surface);
}

// The ends of the edge's trim on the face as the wire runs it. An edge without a trim of its own on a plane
// has the checker project its curve in space onto the plane each time it reads the trim; the projection keeps
// the curve's parameters, so its points and derivatives are those of the curve in space in the plane's axes,
// read here without it. A placement that scales, which changes parameters, is left to the check.
bool ReadTrimEnds(const TopoDS_Edge& edge, const TopoDS_Face& face, const Handle(Geom_Surface) & surface,
                  const TopLoc_Location& location, TrimEnd& start, TrimEnd& arrival)
{
    const bool forward = edge.Orientation() == TopAbs_FORWARD;
    double first = 0.0;
    double last = 0.0;
    if (HasStoredTrim(edge, surface, location))
    {
        const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last);
        if (trim.IsNull())
            return false;
        trim->D1(forward ? first : last, start.point, start.derivative);
        trim->D1(forward ? last : first, arrival.point, arrival.derivative);
        return true;
    }
    const Handle(Geom_Plane) plane = PlaneOf(surface);
    TopLoc_Location curveLocation;
    const Handle(Geom_Curve) curve =
        plane.IsNull() ? nullptr : BRep_Tool::Curve(edge, curveLocation, first, last);
    if (curve.IsNull())
        return false;
    curveLocation = curveLocation.Predivided(location);
    const gp_Trsf& placement = curveLocation.Transformation();
    if (!curveLocation.IsIdentity() && placement.ScaleFactor() != 1.0)
        return false;
    const gp_Ax3& axes = plane->Position();
    const auto inPlane = [&](double parameter, TrimEnd& end)
    {
        gp_Pnt point;
        gp_Vec derivative;
        curve->D1(parameter, point, derivative);
        if (!curveLocation.IsIdentity())
        {
            point.Transform(placement);
            derivative.Transform(placement);
        }
        const gp_Vec offset(axes.Location(), point);
        end.point.SetCoord(offset.Dot(axes.XDirection()), offset.Dot(axes.YDirection()));
        end.derivative.SetCoord(derivative.Dot(axes.XDirection()), derivative.Dot(axes.YDirection()));
    };
    inPlane(forward ? first : last, start);
    inPlane(forward ? last : first, arrival);
    return true;
}

bool Told(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    std::vector<Run> runs;
    for (TopoDS_Iterator it(wire); it.More(); it.Next())
    {
        const TopAbs_Orientation orientation = it.Value().Orientation();
        if (it.Value().ShapeType() != TopAbs_EDGE ||
            (orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED))
            return false;
        runs.emplace_back();
        if (!RunOf(TopoDS::Edge(it.Value()), runs.back()))
            return false;
    }
    if (runs.empty())
        return false;
    const std::size_t n = runs.size();
    // Edges met once, and vertices each starting one edge and ending one: an end is matched to the start of
    // the same vertex. Two edges, or two starts or two ends, on one shape even under other placements are
    // left to the check.
    std::vector<const void*> edges(n);
    std::vector<std::size_t> byStart(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        edges[i] = Key(runs[i].edge);
        byStart[i] = i;
    }
    std::sort(edges.begin(), edges.end());
    if (std::adjacent_find(edges.begin(), edges.end()) != edges.end())
        return false;
    const auto startKeyLess = [&runs](std::size_t a, std::size_t b)
    { return Key(runs[a].start) < Key(runs[b].start); };
    std::sort(byStart.begin(), byStart.end(), startKeyLess);
    for (std::size_t i = 1; i < n; ++i)
        if (Key(runs[byStart[i - 1]].start) == Key(runs[byStart[i]].start))
            return false;
    std::vector<std::size_t> next(n);
    std::vector<const void*> ends(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const void* key = Key(runs[i].end);
        ends[i] = key;
        const auto found =
            std::lower_bound(byStart.begin(), byStart.end(), key,
                             [&runs](std::size_t a, const void* k) { return Key(runs[a].start) < k; });
        if (found == byStart.end() || !runs[*found].start.IsSame(runs[i].end))
            return false;
        next[i] = *found;
    }
    std::sort(ends.begin(), ends.end());
    if (std::adjacent_find(ends.begin(), ends.end()) != ends.end())
        return false;
    // The edges one cycle, so that the wire is connected: with every vertex met twice, once at an end and
    // once at a start, the checker's closure of the edges finds nothing then.
    std::size_t steps = 1;
    for (std::size_t at = next[0]; at != 0; at = next[at])
        ++steps;
    if (steps != n)
        return false;
    // One edge closing on itself: the walk has no vertex to step to.
    if (n == 1)
        return true;
    // The choice's bound: a hundredth of the surface's range, its bounds untrimmed and unplaced, as its
    // adaptor of the face without restriction reads them; half of it kept.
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
    // Each trim where it leaves its start and reaches its end, read as the choice reads it: the trim of the
    // edge as the wire runs it, at the end of its range the wire's direction gives.
    std::vector<TrimEnd> starts(n);
    std::vector<TrimEnd> arrivals(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!ReadTrimEnds(runs[i].edge, face, surface, location, starts[i], arrivals[i]))
            return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        const TrimEnd& in = arrivals[i];
        const TrimEnd& out = starts[next[i]];
        if (!(std::abs(in.point.X() - out.point.X()) < uReach) ||
            !(std::abs(in.point.Y() - out.point.Y()) < vReach) || !ClearDerivative(in) ||
            !ClearDerivative(out))
            return false;
    }
    return true;
}
} // namespace

bool IsPlainlyClosedAndOrientedInFace(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    try
    {
        return Told(wire, face);
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}
