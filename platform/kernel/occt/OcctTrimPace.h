#pragma once

// Bringing an edge's parameter-plane curve onto the pace of the edge's curve in space, along the
// curve's own path. Only kernel sources include this.

#include "platform/kernel/occt/OcctSpanAdaptors.h"

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Trsf.hxx>

#include <utility>
#include <vector>

// An edge's curve in space over the edge's interval, where the edge places it.
struct EdgeCurve
{
    Handle(Geom_Curve) curve;
    gp_Trsf placement;
    double first = 0, last = 0;

    gp_Pnt Value(double t) const { return curve->Value(t).Transformed(placement); }
};

// A parameter-plane curve on its surface, where the edge places the surface.
struct SurfaceTrace
{
    Handle(Geom2d_Curve) curve;
    Handle(Geom_Surface) surface;
    gp_Trsf placement;

    gp_Pnt Value(double t) const
    {
        const gp_Pnt2d uv = curve->Value(t);
        return surface->Value(uv.X(), uv.Y()).Transformed(placement);
    }
    // The point in space at `t` and the trace's derivative there, both placed.
    std::pair<gp_Pnt, gp_Vec> ValueAndTangent(double t) const
    {
        gp_Pnt2d uv;
        gp_Vec2d duv;
        curve->D1(t, uv, duv);
        gp_Pnt q;
        gp_Vec du, dv;
        surface->D1(uv.X(), uv.Y(), q, du, dv);
        return {q.Transformed(placement), (du * duv.X() + dv * duv.Y()).Transformed(placement)};
    }
};

// A paced curve's distance from its edge at one of the edge's parameters, and the edge's point there.
struct PacedPoint
{
    double at;
    gp_Pnt onEdge;
    double distance;
};

// The trace, held over the edge's interval, made to run with the edge: points along its own path are
// placed at the parameters of the edge's curve nearest to them and a C2 cubic through those points at
// those parameters takes its place, refined until, at equal parameters, it keeps within the edge's
// `tolerance` of the edge (loosened up to `allowed` where it does not settle there, or the trace's own
// distance from the edge with a margin, if larger, up to `loosest`) and within a hundredth of that of the
// trace's path. A cubic that does not settle is tried again in pieces between the trace's corners (knots
// where it is only continuous), joined there smooth where the trace is smooth, else only continuous. With
// `betweenEdgeKnots` the cubic is in pieces between those corners and the knots where the edge's pace is no
// more than once differentiable (a rational circle's arcs), joined smooth where the edge runs on at one pace
// there; null where the edge has no such knot. Null where the trace lies farther than `loosest` off the edge
// or the cubic does not settle. With `compared`, the distances the last comparison found, in order along the
// edge, for an edge's measure to take instead of evaluating again (they are evaluated as MeasureSameParameter
// evaluates them): at a quarter, half and three quarters of the stretches between its knots; empty where the
// cubic returned is not the one compared (some of its knots were removed) or nothing is returned. The trace's
// surface is evaluated through `adaptors`.
Handle(Geom2d_Curve) PacedTrace(const EdgeCurve& edge, const SurfaceTrace& trace, double tolerance,
                                double allowed, double loosest, SpanAdaptorPool& adaptors,
                                bool betweenEdgeKnots = false, std::vector<PacedPoint>* compared = nullptr);

// How far the trace's path lies off the edge's, whatever their paces: the largest distance from its points
// (evenly spread, and inside each of its knot spans) to the nearest points of the edge; infinite where one
// has none.
double PathDistance(const EdgeCurve& edge, const SurfaceTrace& trace);
