#pragma once

// The wire explorer's rule for telling its ways on from a trim's end in the face's plane, with margins on
// both sides, so that a choice it makes can be told without it. Only kernel sources include this.

#include <Geom_Surface.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt2d.hxx>

// The explorer takes a trim starting within its box of resolutions about the end it comes from and passes
// over the others. The box is twice the surface's resolutions of the widest tolerance of the wire's vertices,
// on the kinds of surface whose resolutions the explorer takes as they are (not a cone, B-spline or Bezier
// surface, whose boxes it widens from the face's bounds), and not a plane, whose trims the check may project
// from the edges on the fly.
struct OcctExplorerBox
{
    double u = 0.0;
    double v = 0.0;

    // False where the box cannot be told (another kind of surface, or tolerances below the confusion
    // distance); every child of the wire must be an edge.
    bool Read(const TopoDS_Wire& wire, const Handle(Geom_Surface) & surface);
    bool SurelyIn(const gp_Pnt2d& a, const gp_Pnt2d& b) const;
    bool SurelyOut(const gp_Pnt2d& a, const gp_Pnt2d& b) const;
};
