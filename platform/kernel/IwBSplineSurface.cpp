// GCC 12 misreads the row table of OCCT's two-dimensional arrays as overrun.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "kernel/IwBSplineSurface.h"

#include "kernel/occt/OcctGeometry.h"
#include "kernel/occt/OcctNLib.h"

#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#pragma GCC diagnostic pop

IwSurface* IwBSplineSurface::Copy(IwContext& context) const
{
    auto* copy = new IwBSplineSurface(context, Geometry().Clone());
    const_cast<IwBSplineSurface*>(this)->CarryAttributesTo(*copy);
    return copy;
}

long IwBSplineSurface::GetDegreeU() const
{
    return Geometry().Nurbs()->UDegree();
}

long IwBSplineSurface::GetDegreeV() const
{
    return Geometry().Nurbs()->VDegree();
}

IwStatus IwBSplineSurface::SetFromGwNurbs(const NLibSurface& record)
{
    Handle(Geom_BSplineSurface) surface = FromNLib(record);
    if (surface.IsNull())
        return IW_ERR_GENERAL;
    IwSurfaceGeometry geometry;
    surface->Bounds(geometry.domain.u.min, geometry.domain.u.max, geometry.domain.v.min, geometry.domain.v.max);
    geometry.surface = surface;
    Geometry() = std::move(geometry);
    return IW_SUCCESS;
}

void IwBSplineSurface::GetControlPoints(long& countU, long& countV, IwTArray<IwPoint3d>& points) const
{
    const Handle(Geom_BSplineSurface)& nurbs = Geometry().Nurbs();
    countU = nurbs->NbUPoles();
    countV = nurbs->NbVPoles();
    for (int j = 1; j <= countV; ++j)
        for (int i = 1; i <= countU; ++i)
            points.Add(FromOcct(nurbs->Pole(i, j).XYZ()));
}

namespace
{
// The plane's exact geometry: an OCCT plane when its parameters are lengths,
// otherwise the bilinear patch over its domain (a plane is its own B-spline).
IwSurfaceGeometry PlaneGeometry(const IwAxis2Placement& frame, const IwPoint2d& size, const IwExtent2d& domain)
{
    IwSurfaceGeometry geometry;
    geometry.domain = domain;
    if (size.x == 1 && size.y == 1)
    {
        const gp_Ax3 axis(ToOcct(frame.GetOrigin()), gp_Dir(ToOcct(frame.GetZAxis()).XYZ()),
                          gp_Dir(ToOcct(frame.GetXAxis()).XYZ()));
        geometry.surface = new Geom_Plane(axis);
        return geometry;
    }
    auto at = [&](double u, double v) {
        return ToOcct(frame.GetOrigin() + frame.GetXAxis() * (u * size.x) + frame.GetYAxis() * (v * size.y));
    };
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = at(domain.u.min, domain.v.min);
    poles(2, 1) = at(domain.u.max, domain.v.min);
    poles(1, 2) = at(domain.u.min, domain.v.max);
    poles(2, 2) = at(domain.u.max, domain.v.max);
    TColStd_Array1OfReal uKnots(1, 2), vKnots(1, 2);
    uKnots(1) = domain.u.min;
    uKnots(2) = domain.u.max;
    vKnots(1) = domain.v.min;
    vKnots(2) = domain.v.max;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(2);
    geometry.surface = new Geom_BSplineSurface(poles, uKnots, vKnots, mults, mults, 1, 1);
    return geometry;
}
}

IwPlane::IwPlane(IwContext& context, const IwAxis2Placement& frame, const IwPoint2d& size, const IwExtent2d& domain)
    : IwBSplineSurface(context, PlaneGeometry(frame, size, domain)), m_frame(frame), m_size(size)
{
}

IwSurface* IwPlane::Copy(IwContext& context) const
{
    auto* copy = new IwPlane(context, m_frame, m_size, GetNaturalUVDomain());
    const_cast<IwPlane*>(this)->CarryAttributesTo(*copy);
    return copy;
}
