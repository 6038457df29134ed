/*
 * Evaluates points and normals through an OCCT adaptor built once over a private copy of the
 * surface. Both evaluations go through that one adaptor and report an OCCT failure as
 * IW_ERR_GENERAL.
 */
#include "platform/kernel/IwSurfaceCache.h"

#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <GeomAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>

// OCCT's adaptor keeps the polynomial form of the B-spline span last evaluated
// (BSplSLib_Cache), so neighbouring points cost a polynomial evaluation.
struct IwSurfaceCache::Evaluator
{
    GeomAdaptor_Surface adaptor;
};

IwSurfaceCache::IwSurfaceCache(IwContext& context, const IwSurface& surface, const IwExtent2d& extent,
                               const std::array<double, 6>& values)
    : IwObject(context), m_extent(extent), m_values(values)
{
    // A deep copy, since the adaptor would otherwise share the handle and see in-place edits. The
    // surface must not be empty: its handle is dereferenced here.
    const Handle(Geom_Surface) copy = Handle(Geom_Surface)::DownCast(OcctGeometry(surface).surface->Copy());
    m_evaluator = std::make_unique<Evaluator>(
        Evaluator{GeomAdaptor_Surface(copy, extent.u.min, extent.u.max, extent.v.min, extent.v.max)});
}

IwSurfaceCache::~IwSurfaceCache() = default;

IwStatus IwSurfaceCache::EvaluatePoint(const IwPoint2d& uv, IwPoint3d& point) const
{
    try
    {
        point = FromOcct(m_evaluator->adaptor.Value(uv.x, uv.y).XYZ());
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwSurfaceCache::Evaluate(const IwPoint2d& uv, IwPoint3d& point, IwVector3d& normal) const
{
    try
    {
        gp_Pnt p;
        gp_Vec du, dv;
        m_evaluator->adaptor.D1(uv.x, uv.y, p, du, dv);
        point = FromOcct(p.XYZ());
        // The point is already written here, so it is usable even when the normal has no direction
        // and the status is an error.
        return UnitNormal(du, dv, normal);
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
