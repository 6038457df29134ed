#pragma once

// The foot of a point on a surface, sought near where it is expected before the whole surface is searched.

#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <optional>

// The parameters of the point's nearest point on the surface. Where `near` is given, the nearest point
// around it that a local search from there finds, a small part of the cost of a search over the whole
// surface (whose grid of the surface sets up a span's polynomial at nearly every point); over the whole
// surface where it is not given, or where that search fails, ends farther from the point than it started
// or ends at no nearest point around. None when neither finds it.
std::optional<gp_Pnt2d> OcctSurfaceFoot(const Handle(Geom_Surface)& surface, const gp_Pnt& point,
                                        const std::optional<gp_Pnt2d>& near = std::nullopt);
