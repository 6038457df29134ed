#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCompositeCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctKnotTolerance.h"
#include "platform/kernel/occt/OcctLoopWires.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeSegment.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_Line.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// For each curve of the chain whether it runs against the chain's direction: each curve continues from where
// the one before ended, the first runs as it is given (or the other way when only its start meets the
// second).
std::vector<bool> Reversals(const std::vector<const IwCurveGeometry*>& curves)
{
    std::vector<bool> reversed;
    gp_Pnt last;
    for (std::size_t i = 0; i < curves.size(); ++i)
    {
        const IwCurveGeometry& c = *curves[i];
        const gp_Pnt start = c.curve3d->Value(c.interval.min), end = c.curve3d->Value(c.interval.max);
        bool back = false;
        if (i > 0)
            back = last.Distance(end) < last.Distance(start);
        else if (curves.size() > 1)
        {
            const IwCurveGeometry& next = *curves[1];
            const gp_Pnt a = next.curve3d->Value(next.interval.min), b = next.curve3d->Value(next.interval.max);
            back = std::min(start.Distance(a), start.Distance(b)) < std::min(end.Distance(a), end.Distance(b));
        }
        reversed.push_back(back);
        last = back ? start : end;
    }
    return reversed;
}

// Points along the chain in its direction.
std::vector<gp_Pnt> ChainPoints(const std::vector<const IwCurveGeometry*>& curves)
{
    std::vector<gp_Pnt> points;
    constexpr int samples = 16;
    const std::vector<bool> reversed = Reversals(curves);
    for (std::size_t i = 0; i < curves.size(); ++i)
    {
        const IwCurveGeometry& c = *curves[i];
        for (int k = 0; k <= samples; ++k)
        {
            const double f = double(reversed[i] ? samples - k : k) / samples;
            points.push_back(c.curve3d->Value(c.interval.min + f * (c.interval.max - c.interval.min)));
        }
    }
    return points;
}

// The spans of the curve's parameters along which it is smooth: a B-spline is cut where a knot repeats up
// to its degree (a polyline's corners), since OCCT offsets no edge with a kink in it.
std::vector<std::pair<double, double>> SmoothSpans(const IwCurveGeometry& geometry)
{
    const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(geometry.curve3d);
    std::vector<double> cuts{geometry.interval.min};
    if (!spline.IsNull())
        for (int i = spline->FirstUKnotIndex() + 1; i < spline->LastUKnotIndex(); ++i)
        {
            const double knot = spline->Knot(i);
            if (spline->Multiplicity(i) >= spline->Degree() && knot > cuts.back() + 1e-12 &&
                knot < geometry.interval.max - 1e-12)
                cuts.push_back(knot);
        }
    cuts.push_back(geometry.interval.max);
    std::vector<std::pair<double, double>> spans;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        spans.emplace_back(cuts[i], cuts[i + 1]);
    return spans;
}

// Which side of the chain (+1: along direction × normal) a point lies on, judged at its nearest sample.
double SideOf(const gp_Pnt& point, const std::vector<gp_Pnt>& chain, const gp_Dir& normal)
{
    std::size_t best = 0;
    double nearest = RealLast();
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    {
        const double d = point.Distance(chain[i].Translated(gp_Vec(chain[i], chain[i + 1]) * 0.5));
        if (d < nearest)
            nearest = d, best = i;
    }
    const gp_Vec along(chain[best], chain[best + 1]);
    return gp_Vec(chain[best], point).Dot(along.Crossed(gp_Vec(normal)));
}

// One smooth piece of the chain, and whether it runs against the chain.
struct Span
{
    Handle(Geom_Curve) curve;
    double first, last;
    bool reversed;
};

