#pragma once

// OCCT curves and surfaces carried through a space deformer, approximated by B-splines that keep the
// parameters of the geometry they come from (so that trims and edge ranges stay valid on them).  Only
// kernel sources include this.

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

class IwSpaceDeformer;

// q(p) and the images of the world axes under the deformation's local linear map.
void DeformWithDerivatives(IwSpaceDeformer& deformer, const gp_Pnt& p, gp_Pnt& q, gp_Vec images[3]);

// The curve over [first, last] deformed, within the tolerance; null when no approximation meets it.
// `achieved` receives the largest error found.
Handle(Geom_BSplineCurve)
    ApproximateDeformedCurve(const Handle(Geom_Curve) & curve, double first, double last,
                             IwSpaceDeformer& deformer, double tolerance, double& achieved);

// The surface over the rectangle [u0, u1] x [v0, v1] deformed, within the tolerance; null when no
// approximation meets it.
Handle(Geom_BSplineSurface)
    ApproximateDeformedSurface(const Handle(Geom_Surface) & surface, double u0, double u1, double v0,
                               double v1, IwSpaceDeformer& deformer, double tolerance);
