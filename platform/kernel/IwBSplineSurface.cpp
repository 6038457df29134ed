// GCC 12 misreads the row table of OCCT's two-dimensional arrays as overrun.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include "platform/kernel/IwBSplineSurface.h"

#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctNLib.h"

#include <BSplCLib.hxx>
#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>

IwSurface* IwBSplineSurface::Copy(IwContext& context) const
{
    auto* copy = new IwBSplineSurface(context, Geometry().Clone());
    const_cast<IwBSplineSurface*>(this)->CarryAttributesTo(*copy);
    return copy;
}

// The result is a plain B-spline surface object whatever the class of the source, and carries the
// source's attributes. Null when trimming to the domain yields no surface.
IwBSplineSurface* IwBSplineSurface::CreateTrimmed(IwContext& context, const IwSurface& source,
                                                 const IwExtent2d& domain)
{
    IwSurfaceGeometry trimmed = source.Geometry().Trimmed(domain);
    if (trimmed.surface.IsNull())
        return nullptr;
    auto* surface = new IwBSplineSurface(context, std::move(trimmed));
    const_cast<IwSurface&>(source).CarryAttributesTo(*surface);
    return surface;
}

namespace
{
// An exact surface as a B-spline over its own parameters, within a ten-millionth
// of its size; null when the approximation does not reach that.
Handle(Geom_BSplineSurface) OverOwnParameters(const IwSurfaceGeometry& geometry)
{
    const IwExtent2d& d = geometry.domain;
    // Bounding comes first because surfaces such as cylinders are infinite, and neither a box nor
    // an approximation could be made of them.
    Handle(Geom_Surface) bounded =
        new Geom_RectangularTrimmedSurface(geometry.surface, d.u.min, d.u.max, d.v.min, d.v.max);
    Bnd_Box box;
    BndLib_AddSurface::Add(GeomAdaptor_Surface(bounded), 0, box);
    // SquareExtent is the squared diagonal of the box. A diagonal of 1000 gives a tolerance of
    // 1e-4; for one of 0.1 the product 1e-8 is raised to OCCT's confusion distance of 1e-7.
    const double tolerance = std::max(Precision::Confusion(), 1e-7 * std::sqrt(box.SquareExtent()));
    // Asks for C2 continuity in both directions, with degrees up to 9 and at most 100 segments.
    GeomConvert_ApproxSurface approximation(bounded, tolerance, GeomAbs_C2, GeomAbs_C2, 9, 9, 100, 1);
    // A result can exist without meeting the tolerance, so the error reached is tested as well;
    // the negated form also refuses NaN.
    if (!approximation.HasResult() || !(approximation.MaxError() <= tolerance))
        return nullptr;
    return approximation.Surface();
}
} // namespace

