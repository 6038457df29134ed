#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCompositeCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctLoopWires.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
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
// Points along the chain in its direction: each curve continues from where the one before ended, the first
// runs as it is given (or the other way when only its start meets the second).
std::vector<gp_Pnt> ChainPoints(const std::vector<const IwCurveGeometry*>& curves)
{
    std::vector<gp_Pnt> points;
    constexpr int samples = 16;
    for (std::size_t i = 0; i < curves.size(); ++i)
    {
        const IwCurveGeometry& c = *curves[i];
        const gp_Pnt start = c.curve3d->Value(c.interval.min), end = c.curve3d->Value(c.interval.max);
        bool reversed = false;
        if (!points.empty())
            reversed = points.back().Distance(end) < points.back().Distance(start);
        else if (curves.size() > 1)
        {
            const IwCurveGeometry& next = *curves[1];
            const gp_Pnt a = next.curve3d->Value(next.interval.min), b = next.curve3d->Value(next.interval.max);
            reversed = std::min(start.Distance(a), start.Distance(b)) < std::min(end.Distance(a), end.Distance(b));
        }
        for (int k = 0; k <= samples; ++k)
        {
            const double f = double(reversed ? samples - k : k) / samples;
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
}

IwStatus IwCompositeCurve::CreateTrimmedOffsets(IwContext& context, double tolerance, const IwVector3d& normal,
                                                long cornerType, long side, bool, double distance,
                                                IwTArray<IwBSplineCurve*>& result) const
{
    if (m_curves.empty() || distance <= 1e-12)
        return IW_ERR_GENERAL;
    try
    {
        // The chain as one wire of smooth pieces, each joint one vertex.
        std::vector<const IwCurveGeometry*> curves;
        std::vector<std::unique_ptr<IwCurve>> spans;
        IwTArray<IwCurve*> smooth;
        for (const std::unique_ptr<IwCurve>& curve : m_curves)
        {
            const IwCurveGeometry& geometry = OcctGeometry(*curve);
            if (geometry.curve3d.IsNull())
                return IW_ERR_GENERAL;
            curves.push_back(&geometry);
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
                    piece->Segment(a, b);
                    span = piece;
                }
                spans.emplace_back(MakeIwCurve(context, span, first, last));
                if (!spans.back())
                    return IW_ERR_GENERAL;
                smooth.Add(spans.back().get());
            }
        }
        std::vector<TopoDS_Wire> wires;
        if (!OcctChainWires(smooth, tolerance, !m_closed, wires) || wires.size() != 1)
            return IW_ERR_GENERAL;
        const gp_Dir z(normal.x, normal.y, normal.z);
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
        IwTArray<IwBSplineCurve*> pieces;
        for (TopExp_Explorer e(made, TopAbs_EDGE); e.More(); e.Next())
        {
            double a, b;
            const Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e.Current()), a, b);
            IwCurve* piece = c.IsNull() ? nullptr : MakeIwCurve(context, c, a, b);
            if (!piece || !piece->IsKindOf(IW_TYPE_BSPLINE_CURVE))
            {
                delete piece;
                for (IwBSplineCurve* p : pieces)
                    delete p;
                return IW_ERR_GENERAL;
            }
            pieces.Add(static_cast<IwBSplineCurve*>(piece));
        }
        if (pieces.IsEmpty())
            return IW_ERR_GENERAL;
        for (IwBSplineCurve* piece : pieces)
            result.Add(piece);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
