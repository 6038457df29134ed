/*
 * Evaluates, bounds, trims and copies a parametric surface held as an OCCT surface handle plus the
 * parameter rectangle it is used over. The queries that need OCCT refuse an empty surface first
 * and turn Standard_Failure into IW_ERR_GENERAL. Trimming does not cut the exact form: it cuts a
 * copy of the B-spline form that Nurbs() supplies and puts the result in place of the old
 * geometry, so a trimmed cylinder is a B-spline from then on.
 */
#include "platform/kernel/IwSurface.h"

#include "platform/kernel/occt/OcctBSplineForm.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctKnotTolerance.h"
#include "platform/kernel/occt/OcctSurfaceEvaluation.h"

#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <array>
#include <cmath>

// Moving the geometry in does not copy the OCCT object behind its handle, so a caller that wants
// an independent surface must pass a clone, as Copy does.
IwSurface::IwSurface(IwContext& context, IwSurfaceGeometry geometry)
    : IwAObject(context), m_geometry(std::move(geometry))
{
}

IwSurface::IwSurface(IwContext& context)
    : IwAObject(context), m_geometry()
{
}

IwSurface::~IwSurface() = default;

bool IwSurface::IsEmpty() const
{
    return m_geometry->surface.IsNull();
}

IwExtent2d IwSurface::GetNaturalUVDomain() const
{
    return m_geometry->domain;
}