IwStatus IwBSplineSurface::Reparameterize(const IwExtent2d& domain)
{
    // Each side of the new domain must have a positive length, or the knots would collapse or run
    // backwards; NaN fails the same test.
    if (Geometry().Nurbs().IsNull() || !(domain.u.max > domain.u.min) || !(domain.v.max > domain.v.min))
        return IW_ERR_GENERAL;
    try
    {
        // The B-spline form of an exact surface other than a plane runs with
        // other parameters (the rational arcs of a circle do not follow its
        // angle): mapping its knots would move the surface away from trims
        // given in the surface's own parameters.
        Handle(Geom_BSplineSurface) nurbs =
            IsAnalytic() && !IsKindOf(IW_TYPE_PLANE)
                ? OverOwnParameters(Geometry())
                : Handle(Geom_BSplineSurface)::DownCast(Geometry().Nurbs()->Copy());
        if (nurbs.IsNull())
            return IW_ERR_GENERAL;
        // Copies of the knot arrays, since they are rescaled in place before being set back.
        TColStd_Array1OfReal uKnots = nurbs->UKnots(), vKnots = nurbs->VKnots();
        // The mapping is linear and leaves multiplicities and poles alone: knots 0, 1, 4 mapped to
        // 10 to 18 become 10, 12, 18. The shape stays the same and only its parameters change.
        BSplCLib::Reparametrize(domain.u.min, domain.u.max, uKnots);
        BSplCLib::Reparametrize(domain.v.min, domain.v.max, vKnots);
        nurbs->SetUKnots(uKnots);
        nurbs->SetVKnots(vKnots);
        // Everything OCCT may refuse has been done by now on a separate surface, so an exception
        // leaves the old geometry whole. Surface, kept form and domain must change together before
        // the notice is given.
        Geometry().surface = nurbs;
        Geometry().nurbs.Keep(nurbs);
        Geometry().domain = domain;
        IwGeometryChanged(Geometry());
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

long IwBSplineSurface::GetDegreeU() const
{
    const Handle(Geom_BSplineSurface)& nurbs = Geometry().Nurbs();
    return nurbs.IsNull() ? 0 : nurbs->UDegree();
}

long IwBSplineSurface::GetDegreeV() const
{
    const Handle(Geom_BSplineSurface)& nurbs = Geometry().Nurbs();
    return nurbs.IsNull() ? 0 : nurbs->VDegree();
}

namespace
{
// The geometry of a record over its whole domain; false when the record is not a valid surface.
bool RecordGeometry(const NLibSurface& record, IwSurfaceGeometry& geometry)
{
    // A null conversion returns before the output is touched.
    Handle(Geom_BSplineSurface) surface = FromNLib(record);
    if (surface.IsNull())
        return false;
    // The domain is read from the surface itself, so knots and domain agree from the start.
    surface->Bounds(geometry.domain.u.min, geometry.domain.u.max, geometry.domain.v.min, geometry.domain.v.max);
    geometry.surface = surface;
    return true;
}
}

IwBSplineSurface* IwBSplineSurface::CreateFromRecord(IwContext& context, const NLibSurface& record)
{
    IwSurfaceGeometry geometry;
    return RecordGeometry(record, geometry) ? new IwBSplineSurface(context, std::move(geometry)) : nullptr;
}

// Replaces the shape but keeps the object; an invalid record leaves the present geometry in place.
IwStatus IwBSplineSurface::SetFromGwNurbs(const NLibSurface& record)
{
    IwSurfaceGeometry geometry;
    if (!RecordGeometry(record, geometry))
        return IW_ERR_GENERAL;
    Geometry() = std::move(geometry);
    IwGeometryChanged(Geometry());
    return IW_SUCCESS;
}

void IwBSplineSurface::GetControlPoints(long& countU, long& countV, IwTArray<IwPoint3d>& points) const
{
    // Zeroed first, so a surface without a B-spline form reports 0 by 0 points.
    countU = countV = 0;
    const Handle(Geom_BSplineSurface)& nurbs = Geometry().Nurbs();
    if (nurbs.IsNull())
        return;
    countU = nurbs->NbUPoles();
    countV = nurbs->NbVPoles();
    // U runs fastest: a net of 3 by 2 is listed as (1,1), (2,1), (3,1), (1,2), (2,2), (3,2). The
    // points are added after whatever the array already holds.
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
    // With a size of 1 in both directions a parameter step equals a length, which is how OCCT's
    // own plane is parametrised.
    if (size.x == 1 && size.y == 1)
    {
        const gp_Ax3 axis(ToOcct(frame.GetOrigin()), gp_Dir(ToOcct(frame.GetZAxis()).XYZ()),
                          gp_Dir(ToOcct(frame.GetXAxis()).XYZ()));
        geometry.surface = new Geom_Plane(axis);
        return geometry;
    }
    // The size scales parameters to lengths: with size.x 10, u = 0.5 lies 5 along the x axis from
    // the origin.
    auto at = [&](double u, double v) {
        return ToOcct(frame.GetOrigin() + frame.GetXAxis() * (u * size.x) + frame.GetYAxis() * (v * size.y));
    };
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    // The first pole index follows u and the second v, in step with the knots below; swapping them
    // would transpose the patch.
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
    // Degree 1 with multiplicity 2 at both ends is clamped, so the patch meets its four corner
    // poles exactly and is linear between them.
    mults.Init(2);
    geometry.surface = new Geom_BSplineSurface(poles, uKnots, vKnots, mults, mults, 1, 1);
    return geometry;
}
}

// The frame and size are kept beside the geometry, because the surface built from them does not
// hold them in that form.
IwPlane::IwPlane(IwContext& context, const IwAxis2Placement& frame, const IwPoint2d& size, const IwExtent2d& domain)
    : IwBSplineSurface(context, PlaneGeometry(frame, size, domain)), m_frame(frame), m_size(size)
{
}

// Checks the frame, size and domain before building. A negative size passes and runs the parameter
// against its axis, while zero would flatten the patch to a line or a point.
IwStatus IwPlane::CreatePlane(IwContext& context, const IwAxis2Placement& frame, const IwPoint2d& size,
                              const IwExtent2d& domain, IwPlane*& plane)
{
    plane = nullptr;
    // The frame keeps unit axes; a zero or parallel axis stays zero.
    const auto unit = [](const IwVector3d& axis) { return std::abs(axis.Length() - 1) < 1e-9; };
    const auto finite = [](double value) { return std::isfinite(value); };
    // The ordering test alone would let an infinite bound through, so both bounds are tested for
    // being finite too.
    const auto rectangle = [&](const IwExtent1d& side)
    { return finite(side.min) && finite(side.max) && side.max > side.min; };
    if (!unit(frame.GetXAxis()) || !unit(frame.GetYAxis()) || !finite(frame.GetOrigin().x) ||
        !finite(frame.GetOrigin().y) || !finite(frame.GetOrigin().z) || !finite(size.x) || !finite(size.y) ||
        size.x == 0 || size.y == 0 || !rectangle(domain.u) || !rectangle(domain.v))
        return IW_ERR_GENERAL;
    try
    {
        plane = new IwPlane(context, frame, size, domain);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        // The plane pointer is still null here, as the assignment is not reached when construction
        // throws.
        return IW_ERR_GENERAL;
    }
}

// Overridden so that the copy is again an IwPlane with a frame and size, which the base class's
// copy would not give.
IwSurface* IwPlane::Copy(IwContext& context) const
{
    auto* copy = new IwPlane(context, m_frame, m_size, GetNaturalUVDomain());
    const_cast<IwPlane*>(this)->CarryAttributesTo(*copy);
    return copy;
}
