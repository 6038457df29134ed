#pragma once

// Surfaces whose points are an affine image of their parameters: planes, and B-spline surfaces whose control
// points sit where that image puts their Greville parameters, with equal weights (the planar patches the
// modeller makes). On them a point's parameters and a curve's parameter-plane form are exact and cheap,
// where a general surface needs a point projection per point.

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>

#include <optional>

class OcctAffineSurface
{
public:
    // Empty unless the surface is such an image (within OCCT's confusion).
    static std::optional<OcctAffineSurface> Of(const Handle(Geom_Surface) & surface);

    // The parameters of the point's foot on the surface's plane.
    gp_Pnt2d Parameters(const gp_Pnt& point) const;
    // How far the point lies off the plane.
    double Distance(const gp_Pnt& point) const;
    // The curve over [first, last] in the parameter plane with the same parameter, when every point of it
    // lies within `tolerance` of the plane: a line, or a B-spline or Bezier curve (its control points mapped,
    // its weights and knots kept). Null for other kinds or a curve off the plane.
    Handle(Geom2d_Curve)
        CurveOnSurface(const Handle(Geom_Curve) & curve, double first, double last, double tolerance) const;

private:
    OcctAffineSurface(const gp_Pnt& origin, const gp_Pnt2d& at, const gp_Vec& du, const gp_Vec& dv);

    // The surface's point at `m_at` and its derivatives, which are the same everywhere.
    gp_Pnt m_origin;
    gp_Pnt2d m_at;
    gp_Vec m_du, m_dv, m_normal;
    // The inverse of the metric [du.du du.dv; du.dv dv.dv].
    double m_inverse[3];
};