// The span moved by the signed distance along direction × normal of the chain, as a B-spline running
// with the chain: a line exactly, any other curve approximated within the tolerance. Null when the
// approximation fails.
Handle(Geom_BSplineCurve) OffsetSpan(const Span& span, double distance, const gp_Dir& normal, double tolerance)
{
    const double along = span.reversed ? -distance : distance;
    Handle(Geom_BSplineCurve) moved;
    if (const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(span.curve))
    {
        const gp_Vec shift = gp_Vec(line->Position().Direction()).Crossed(gp_Vec(normal)) * along;
        moved = GeomConvert::CurveToBSplineCurve(
            new Geom_TrimmedCurve(Handle(Geom_Line)::DownCast(line->Translated(shift)), span.first, span.last));
    }
    else
    {
        const Handle(Geom_OffsetCurve) offset =
            new Geom_OffsetCurve(new Geom_TrimmedCurve(span.curve, span.first, span.last), along, normal);
        // As the trimmed offsets' 3D forms: far inside the offset tolerance.
        GeomConvert_ApproxCurve approximation(offset, std::min(tolerance, 1e-7), GeomAbs_C2, 200, 9);
        if (!approximation.HasResult())
            return {};
        moved = approximation.Curve();
    }
    if (span.reversed)
        moved->Reverse();
    return moved;
}

gp_Dir StartTangent(const Handle(Geom_Curve) & c)
{
    gp_Pnt p;
    gp_Vec d;
    c->D1(c->FirstParameter(), p, d);
    return gp_Dir(d);
}

gp_Dir EndTangent(const Handle(Geom_Curve) & c)
{
    gp_Pnt p;
    gp_Vec d;
    c->D1(c->LastParameter(), p, d);
    return gp_Dir(d);
}

Handle(Geom_Curve) Segment(const gp_Pnt& a, const gp_Pnt& b)
{
    Handle(Geom_Curve) segment;
    segment = GC_MakeSegment(a, b).Value();
    return segment;
}

// What fills the gap between the offsets of two neighbouring spans meeting at a corner, from the end of the
// one to the start of the other. Outside the corner: an arc about the corner (round), or the two offsets'
// tangents extended to meet (sharp). Inside it the offsets cross: the line between their ends keeps the
// loop that trimming would cut away.
std::vector<Handle(Geom_Curve)> CornerFill(const gp_Pnt& end, const gp_Dir& endTangent, const gp_Pnt& start,
                                           const gp_Dir& startTangent, const gp_Dir& normal, double side,
                                           bool round)
{
    const double turn = gp_Vec(endTangent).Crossed(gp_Vec(startTangent)).Dot(gp_Vec(normal));
    // Side +1 lies to the right, outside a left turn.
    const bool outside = turn * side > 0;
    if (outside && round)
    {
        GC_MakeArcOfCircle arc(end, gp_Vec(endTangent), start);
        if (arc.IsDone())
        {
            Handle(Geom_Curve) made;
            made = arc.Value();
            return {made};
        }
    }
    else if (outside)
    {
        // end + s·endTangent = start − r·startTangent, solved in the plane.
        const gp_Vec gap(end, start);
        const gp_Vec a(endTangent), b(startTangent);
        const double det = a.Crossed(b).Dot(gp_Vec(normal));
        if (std::abs(det) > 1e-9)
        {
            const double s = gap.Crossed(b).Dot(gp_Vec(normal)) / det;
            const gp_Pnt meet = end.Translated(a * s);
            if (s > 0 && meet.Distance(end) > 1e-12 && meet.Distance(start) > 1e-12)
                return {Segment(end, meet), Segment(meet, start)};
        }
    }
    return {Segment(end, start)};
}

