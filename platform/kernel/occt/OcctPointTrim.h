#pragma once

// The trim of a degenerate edge (a side shrunk to a point) on a surface given to its face.

#include <Geom_Surface.hxx>
#include <gp_Pnt2d.hxx>

#include <optional>

class IwContext;
class IwCurve;
class IwEdge;

// The edge's curve in the surface's parameter plane: it stays at the parameters of the edge's point over
// the edge's interval, its foot on the surface (sought from `near` first where the caller knows about where
// it lies). Null when the point cannot be projected onto the surface.
IwCurve* OcctPointTrim(IwContext& context, const Handle(Geom_Surface)& surface, const IwEdge& edge,
                       const std::optional<gp_Pnt2d>& near = std::nullopt);
