#pragma once

// OCCT as the independent peer of the intersect and project commands: its own section of two shapes and
// its projections, with the pieces chained into closed and open wires, their lengths, and how far a
// command's curve lies from them.

#include "objects/Curve.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>

#include <vector>

namespace peer
{
// Closed and open chains of a set of edges, and their whole length.
struct Chains
{
    int closed = 0;
    int open = 0;
    double length = 0;
};

inline Chains ChainsOf(const TopoDS_Shape& edges, double tolerance)
{
    Chains chains;
    Handle(TopTools_HSequenceOfShape) sequence = new TopTools_HSequenceOfShape;
    for (TopExp_Explorer e(edges, TopAbs_EDGE); e.More(); e.Next())
    {
        sequence->Append(e.Current());
        double first, last;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(e.Current()), first, last);
        if (!curve.IsNull())
            chains.length += GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(curve, first, last), 1e-10);
    }
    if (sequence->IsEmpty())
        return chains;
    Handle(TopTools_HSequenceOfShape) wires;
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(sequence, tolerance, false, wires);
    for (int i = 1; i <= wires->Length(); ++i)
        (BRep_Tool::IsClosed(wires->Value(i)) ? chains.closed : chains.open)++;
    return chains;
}

inline TopoDS_Shape Section(const TopoDS_Shape& a, const TopoDS_Shape& b, double fuzzy)
{
    BRepAlgoAPI_Section section(a, b, false);
    section.SetFuzzyValue(fuzzy);
    section.Approximation(true);
    section.Build();
    return section.Shape();
}

inline double Length(const Curve& curve)
{
    double length = 0;
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
    {
        const IwCurveGeometry& geometry = OcctGeometry(*curve.GetSegment(i)->GetCurve());
        length += GCPnts_AbscissaPoint::Length(
            GeomAdaptor_Curve(geometry.curve3d, geometry.interval.min, geometry.interval.max), 1e-10);
    }
    return length;
}

// The farthest of 20 points per segment of the curve from the shape.
inline double FarthestFrom(const Curve& curve, const TopoDS_Shape& shape)
{
    double farthest = 0;
    for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
    {
        const IwExtent1d interval = curve.GetSegment(i)->GetCurve()->GetNaturalInterval();
        for (int k = 0; k <= 20; ++k)
        {
            const BasePoint3D<double> p =
                curve.GetSegment(i)->EvaluatePoint(interval.min + (interval.max - interval.min) * k / 20);
            BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(gp_Pnt(p.x, p.y, p.z)).Vertex(), shape);
            if (distance.IsDone())
                farthest = std::max(farthest, distance.Value());
        }
    }
    return farthest;
}
} // namespace peer
