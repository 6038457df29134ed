#include "platform/kernel/IwAnalyticSurfaces.h"

#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <ShapeCustom_Surface.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>

namespace
{

double AbsoluteTolerance(const IwSurface& surface, double factor)
{
    IwExtent3d box;
    const double size = surface.CalcBoundingBox(box) == IW_SUCCESS ? box.GetDiagonalLength() : 0;
    return factor * 1e-6 * std::max(1.0, size);
}

// The surface's exact form when it is elementary, else the analytic surface its B-spline form is close to.
Handle(Geom_Surface) Analytic(const IwSurface& surface, double factor)
{
    if (surface.IsEmpty())
        return nullptr;
    Handle(Geom_Surface) exact = OcctGeometry(surface).surface;
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(exact))
        exact = trimmed->BasisSurface();
    if (exact->IsKind(STANDARD_TYPE(Geom_ElementarySurface)))
        return exact;
    const Handle(Geom_BSplineSurface)& nurbs = OcctGeometry(surface).Nurbs();
    if (nurbs.IsNull())
        return nullptr;
    return ShapeCustom_Surface(nurbs)
        .ConvertToAnalytical(AbsoluteTolerance(surface, factor), false);
}

// The extent of the surface along the axis, from a grid over its natural domain.
void AxialRange(const IwSurface& surface, const gp_Ax1& axis, double& low, double& high)
{
    const IwExtent2d d = surface.GetNaturalUVDomain();
    low = 1e300;
    high = -1e300;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
        {
            IwPoint3d p;
            if (surface.EvaluatePoint({d.u.min + d.u.GetLength() * i / 4, d.v.min + d.v.GetLength() * j / 4},
                                      p) != IW_SUCCESS)
                continue;
            const double z = gp_Vec(axis.Location(), ToOcct(p)).Dot(gp_Vec(axis.Direction()));
            low = std::min(low, z);
            high = std::max(high, z);
        }
}

// The frame of the position moved along its axis.
IwAxis2Placement Moved(const gp_Ax3& position, double along)
{
    const gp_Pnt origin = position.Location().Translated(gp_Vec(position.Direction()) * along);
    return IwAxis2Placement(FromOcct(origin.XYZ()), FromOcct(position.XDirection().XYZ()),
                            FromOcct(position.YDirection().XYZ()));
}

template <class Recognise> bool Guarded(Recognise recognise)
{
    try
    {
        return recognise();
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}

} // namespace

bool IwPlaneForm::IsNurbSurfacePlane(const IwSurface& surface, IwPlaneForm& plane, double tolerance)
{
    return Guarded(
        [&]
        {
            Handle(Geom_Surface) analytic = Analytic(surface, tolerance);
            gp_Ax3 position;
            if (auto exact = Handle(Geom_Plane)::DownCast(analytic))
                position = exact->Position();
            else if (analytic.IsNull() || !analytic->IsKind(STANDARD_TYPE(Geom_ElementarySurface)))
            {
                GeomLib_IsPlanarSurface planar(OcctGeometry(surface).surface,
                                               AbsoluteTolerance(surface, tolerance));
                if (!planar.IsPlanar())
                    return false;
                position = planar.Plan().Position();
            }
            else
                return false;
            // z along the surface's own normal.
            const IwExtent2d d = surface.GetNaturalUVDomain();
            IwVector3d normal;
            if (surface.EvaluateNormal({(d.u.min + d.u.max) / 2, (d.v.min + d.v.max) / 2}, normal) ==
                    IW_SUCCESS &&
                gp_Vec(normal.x, normal.y, normal.z).Dot(gp_Vec(position.Direction())) < 0)
                position.YReverse();
            plane.axis =
                IwAxis2Placement(FromOcct(position.Location().XYZ()), FromOcct(position.XDirection().XYZ()),
                                 FromOcct(position.YDirection().XYZ()));
            return true;
        });
}

bool IwCylinder::IsNurbSurfaceCylinder(const IwSurface& surface, IwCylinder& cylinder, double tolerance)
{
    return Guarded(
        [&]
        {
            auto analytic = Handle(Geom_CylindricalSurface)::DownCast(Analytic(surface, tolerance));
            if (analytic.IsNull())
                return false;
            double low = 0, high = 0;
            AxialRange(surface, analytic->Axis(), low, high);
            cylinder.axis = Moved(analytic->Position(), low);
            cylinder.radius = analytic->Radius();
            cylinder.height = high - low;
            return true;
        });
}

bool IwCone::IsNurbSurfaceCone(const IwSurface& surface, IwCone& cone, double tolerance)
{
    return Guarded(
        [&]
        {
            auto analytic = Handle(Geom_ConicalSurface)::DownCast(Analytic(surface, tolerance));
            if (analytic.IsNull())
                return false;
            double low = 0, high = 0;
            AxialRange(surface, analytic->Axis(), low, high);
            const double angle = analytic->SemiAngle();
            cone.axis = Moved(analytic->Position(), low);
            cone.radius = analytic->RefRadius() + low * std::tan(angle);
            cone.halfAngleDegrees = angle * 180 / M_PI;
            cone.height = high - low;
            return true;
        });
}

bool IwSphere::IsNurbSurfaceSphere(const IwSurface& surface, IwSphere& sphere, double tolerance)
{
    return Guarded(
        [&]
        {
            auto analytic = Handle(Geom_SphericalSurface)::DownCast(Analytic(surface, tolerance));
            if (analytic.IsNull())
                return false;
            sphere.axis = Moved(analytic->Position(), 0);
            sphere.radius = analytic->Radius();
            return true;
        });
}
