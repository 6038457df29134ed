#include "platform/kernel/IwSurfOfRevolution.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomAbs_Shape.hxx>
#include <Geom_Curve.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>

#include <cmath>
#include <numbers>

namespace
{
Handle(Geom_Surface) Basis(const IwSurface& surface)
{
    if (surface.IsEmpty())
        return {};
    Handle(Geom_Surface) basis = OcctGeometry(surface).surface;
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
        basis = trimmed->BasisSurface();
    return basis;
}

// Every elementary surface but the plane turns its meridian about the z axis of its position.
bool IsRevolved(const Handle(Geom_Surface) & basis)
{
    return !basis.IsNull() && (basis->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)) ||
                               (basis->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) &&
                                !basis->IsKind(STANDARD_TYPE(Geom_Plane))));
}

gp_Ax1 AxisOf(const Handle(Geom_Surface) & basis)
{
    if (auto revolved = Handle(Geom_SurfaceOfRevolution)::DownCast(basis))
        return revolved->Axis();
    return Handle(Geom_ElementarySurface)::DownCast(basis)->Axis();
}

// The axis about which u turns the surface right-handed: an elementary surface on a left-handed frame
// turns the other way about its main direction.
gp_Ax1 TurningAxisOf(const Handle(Geom_Surface) & basis)
{
    const auto elementary = Handle(Geom_ElementarySurface)::DownCast(basis);
    return elementary.IsNull() || elementary->Position().Direct() ? AxisOf(basis) : AxisOf(basis).Reversed();
}

double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}
} // namespace

bool IwSurfOfRevolution::IsSurfOfRevolution(const IwSurface& surface)
{
    return IsRevolved(Basis(surface));
}

IwStatus IwSurfOfRevolution::CreateCanonical(IwContext& context, const IwCurve& profile, const IwPoint3d& axisPoint,
                                             const IwVector3d& axisDirection, const IwExtent1d& angles,
                                             IwSurface*& surface)
{
    surface = nullptr;
    const IwCurveGeometry& curve = OcctGeometry(profile);
    // A turn stored as 2 pi may come a rounding step longer.
    constexpr double c_Turn = 2 * std::numbers::pi * (1 + 1e-14);
    if (curve.curve3d.IsNull() || axisDirection.Length() < 1e-12 || !(angles.min < angles.max) ||
        !(angles.GetLength() <= c_Turn) || !std::isfinite(angles.min) || !std::isfinite(angles.max))
        return IW_ERR_GENERAL;
    try
    {
        // OCCT's revolved surface takes the angle as its u and the curve's own parameter as its v, the
        // point at (u, v) being the curve's point turned right-handed about the axis, which are the
        // kernel's parameters.
        const gp_Ax1 axis(ToOcct(axisPoint), gp_Dir(axisDirection.x, axisDirection.y, axisDirection.z));
        surface = MakeIwSurface(context, new Geom_SurfaceOfRevolution(curve.curve3d, axis),
                                {angles, curve.interval});
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwSurfOfRevolution::GetProfile(IwContext& context, const IwSurface& surface, IwCurve*& profile,
                                        IwPoint3d& axisPoint, IwVector3d& axisDirection, IwExtent1d& angles)
{
    profile = nullptr;
    const Handle(Geom_Surface) basis = Basis(surface);
    if (!IsRevolved(basis))
        return IW_ERR_GENERAL;
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    try
    {
        // The meridian at u = 0 keeps the surface's v as its parameter (a revolved surface's is a copy of
        // its basis curve).
        const Handle(Geom_Curve) meridian = basis->UIso(0);
        if (meridian.IsNull())
            return IW_ERR_GENERAL;
        profile = MakeIwCurve(context, meridian, domain.v.min, domain.v.max);
        const gp_Ax1 axis = TurningAxisOf(basis);
        axisPoint = FromOcct(axis.Location().XYZ());
        axisDirection = FromOcct(axis.Direction().XYZ());
        angles = domain.u;
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        delete profile;
        profile = nullptr;
        return IW_ERR_GENERAL;
    }
}

IwStatus IwSurfOfRevolution::GetCanonical(IwContext& context, const IwSurface& surface, double tolerance,
                                          IwBSplineCurve*& profile, IwPoint3d& axisPoint,
                                          IwVector3d& axisDirection, double& startAngle, double& endAngle)
{
    profile = nullptr;
    const Handle(Geom_Surface) basis = Basis(surface);
    if (!IsRevolved(basis))
        return IW_ERR_GENERAL;
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    try
    {
        Handle(Geom_Curve) meridian = basis->UIso(domain.u.min);
        if (meridian.IsNull())
            return IW_ERR_GENERAL;
        meridian = new Geom_TrimmedCurve(meridian, domain.v.min, domain.v.max);
        // The profile keeps the surface's v parameters, so that an approximation revolved
        // over the same domain lines up with the faces' trims.
        GeomConvert_ApproxCurve approx(meridian, tolerance, GeomAbs_C2, 64, 3);
        if (!approx.HasResult() || approx.MaxError() > tolerance)
            return IW_ERR_GENERAL;
        const Handle(Geom_BSplineCurve) nonRational = approx.Curve();
        profile = static_cast<IwBSplineCurve*>(
            MakeIwCurve(context, nonRational, nonRational->FirstParameter(), nonRational->LastParameter()));
        const gp_Ax1 axis = AxisOf(basis);
        axisPoint = FromOcct(axis.Location().XYZ());
        axisDirection = FromOcct(axis.Direction().XYZ());
        startAngle = Degrees(domain.u.min);
        endAngle = Degrees(domain.u.max);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        delete profile;
        profile = nullptr;
        return IW_ERR_GENERAL;
    }
}
