/*
 * Sizes a box in the parameter plane from a wire's widest vertex tolerance, then compares pairs of
 * points with it. Read must have returned true before either test is asked, as both rely on the
 * sides it sets.
 */
#include "platform/kernel/occt/OcctExplorerBox.h"

#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>

bool OcctExplorerBox::Read(const TopoDS_Wire& wire, const Handle(Geom_Surface) & surface)
{
    const GeomAdaptor_Surface adaptor(surface);
    switch (adaptor.GetType())
    {
    case GeomAbs_Cylinder:
    case GeomAbs_Sphere:
    case GeomAbs_Torus:
    case GeomAbs_SurfaceOfRevolution:
    case GeomAbs_SurfaceOfExtrusion:
        break;
    default:
        return false;
    }
    // Every vertex the wire's edges hold, as the explorer takes them.
    double tolerance = 0.0;
    for (TopoDS_Iterator edge(wire); edge.More(); edge.Next())
        for (TopoDS_Iterator vertex(edge.Value()); vertex.More(); vertex.Next())
            if (vertex.Value().ShapeType() == TopAbs_VERTEX)
                tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(vertex.Value())));
    // Below the confusion distance some releases take the edges' tolerances instead.
    if (tolerance < Precision::Confusion())
        return false;
    u = 2.0 * adaptor.UResolution(tolerance);
    v = 2.0 * adaptor.VResolution(tolerance);
    // A zero side would make SurelyOut hold even for two equal points.
    return u > 0.0 && v > 0.0;
}

bool OcctExplorerBox::SurelyIn(const gp_Pnt2d& a, const gp_Pnt2d& b) const
{
    // Both coordinates must be close: with u at 0.02, a gap of up to 0.005 counts.
    return std::abs(a.X() - b.X()) <= 0.25 * u && std::abs(a.Y() - b.Y()) <= 0.25 * v;
}

bool OcctExplorerBox::SurelyOut(const gp_Pnt2d& a, const gp_Pnt2d& b) const
{
    // One coordinate far off is enough: with u at 0.02, from 0.08. Gaps between the two limits get
    // false from both tests, so the caller must treat them as undecided.
    return std::abs(a.X() - b.X()) >= 4.0 * u || std::abs(a.Y() - b.Y()) >= 4.0 * v;
}
