#pragma once

// A B-spline surface through a surface's points on a uniform grid of its parameters, in those same
// parameters: a light stand-in for a surface that is costly to evaluate, whose curves in its parameter plane
// stay valid on the stand-in.

#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>

#include <vector>

// The B-spline of the given odd degree that passes through `surface`'s points at every pair of the given
// parameters (each list rising), over the rectangle they span; its knots are the averages of the
// parameters (for degree 3 the parameters themselves but the second and last but one). Null where a list
// holds no more parameters than the degree or does not rise, the degree is even, or the interpolation's
// system cannot be solved.
Handle(Geom_BSplineSurface)
    OcctGridInterpolation(const Handle(Geom_Surface)& surface, const std::vector<double>& us,
                          const std::vector<double>& vs, int degree);