// The offsets of the spans with the gaps at their corners filled, nothing cut away where they cross.
bool UntrimmedOffsets(const std::vector<Span>& spans, bool closed, double distance, const gp_Dir& normal,
                      double tolerance, bool round, std::vector<Handle(Geom_Curve)>& pieces)
{
    std::vector<Handle(Geom_BSplineCurve)> moved;
    for (const Span& span : spans)
    {
        moved.push_back(OffsetSpan(span, distance, normal, tolerance));
        if (moved.back().IsNull())
            return false;
    }
    for (std::size_t i = 0; i < moved.size(); ++i)
    {
        pieces.push_back(moved[i]);
        if (i + 1 == moved.size() && !closed)
            break;
        const Handle(Geom_BSplineCurve)& next = moved[(i + 1) % moved.size()];
        const gp_Pnt end = moved[i]->EndPoint(), start = next->StartPoint();
        if (end.Distance(start) <= tolerance)
            continue;
        for (const Handle(Geom_Curve)& fill : CornerFill(end, EndTangent(moved[i]), start, StartTangent(next), normal,
                                                         distance > 0 ? 1 : -1, round))
            pieces.push_back(fill);
    }
    return true;
}

// The pieces as kernel B-splines appended to the result: all of them or, with 1001, none.
IwStatus AppendPieces(IwContext& context, const std::vector<Handle(Geom_Curve)>& curves,
                      IwTArray<IwBSplineCurve*>& result)
{
    std::vector<std::unique_ptr<IwBSplineCurve>> pieces;
    for (const Handle(Geom_Curve)& c : curves)
    {
        std::unique_ptr<IwCurve> piece(MakeIwCurve(context, c, c->FirstParameter(), c->LastParameter()));
        if (!piece || !piece->IsKindOf(IW_TYPE_BSPLINE_CURVE))
            return IW_ERR_GENERAL;
        pieces.emplace_back(static_cast<IwBSplineCurve*>(piece.release()));
    }
    if (pieces.empty())
        return IW_ERR_GENERAL;
    for (std::unique_ptr<IwBSplineCurve>& piece : pieces)
        result.Add(piece.release());
    return IW_SUCCESS;
}
}

