#include "platform/kernel/occt/OcctPlainOrientation.h"

#include "platform/kernel/occt/OcctUnionFind.h"

#include <BRep_CurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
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
// Where a trim leaves or reaches a vertex, with its derivative there as the curve runs.
struct TrimEnd
{
    gp_Pnt2d point;
    gp_Vec2d derivative;
};

// An edge as the wire runs it: its vertices where it starts and ends in the wire's direction, the numbers of
// its edge and of those vertices among the wire's (both uses of a seam sharing one), and its trim's ends.
struct Run
{
    TopoDS_Edge edge;
    TopoDS_Vertex start;
    TopoDS_Vertex end;
    std::size_t edgeId = 0;
    std::size_t from = 0;
    std::size_t to = 0;
    TrimEnd leaving;
    TrimEnd arriving;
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

// The trim's point and derivative at the parameter. At an end of a B-spline clamped there they are its
// end pole and the degree times the step to the next pole over the first (or last) span, times the weights'
// ratio: what the evaluation gives but for rounding, far below the margins they are compared with, without
// the evaluation's search of the knots and its triangle of combinations.
void TrimEndAt(const Handle(Geom2d_Curve) & trim, double parameter, TrimEnd& end)
{
    if (trim->DynamicType() == STANDARD_TYPE(Geom2d_BSplineCurve))
    {
        const auto& spline = static_cast<const Geom2d_BSplineCurve&>(*trim);
        const bool atFirst = parameter == spline.FirstParameter();
        const bool atLast = !atFirst && parameter == spline.LastParameter();
        const int clamped = spline.Degree() + 1;
        if (!spline.IsPeriodic() && ((atFirst && spline.Multiplicity(1) == clamped) ||
                                     (atLast && spline.Multiplicity(spline.NbKnots()) == clamped)))
        {
            const TColgp_Array1OfPnt2d& poles = spline.Poles();
            const TColStd_Array1OfReal& knots = spline.KnotSequence();
            const int degree = spline.Degree(), count = poles.Length();
            // Poles and flat knots counted from 1: the first span runs from knot degree + 1 to degree + 2, the last
            // from knot count to count + 1 (the end's block beginning there), and the end's neighbour pole is the
            // second or the last but one.
            const int endPole = atFirst ? 1 : count, nextPole = atFirst ? 2 : count - 1;
            const double span = atFirst ? knots(knots.Lower() + degree + 1) - knots(knots.Lower() + degree)
                                        : knots(knots.Lower() + count) - knots(knots.Lower() + count - 1);
            const double weights = spline.IsRational() ? spline.Weight(nextPole) / spline.Weight(endPole) : 1.0;
            const gp_Pnt2d& at = poles(poles.Lower() + endPole - 1);
            const gp_Pnt2d& next = poles(poles.Lower() + nextPole - 1);
            end.point = at;
            const double scale = degree * weights / span;
            end.derivative = atFirst ? scale * gp_Vec2d(at, next) : scale * gp_Vec2d(next, at);
            return;
        }
    }
    trim->D1(parameter, end.point, end.derivative);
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
        TrimEndAt(trim, forward ? first : last, start);
        TrimEndAt(trim, forward ? last : first, arrival);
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

// A shape's key among the wire's shapes and where it is met: for an edge the run's index, for a vertex twice
// the run's index and one more for its end.
using Keyed = std::pair<const void*, std::size_t>;

// Sorts the keys so that each shape's meetings lie side by side, and gives where each shape's begin and,
// last, where they end; false where one shape is met under two placements, which the checker's maps tell
// apart and these keys do not.
template <class ShapeAt>
bool Group(std::vector<Keyed>& keys, std::vector<std::size_t>& groups, const ShapeAt& shapeAt)
{
    std::sort(keys.begin(), keys.end());
    groups.clear();
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (k == 0 || keys[k].first != keys[k - 1].first)
            groups.push_back(k);
        else if (!shapeAt(keys[k].second).Location().IsEqual(shapeAt(keys[k - 1].second).Location()))
            return false;
    groups.push_back(keys.size());
    return true;
}

// Whether the edges are connected through their vertices, as the checker's closure propagates from one edge
// to every edge sharing a vertex with it.
bool Connected(const std::vector<Run>& runs, std::size_t vertices)
{
    OcctUnionFind sets(vertices);
    for (const Run& run : runs)
        sets.Join(run.from, run.to);
    const std::size_t first = sets.Find(runs.front().from);
    return std::all_of(runs.begin(), runs.end(),
                       [&](const Run& run) { return sets.Find(run.from) == first; });
}

bool Told(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    std::vector<Run> runs;
    runs.reserve(static_cast<std::size_t>(wire.NbChildren()));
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
    // The closure of the edges: each edge met once, or twice, once each way (a seam); every vertex met an
    // even number of times; the edges connected.
    std::vector<Keyed> edgeKeys(n);
    for (std::size_t i = 0; i < n; ++i)
        edgeKeys[i] = {Key(runs[i].edge), i};
    std::vector<std::size_t> groups;
    groups.reserve(2 * n + 1);
    if (!Group(edgeKeys, groups, [&runs](std::size_t i) -> const TopoDS_Shape& { return runs[i].edge; }))
        return false;
    const std::size_t edges = groups.size() - 1;
    for (std::size_t e = 0; e < edges; ++e)
    {
        const std::size_t size = groups[e + 1] - groups[e];
        if (size > 2 || (size == 2 && runs[edgeKeys[groups[e]].second].edge.Orientation() ==
                                          runs[edgeKeys[groups[e] + 1].second].edge.Orientation()))
            return false;
        for (std::size_t k = groups[e]; k < groups[e + 1]; ++k)
            runs[edgeKeys[k].second].edgeId = e;
    }
    std::vector<Keyed> ends(2 * n);
    for (std::size_t i = 0; i < n; ++i)
    {
        ends[2 * i] = {Key(runs[i].start), 2 * i};
        ends[2 * i + 1] = {Key(runs[i].end), 2 * i + 1};
    }
    const auto vertexAt = [&runs](std::size_t j) -> const TopoDS_Shape&
    { return j % 2 == 0 ? runs[j / 2].start : runs[j / 2].end; };
    if (!Group(ends, groups, vertexAt))
        return false;
    const std::size_t vertices = groups.size() - 1;
    for (std::size_t v = 0; v < vertices; ++v)
    {
        if ((groups[v + 1] - groups[v]) % 2 != 0)
            return false;
        for (std::size_t k = groups[v]; k < groups[v + 1]; ++k)
            (ends[k].second % 2 == 0 ? runs[ends[k].second / 2].from : runs[ends[k].second / 2].to) = v;
    }
    if (!Connected(runs, vertices))
        return false;
    // The orientation's walk takes one step fewer than the wire has vertices: a wire of one vertex, as one
    // edge closing on itself, has none to step to.
    if (vertices == 1)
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
    for (Run& run : runs)
        if (!ReadTrimEnds(run.edge, face, surface, location, run.leaving, run.arriving))
            return false;
    // The choice keeps its one candidate where the trims meet within the bound, neither derivative vanishing.
    const auto joins = [&](const Run& arriving, const Run& leaving)
    {
        const TrimEnd& in = arriving.arriving;
        const TrimEnd& out = leaving.leaving;
        return std::abs(in.point.X() - out.point.X()) < uReach &&
               std::abs(in.point.Y() - out.point.Y()) < vReach && ClearDerivative(in) && ClearDerivative(out);
    };
    // The one run, met once or more, among the meetings of vertex v that start a run (or end one) and that
    // `counts`; none where there is none or more than one.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    const auto onlyRun = [&](std::size_t v, std::size_t endOfRun, const auto& counts)
    {
        std::size_t found = none;
        for (std::size_t k = groups[v]; k < groups[v + 1]; ++k)
        {
            const std::size_t r = ends[k].second / 2;
            if (ends[k].second % 2 != endOfRun || !counts(r) || r == found)
                continue;
            if (found != none)
                return none;
            found = r;
        }
        return found;
    };
    // The walk from the first edge's end: at each vertex its candidates are the edges starting there that it
    // has not taken the same way (a seam taken one way is a candidate the other), less the edge it comes from
    // (both ways), and the choice among them must be plain: one edge, met once or twice. The way it took
    // first is what it remembers of each edge.
    std::vector<std::size_t> takenAs(edges, none);
    takenAs[runs[0].edgeId] = 0;
    std::size_t at = 0;
    for (std::size_t step = 1; step < vertices; ++step)
    {
        const std::size_t next = onlyRun(runs[at].to, 0,
                                         [&](std::size_t r)
                                         {
                                             const std::size_t taken = takenAs[runs[r].edgeId];
                                             return runs[r].edgeId != runs[at].edgeId &&
                                                    (taken == none || runs[taken].edge.Orientation() !=
                                                                          runs[r].edge.Orientation());
                                         });
        if (next == none || !joins(runs[at], runs[next]))
            return false;
        if (takenAs[runs[next].edgeId] == none)
            takenAs[runs[next].edgeId] = next;
        // After its first step the walk looks back at the first edge's start for an edge arriving there, any
        // but the first edge itself.
        if (step == 1)
        {
            const std::size_t closing =
                onlyRun(runs[0].from, 1, [&](std::size_t r) { return runs[r].edgeId != runs[0].edgeId; });
            if (closing == none || !joins(runs[closing], runs[0]))
                return false;
        }
        at = next;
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
