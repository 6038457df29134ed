// Moving where a surface's parameters start, and the trims on it alike, without leaving exact forms.

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Conic.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include <cmath>

namespace
{
// The surface with its parameter origin moved, or null where its parameters would not stay lengths: a
// plane moves its origin along both axes, a cylinder or cone along its axis (a cone's radius follows).
Handle(Geom_Surface) MovedOrigin(const Handle(Geom_Surface) & surface, double du, double dv)
{
    if (auto plane = Handle(Geom_Plane)::DownCast(surface))
    {
        gp_Ax3 position = plane->Position();
        position.Translate(gp_Vec(position.XDirection()) * du + gp_Vec(position.YDirection()) * dv);
        return new Geom_Plane(position);
    }
    if (du != 0)
        return nullptr;
    if (auto cylinder = Handle(Geom_CylindricalSurface)::DownCast(surface))
    {
        gp_Ax3 position = cylinder->Position();
        position.Translate(gp_Vec(position.Direction()) * dv);
        return new Geom_CylindricalSurface(position, cylinder->Radius());
    }
    if (auto cone = Handle(Geom_ConicalSurface)::DownCast(surface))
    {
        const double angle = cone->SemiAngle();
        const double radius = cone->RefRadius() + dv * std::sin(angle);
        if (!(radius >= 0))
            return nullptr;
        gp_Ax3 position = cone->Position();
        position.Translate(gp_Vec(position.Direction()) * (dv * std::cos(angle)));
        return new Geom_ConicalSurface(position, angle, radius);
    }
    return nullptr;
}

IwStatus MoveOrigin(IwSurfaceGeometry& geometry, double du, double dv)
{
    if (geometry.surface.IsNull() || !std::isfinite(du) || !std::isfinite(dv))
        return IW_ERR_GENERAL;
    try
    {
        Handle(Geom_Surface) moved = MovedOrigin(geometry.surface, du, dv);
        if (moved.IsNull())
            return IW_ERR_GENERAL;
        geometry.surface = moved;
        geometry.nurbs.Forget();
        geometry.domain = {{geometry.domain.u.min - du, geometry.domain.u.max - du},
                           {geometry.domain.v.min - dv, geometry.domain.v.max - dv}};
        IwGeometryChanged(geometry);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
} // namespace

IwStatus IwSurface::MoveParameterOrigin(double du, double dv)
{
    return MoveOrigin(Geometry(), du, dv);
}

IwStatus IwPlane::MoveParameterOrigin(double du, double dv)
{
    if (!(m_size.x == 1 && m_size.y == 1) || MoveOrigin(Geometry(), du, dv) != IW_SUCCESS)
        return IW_ERR_GENERAL;
    m_frame = IwAxis2Placement(m_frame.GetOrigin() + m_frame.GetXAxis() * du + m_frame.GetYAxis() * dv,
                               m_frame.GetXAxis(), m_frame.GetYAxis());
    return IW_SUCCESS;
}

IwStatus IwCurve::Translate2d(double du, double dv)
{
    IwCurveGeometry& geometry = Geometry();
    if (geometry.curve2d.IsNull() || !std::isfinite(du) || !std::isfinite(dv))
        return IW_ERR_GENERAL;
    const gp_Vec2d by(du, dv);
    // In place only where nothing else holds the curve (an OCCT edge's own trim stays as it was).
    const Handle(Geom2d_Curve)& curve = geometry.curve2d;
    if (curve->GetRefCount() == 1 &&
        (curve->IsKind(STANDARD_TYPE(Geom2d_Line)) || curve->IsKind(STANDARD_TYPE(Geom2d_Conic)) ||
         curve->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve))))
        geometry.curve2d->Translate(by);
    else
        geometry.curve2d = Handle(Geom2d_Curve)::DownCast(curve->Translated(by));
    geometry.nurbs.Forget();
    IwGeometryChanged(geometry);
    return IW_SUCCESS;
}