IwStatus IwCompositeCurve::CreateTrimmedOffsets(IwContext& context, double tolerance, const IwVector3d& normal,
                                                long cornerType, long side, bool trim, double distance,
                                                IwTArray<IwBSplineCurve*>& result) const
{
    if (m_curves.empty() || distance <= 1e-12)
        return IW_ERR_GENERAL;
    try
    {
        // The chain as one wire of smooth pieces, each joint one vertex.
        std::vector<const IwCurveGeometry*> curves;
        std::vector<std::vector<Span>> spansOfCurves;
        std::vector<std::unique_ptr<IwCurve>> spans;
        IwTArray<IwCurve*> smooth;
        for (const std::unique_ptr<IwCurve>& curve : m_curves)
        {
            const IwCurveGeometry& geometry = OcctGeometry(*curve);
            if (geometry.curve3d.IsNull())
                return IW_ERR_GENERAL;
            curves.push_back(&geometry);
            spansOfCurves.emplace_back();
            const std::vector<std::pair<double, double>> cuts = SmoothSpans(geometry);
            for (const auto& [a, b] : cuts)
            {
                // Each span a curve of its own: OCCT offsets an edge's whole curve, kinks beyond its ends too.
                // A straight span becomes an exact line, which OCCT's sharp corners meet (it leaves the
                // corners of straight B-spline pieces open).
                Handle(Geom_Curve) span = geometry.curve3d;
                double first = a, last = b;
                const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(span);
                if (!spline.IsNull() && spline->Degree() == 1 && !spline->IsRational())
                {
                    const gp_Pnt p = spline->Value(a), q = spline->Value(b);
                    if (p.Distance(q) <= 1e-12)
                        continue;
                    span = new Geom_Line(p, gp_Dir(gp_Vec(p, q)));
                    first = 0, last = p.Distance(q);
                }
                else if (cuts.size() > 1)
                {
                    Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(span->Copy());
                    piece->Segment(a, b, KnotTolerance(piece->Knots()));
                    span = piece;
                }
                spansOfCurves.back().push_back({span, first, last, false});
                spans.emplace_back(MakeIwCurve(context, span, first, last));
                if (!spans.back())
                    return IW_ERR_GENERAL;
                smooth.Add(spans.back().get());
            }
        }
        const gp_Dir z(normal.x, normal.y, normal.z);
        const double signedDistance = side == 0 ? distance : -distance;
        if (!trim)
        {
            // The spans in the chain's order and direction.
            const std::vector<bool> reversed = Reversals(curves);
            std::vector<Span> chainSpans;
            for (std::size_t i = 0; i < spansOfCurves.size(); ++i)
            {
                std::vector<Span>& own = spansOfCurves[i];
                if (reversed[i])
                    std::reverse(own.begin(), own.end());
                for (Span& span : own)
                {
                    span.reversed = reversed[i];
                    chainSpans.push_back(span);
                }
            }
            std::vector<Handle(Geom_Curve)> pieces;
            if (chainSpans.empty() ||
                !UntrimmedOffsets(chainSpans, m_closed, signedDistance, z, tolerance, cornerType == 1, pieces))
                return IW_ERR_GENERAL;
            return AppendPieces(context, pieces, result);
        }
        std::vector<TopoDS_Wire> wires;
        if (!OcctChainWires(smooth, tolerance, !m_closed, wires) || wires.size() != 1)
            return IW_ERR_GENERAL;
        const std::vector<gp_Pnt> chain = ChainPoints(curves);
        const GeomAbs_JoinType join = cornerType == 1 ? GeomAbs_Arc : GeomAbs_Intersection;
        // A loop is offset in the face it bounds; an open chain in the offset plane as an unbounded face,
        // so that a straight chain has a plane too.
        const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(chain.front(), z)).Face();
        auto offset = [&](const TopoDS_Shape& wire, double signedDistance) -> TopoDS_Shape {
            BRepOffsetAPI_MakeOffset make;
            if (m_closed)
            {
                BRepBuilderAPI_MakeFace face(TopoDS::Wire(wire), true);
                if (!face.IsDone())
                    return {};
                make.Init(face.Face(), join, false);
            }
            else
            {
                make.Init(plane, join, true);
                make.AddWire(TopoDS::Wire(wire));
            }
            make.Perform(signedDistance);
            if (!make.IsDone())
                return {};
            TopoDS_Shape shape = make.Shape();
            // The offsets of curved pieces live in the plane as parameter curves: their 3D forms are
            // approximated far inside the offset tolerance.
            BRepLib::BuildCurves3d(shape, std::min(tolerance, 1e-7));
            return shape;
        };
        // OCCT's side depends on how the chain runs in the face: the side is checked and the other taken
        // when it came out wrong, an open chain's by running its wire the other way (OCCT offsets open
        // wires by positive distances only). Side 0 lies along direction × normal.
        const double wanted = side == 0 ? 1.0 : -1.0;
        auto onWantedSide = [&](const TopoDS_Shape& shape) {
            TopExp_Explorer first(shape, TopAbs_EDGE);
            if (!first.More())
                return false;
            double a, b;
            const Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(first.Current()), a, b);
            return !c.IsNull() && SideOf(c->Value((a + b) / 2), chain, z) * wanted > 0;
        };
        const TopoDS_Wire& wire = wires.front();
        TopoDS_Shape made = offset(wire, distance);
        if (made.IsNull() || !onWantedSide(made))
            made = m_closed ? offset(wire, -distance) : offset(wire.Reversed(), distance);
        if (made.IsNull() || !onWantedSide(made))
            return IW_ERR_GENERAL;
        std::vector<Handle(Geom_Curve)> pieces;
        for (TopExp_Explorer e(made, TopAbs_EDGE); e.More(); e.Next())
        {
            double a, b;
            const Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e.Current()), a, b);
            if (c.IsNull())
                return IW_ERR_GENERAL;
            pieces.push_back(new Geom_TrimmedCurve(c, a, b));
        }
        return AppendPieces(context, pieces, result);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