IwStatus IwSurface::EvaluatePoint(const IwPoint2d& uv, IwPoint3d& point) const
{
    if (IsEmpty())
        return IW_ERR_GENERAL;
    try
    {
        const gp_Pnt2d param(uv.x, uv.y);
        gp_Pnt p;
        SurfaceD0(m_geometry->surface, &param, 1, &p);
        point = FromOcct(p.XYZ());
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwSurface::EvaluatePoints(const IwPoint2d* uvs, std::size_t count, IwPoint3d* points) const
{
    if (IsEmpty())
        return IW_ERR_GENERAL;
    try
    {
        // In chunks through small buffers of OCCT points.
        constexpr std::size_t kChunk = 64;
        std::array<gp_Pnt2d, kChunk> params;
        std::array<gp_Pnt, kChunk> chunk;
        // For 150 points the chunks hold 64, 64 and 22; a count of 0 skips the loop and succeeds.
        // Results are copied out only after a whole chunk is evaluated, so a failure leaves just
        // the earlier chunks written.
        for (std::size_t first = 0; first < count; first += kChunk)
        {
            const std::size_t n = std::min(kChunk, count - first);
            for (std::size_t i = 0; i < n; ++i)
                params[i].SetCoord(uvs[first + i].x, uvs[first + i].y);
            SurfaceD0(m_geometry->surface, params.data(), n, chunk.data());
            for (std::size_t i = 0; i < n; ++i)
                points[first + i] = FromOcct(chunk[i].XYZ());
        }
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwSurface::EvaluateDerivatives(const IwPoint2d& uv, IwPoint3d& point, IwVector3d derivatives[5]) const
{
    if (IsEmpty())
        return IW_ERR_GENERAL;
    try
    {
        gp_Pnt p;
        gp_Vec d[5];
        // OCCT returns d2/dv2 before d2/dudv, the reverse of the order the header promises, so the
        // last two slots are passed swapped.
        m_geometry->surface->D2(uv.x, uv.y, p, d[0], d[1], d[2], d[4], d[3]);
        point = FromOcct(p.XYZ());
        for (int i = 0; i < 5; ++i)
            derivatives[i] = FromOcct(d[i].XYZ());
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwSurface::EvaluateNormal(const IwPoint2d& uv, IwVector3d& normal) const
{
    if (IsEmpty())
        return IW_ERR_GENERAL;
    try
    {
        gp_Pnt p;
        gp_Vec du, dv;
        m_geometry->surface->D1(uv.x, uv.y, p, du, dv);
        // The order du, dv fixes the side the normal points to. Where du vanishes, as at a
        // sphere's pole, the cross product gives no direction.
        return UnitNormal(du, dv, normal);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwSurface::CalcBoundingBox(IwExtent3d& box) const
{
    // Reset first, so an early error leaves a default box and not the caller's old values.
    box = IwExtent3d();
    if (IsEmpty())
        return IW_ERR_GENERAL;
    const IwExtent2d& d = m_geometry->domain;
    try
    {
        Bnd_Box occt;
        // The domain has to be given because a plane or cylinder has no end of its own in OCCT.
        // The tolerance of 0 adds no margin to the box.
        BndLib_AddSurface::AddOptimal(GeomAdaptor_Surface(m_geometry->surface), d.u.min, d.u.max, d.v.min,
                                      d.v.max, 0, occt);
        return ExtentFromOcctBox(occt, box);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwSurfaceGeometry IwSurfaceGeometry::Trimmed(const IwExtent2d& part) const
{
    IwSurfaceGeometry trimmed;
    // Written as negated comparisons so that NaN limits fail too. With u from 0 to 10, a part from
    // 2 to 5 passes, while 5 to 5 and 8 to 12 give the empty result.
    if (Nurbs().IsNull() || !(part.u.max > part.u.min) || !(part.v.max > part.v.min) ||
        part.u.min < domain.u.min || part.u.max > domain.u.max || part.v.min < domain.v.min ||
        part.v.max > domain.v.max)
        return trimmed;
    try
    {
        // Segment changes its object in place, and Nurbs() may hand out the very surface stored
        // here, so the cut is made on a copy.
        Handle(Geom_BSplineSurface) segment = Handle(Geom_BSplineSurface)::DownCast(Nurbs()->Copy());
        segment->Segment(part.u.min, part.u.max, part.v.min, part.v.max, KnotTolerance(segment->UKnots()),
                         KnotTolerance(segment->VKnots()));
        // Read back from the cut surface, since Segment may settle on an existing knot within the
        // tolerance instead of the exact limit asked for.
        segment->Bounds(trimmed.domain.u.min, trimmed.domain.u.max, trimmed.domain.v.min, trimmed.domain.v.max);
        trimmed.surface = segment;
        trimmed.nurbs.Keep(segment);
    }
    catch (const Standard_Failure&)
    {
        trimmed = IwSurfaceGeometry();
    }
    return trimmed;
}

IwStatus IwSurface::TrimWithDomain(const IwExtent2d& domain)
{
    // Built aside first, so a refused rectangle leaves the surface as it was.
    IwSurfaceGeometry trimmed = m_geometry->Trimmed(domain);
    if (trimmed.surface.IsNull())
        return IW_ERR_GENERAL;
    *m_geometry = std::move(trimmed);
    IwGeometryChanged(*m_geometry);
    return IW_SUCCESS;
}

IwSurface* IwSurface::Copy(IwContext& context) const
{
    auto* copy = new IwSurface(context, m_geometry->Clone());
    const_cast<IwSurface*>(this)->CarryAttributesTo(*copy);
    return copy;
}

// The B-spline form is left out, so the copy derives its own from its own OCCT object. An empty
// geometry clones to an empty one that still carries the domain.
IwSurfaceGeometry IwSurfaceGeometry::Clone() const
{
    IwSurfaceGeometry copy;
    if (!surface.IsNull())
        copy.surface = Handle(Geom_Surface)::DownCast(surface->Copy());
    copy.domain = domain;
    return copy;
}

namespace
{
// OCCT trims periodic surfaces by reversing and trimming again until the bounds are in order, which
// never ends on bounds that are not numbers; such a domain has no B-spline form.
bool DomainUsable(const IwExtent2d& domain)
{
    return std::isfinite(domain.u.min) && std::isfinite(domain.u.max) && std::isfinite(domain.v.min) &&
           std::isfinite(domain.v.max) && domain.u.max > domain.u.min && domain.v.max > domain.v.min;
}

Handle(Geom_BSplineSurface) BuildNurbs(const Handle(Geom_Surface) & surface, const IwExtent2d& domain)
{
    Handle(Geom_BSplineSurface) nurbs = Handle(Geom_BSplineSurface)::DownCast(surface);
    double u0, u1, v0, v1;
    if (!nurbs.IsNull())
        nurbs->Bounds(u0, u1, v0, v1);
    // Limits are compared exactly: a B-spline already spanning the domain goes on as the same
    // object, and anything else is trimmed and converted.
    if (nurbs.IsNull() || u0 != domain.u.min || u1 != domain.u.max || v0 != domain.v.min ||
        v1 != domain.v.max)
        nurbs = OcctBSplineForm(new Geom_RectangularTrimmedSurface(surface, domain.u.min, domain.u.max,
                                                                    domain.v.min, domain.v.max));
    // The form the kernel shows is clamped: a periodic net would count its poles differently.
    if (nurbs->IsUPeriodic() || nurbs->IsVPeriodic())
    {
        // This may still be the surface's own object, which must keep its periodicity, so the
        // change is made on a copy.
        nurbs = Handle(Geom_BSplineSurface)::DownCast(nurbs->Copy());
        if (nurbs->IsUPeriodic())
            nurbs->SetUNotPeriodic();
        if (nurbs->IsVPeriodic())
            nurbs->SetVNotPeriodic();
        // Cutting to the domain repeats the end knots, so the end poles are the edges.
        nurbs->Segment(domain.u.min, domain.u.max, domain.v.min, domain.v.max, KnotTolerance(nurbs->UKnots()),
                       KnotTolerance(nurbs->VKnots()));
    }
    return nurbs;
}
} // namespace

// Null when the geometry has no B-spline form over its domain (damaged data): callers check.
const Handle(Geom_BSplineSurface) & IwSurfaceGeometry::Nurbs() const
{
    return nurbs.Get(this, [this]() -> Handle(Geom_BSplineSurface) {
        if (surface.IsNull() || !DomainUsable(domain))
            return {};
        try
        {
            return BuildNurbs(surface, domain);
        }
        catch (const Standard_Failure&)
        {
            return {};
        }
    });
}
