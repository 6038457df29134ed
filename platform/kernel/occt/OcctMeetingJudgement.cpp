/*
 * Judges a finished intersection of two edges' trims finding by finding, points before overlaps,
 * and answers false at the first one it can't accept. Where a finding is not settled by its place
 * on the trims, its parameters are carried to both curves in space, and the points there must lie
 * near a vertex both edges hold. The curves and shared vertices are gathered once, when a finding
 * first asks for them.
 */
#include "platform/kernel/occt/OcctMeetingJudgement.h"

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Precision.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

#include <optional>
#include <vector>

namespace
{
// An edge's curve in space as the checker takes it, with its place and range.
struct CurveInSpace
{
    // Null for an edge without a curve in space; At dereferences it, so it has to be tested before
    // At is called.
    Handle(Geom_Curve) curve;
    TopLoc_Location location;
    double first = 0, last = 0;

    explicit CurveInSpace(const TopoDS_Edge& edge) { curve = BRep_Tool::Curve(edge, location, first, last); }

    gp_Pnt At(double parameter) const
    {
        // The curve comes without the edge's placement, so the point is moved into place after it
        // is evaluated.
        gp_Pnt point = curve->Value(parameter);
        point.Transform(location.Transformation());
        return point;
    }
};

// What the checker reads of the two edges to judge a finding.
struct MeetingEdges
{
    CurveInSpace first, second;
    // The vertices of the second edge that the first holds too, as the second holds them.
    std::vector<TopoDS_Vertex> shared;

    MeetingEdges(const TopoDS_Edge& a, const TopoDS_Edge& b) : first(a), second(b)
    {
        // The map compares shape and placement but not orientation, so a vertex that ends one edge
        // and starts the other is still found.
        TopTools_MapOfShape ofFirst;
        for (TopoDS_Iterator it(a); it.More(); it.Next())
            ofFirst.Add(it.Value());
        for (TopoDS_Iterator it(b); it.More(); it.Next())
            if (ofFirst.Contains(it.Value()))
                shared.push_back(TopoDS::Vertex(it.Value()));
    }

    // Whether the points of both edges' curves at the finding's parameters lie within 1.1 times a shared
    // vertex's tolerance of it.
    bool AtASharedVertex(const IntRes2d_IntersectionPoint& point) const
    {
        const gp_Pnt onFirst = first.At(point.ParamOnFirst()), onSecond = second.At(point.ParamOnSecond());
        for (const TopoDS_Vertex& vertex : shared)
        {
            const gp_Pnt at = BRep_Tool::Pnt(vertex);
            double reach = BRep_Tool::Tolerance(vertex);
            // Compared as squares, which needs no roots: a tolerance of 0.001 gives a reach of
            // 0.0011 and a bound of 0.00000121.
            reach = 1.1 * reach;
            reach = reach * reach;
            // Both points must be near the same vertex; one near each of two shared vertices does
            // not count.
            if (at.SquareDistance(onFirst) <= reach && at.SquareDistance(onSecond) <= reach)
                return true;
        }
        return false;
    }
};

bool FoundInsideATrim(const IntRes2d_IntersectionPoint& point)
{
    // One trim is enough: a point at the end of one but in the middle of the other is still
    // judged, while one at an end of both is not.
    return point.TransitionOfFirst().PositionOnCurve() == IntRes2d_Middle ||
           point.TransitionOfSecond().PositionOnCurve() == IntRes2d_Middle;
}
} // namespace

bool CheckerAcceptsMeeting(const Geom2dInt_GInter& intersection, const TopoDS_Edge& first, GeomAbs_CurveType firstType,
                           const TopoDS_Edge& second, GeomAbs_CurveType secondType)
{
    if (!intersection.IsDone())
        return true;
    // Read only for a finding: most intersections find nothing.
    std::optional<MeetingEdges> edges;
    // Null when either edge lacks a curve in space, which both loops below turn into a refusal.
    auto read = [&]() -> const MeetingEdges* {
        if (!edges)
            edges.emplace(first, second);
        return edges->first.curve.IsNull() || edges->second.curve.IsNull() ? nullptr : &*edges;
    };
    const double eps = Precision::PConfusion();
    for (int i = 1; i <= intersection.NbPoints(); ++i)
    {
        const IntRes2d_IntersectionPoint& point = intersection.Point(i);
        if (!FoundInsideATrim(point))
            continue;
        const MeetingEdges* known = read();
        if (!known)
            return false;
        const double onFirst = point.ParamOnFirst(), onSecond = point.ParamOnSecond();
        // With a range of 0 to 1, a parameter of 1.001 is passed over, while one beyond 1 by less
        // than eps is still judged.
        if (known->first.first - onFirst > eps || onFirst - known->first.last > eps ||
            known->second.first - onSecond > eps || onSecond - known->second.last > eps)
            continue;
        if (!known->AtASharedVertex(point))
            return false;
    }
    for (int i = 1; i <= intersection.NbSegments(); ++i)
    {
        const IntRes2d_IntersectionSegment& segment = intersection.Segment(i);
        if (!segment.HasFirstPoint() || !segment.HasLastPoint())
            continue;
        bool accepted = false;
        // One good end accepts the overlap, and the ends are taken in order: for two lines, a
        // first end at a shared vertex accepts before the last end could refuse.
        for (const IntRes2d_IntersectionPoint* end : {&segment.FirstPoint(), &segment.LastPoint()})
        {
            if (!FoundInsideATrim(*end))
            {
                // Two lines overlapping from their ends are judged further.
                if (firstType == GeomAbs_Line && secondType == GeomAbs_Line)
                    return false;
                accepted = true;
                break;
            }
            const MeetingEdges* known = read();
            if (!known)
                return false;
            // Unlike the points above, an overlap's ends are not tested against the edges' ranges.
            if (known->AtASharedVertex(*end))
            {
                accepted = true;
                break;
            }
        }
        if (!accepted)
            return false;
    }
    return true;
}
