#pragma once

// Points of an OCCT surface. B-spline surfaces are evaluated from the polynomial
// form of the patch (one span in each direction) that holds the parameters, kept
// per thread for the few surfaces a thread evaluated last, with the forms of the
// patches it left last, so that a walk along a face's trims builds each patch's
// form about once instead of running de Boor's scheme over the poles at every
// call. The kept forms are dropped whenever any kernel geometry changes in place.

#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <cstddef>

// The points at `count` parameter pairs; a run of them on one surface finds the surface's
// kept form once. Throws Standard_Failure where OCCT's own evaluation does.
void SurfaceD0(const Handle(Geom_Surface) & surface, const gp_Pnt2d* uvs, std::size_t count, gp_Pnt* points);

// Drops the forms this thread keeps, and with them the surfaces they hold (at the end of a thread's
// work).
void ReleaseThreadSurfaceForms();
