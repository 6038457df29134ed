/*
 * Carries curves, surfaces, boxes and frames between OCCT and the kernel's own types. The
 * factories look at the OCCT class of the geometry: lines and planes get kernel classes of their
 * own, and whatever else comes goes into a B-spline object that keeps the OCCT handle. In-place
 * changes draw their stamps from one counter shared by curves and surfaces, so stamps of both
 * kinds can be compared with each other and with the current revision.
 */
#include "platform/kernel/occt/OcctGeometry.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"

#include <Bnd_Box.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>

#include <atomic>
#include <cstdint>

namespace
{
std::atomic<std::uint64_t> s_geometryRevision{0};
}

std::uint64_t IwGeometryRevision()
{
    return s_geometryRevision.load();
}

void IwGeometryChanged(IwCurveGeometry& geometry)
{
    // The atomic increment returns the value it made, so changes on two threads get different
    // stamps; the first is 1, which leaves 0 for geometry never changed in place.
    geometry.changed = ++s_geometryRevision;
}

void IwGeometryChanged(IwSurfaceGeometry& geometry)
{
    geometry.changed = ++s_geometryRevision;
}

IwStatus ExtentFromOcctBox(const Bnd_Box& occt, IwExtent3d& box)
{
    // Bnd_Box::Get throws on a void box, so this test must come first; box is then left as it was.
    if (occt.IsVoid())
        return IW_ERR_GENERAL;
    double x0, y0, z0, x1, y1, z1;
    occt.Get(x0, y0, z0, x1, y1, z1);
    box.Add({x0, y0, z0});
    box.Add({x1, y1, z1});
    return IW_SUCCESS;
}

IwCurveGeometry& OcctGeometry(IwCurve& curve)
{
    // Nothing is stamped here: whoever alters the shape through this reference has to call
    // IwGeometryChanged.
    return curve.Geometry();
}

const IwCurveGeometry& OcctGeometry(const IwCurve& curve)
{
    return curve.Geometry();
}

IwSurfaceGeometry& OcctGeometry(IwSurface& surface)
{
    return surface.Geometry();
}

const IwSurfaceGeometry& OcctGeometry(const IwSurface& surface)
{
    return surface.Geometry();
}

IwCurve* MakeIwCurve(IwContext& context, const Handle(Geom_Curve) & curve, double first, double last)
{
    IwCurveGeometry geometry;
    // A trimmed curve's basis carries the exact form; the interval holds the trim.
    Handle(Geom_Curve) basis = curve;
    // A trimmed curve shares its basis curve's parameters, so first and last stay valid on the
    // basis.
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(basis))
        basis = trimmed->BasisCurve();
    geometry.curve3d = basis;
    geometry.interval = {first, last};
    if (basis->IsKind(STANDARD_TYPE(Geom_Line)))
        return new IwLine(context, std::move(geometry));
    return new IwBSplineCurve(context, std::move(geometry));
}

IwCurve* MakeIwCurve2d(IwContext& context, const Handle(Geom2d_Curve) & curve, double first, double last)
{
    IwCurveGeometry geometry;
    geometry.curve2d = curve;
    geometry.interval = {first, last};
    if (curve->IsKind(STANDARD_TYPE(Geom2d_Line)))
        return new IwLine(context, std::move(geometry));
    return new IwBSplineCurve(context, std::move(geometry));
}

IwSurface* MakeIwSurface(IwContext& context, const Handle(Geom_Surface) & surface, const IwExtent2d& domain)
{
    if (auto plane = Handle(Geom_Plane)::DownCast(surface))
    {
        // The plane's u and v run along these X and Y directions; passing both keeps domain valid
        // even for a left-handed frame.
        const gp_Ax3& axis = plane->Position();
        return new IwPlane(context,
                           IwAxis2Placement(FromOcct(axis.Location().XYZ()),
                                            FromOcct(axis.XDirection().XYZ()),
                                            FromOcct(axis.YDirection().XYZ())),
                           {1, 1}, domain);
    }
    IwSurfaceGeometry geometry;
    geometry.surface = surface;
    geometry.domain = domain;
    return new IwBSplineSurface(context, std::move(geometry));
}

gp_Ax2 ToOcct(const IwAxis2Placement& axis)
{
    return gp_Ax2(ToOcct(axis.GetOrigin()), gp_Dir(ToOcct(axis.GetZAxis()).XYZ()),
                  gp_Dir(ToOcct(axis.GetXAxis()).XYZ()));
}

IwAxis2Placement FromOcct(const gp_Ax2& axis)
{
    return IwAxis2Placement(FromOcct(axis.Location().XYZ()), FromOcct(axis.XDirection().XYZ()),
                            FromOcct(axis.YDirection().XYZ()));
}

IwStatus UnitNormal(const gp_Vec& du, const gp_Vec& dv, IwVector3d& normal)
{
    const gp_Vec n = du.Crossed(dv);
    const double length = n.Magnitude();
    // Refuses a zero cross product before the division; for du (2,0,0) and dv (0,3,0) the length
    // is 6 and the normal (0,0,1).
    if (length <= 1e-300)
        return IW_ERR_GENERAL;
    // As gp_Vec::Normalized divides, with the length taken once.
    normal = FromOcct(n.XYZ().Divided(length));
    return IW_SUCCESS;
}
