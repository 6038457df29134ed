/*
 * Finds the surface parameters closest to a point within a fixed domain. The constructor samples
 * the surface on a grid once, and each projection starts from the nearest sample and refines it by
 * Newton steps. An unusable surface or domain leaves the handle null, which Project reports as an
 * error, as the constructor has no status to return.
 */
#include "platform/kernel/IwSurfaceProjector.h"

#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Standard_Failure.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// A grid fine enough to start every point in the basin of its closest point on the surfaces that flows
// are based on; Newton steps on the distance then converge in a few iterations.
constexpr int c_ProjectorGrid = 24;
// Running out of steps is no error: Project then returns the parameters it has reached.
constexpr int c_ProjectorIterations = 20;
} // namespace

struct IwSurfaceProjector::Impl
{
    Handle(Geom_Surface) surface;
    IwExtent2d domain;
    double tolerance = 1e-12;
    std::vector<gp_Pnt> samples;
    std::vector<gp_Pnt2d> sampleParameters;
};

IwSurfaceProjector::IwSurfaceProjector(const IwSurface& surface, const IwExtent2d& domain, double tolerance)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->domain = domain;
    m_impl->tolerance = std::max(tolerance, 1e-12);
    if (surface.IsEmpty() || !(domain.u.GetLength() > 0) || !(domain.v.GetLength() > 0))
        return;
    try
    {
        m_impl->surface = OcctGeometry(surface).surface;
        // Both ends are included, so there are 25 * 25 = 625 samples, borders and corners among
        // them.
        for (int i = 0; i <= c_ProjectorGrid; ++i)
            for (int j = 0; j <= c_ProjectorGrid; ++j)
            {
                const double u = domain.u.min + domain.u.GetLength() * i / c_ProjectorGrid;
                const double v = domain.v.min + domain.v.GetLength() * j / c_ProjectorGrid;
                m_impl->samples.push_back(m_impl->surface->Value(u, v));
                m_impl->sampleParameters.emplace_back(u, v);
            }
    }
    catch (const Standard_Failure&)
    {
        m_impl->surface.Nullify();
    }
}

IwSurfaceProjector::~IwSurfaceProjector() = default;

IwStatus IwSurfaceProjector::Project(const IwPoint3d& point, IwPoint2d& uv)
{
    if (m_impl->surface.IsNull())
        return IW_ERR_GENERAL;
    const gp_Pnt p = ToOcct(point);
    size_t nearest = 0;
    double best = std::numeric_limits<double>::max();
    for (size_t k = 0; k < m_impl->samples.size(); ++k)
    {
        const double d = p.SquareDistance(m_impl->samples[k]);
        if (d < best)
            best = d, nearest = k;
    }
    const IwExtent2d& d = m_impl->domain;
    double u = m_impl->sampleParameters[nearest].X(), v = m_impl->sampleParameters[nearest].Y();
    try
    {
        // Newton steps on the gradient of the squared distance, kept inside the domain.
        for (int iteration = 0; iteration < c_ProjectorIterations; ++iteration)
        {
            gp_Pnt s;
            gp_Vec su, sv, suu, svv, suv;
            m_impl->surface->D2(u, v, s, su, sv, suu, svv, suv);
            const gp_Vec r(p, s);
            // With r from the point to the surface, these are the gradient and then the second
            // derivatives of half the squared distance. On a plane with unit axes and r = -0.3
            // along u, gu is -0.3 and huu is 1, so du is 0.3, right onto the foot point.
            const double gu = r.Dot(su), gv = r.Dot(sv);
            const double huu = su.Dot(su) + r.Dot(suu), hvv = sv.Dot(sv) + r.Dot(svv),
                         huv = su.Dot(sv) + r.Dot(suv);
            const double det = huu * hvv - huv * huv;
            double du, dv;
            // A Newton step heads for a minimum only where the second-derivative matrix is
            // positive definite; elsewhere it could run to a saddle or a maximum.
            if (std::abs(det) > 1e-300 && huu > 0 && hvv > 0 && det > 0)
            {
                du = -(hvv * gu - huv * gv) / det;
                dv = -(huu * gv - huv * gu) / det;
            }
            else
            {
                // Away from a minimum's basin: a gradient step scaled by the first derivatives.
                du = su.SquareMagnitude() > 0 ? -gu / su.SquareMagnitude() : 0;
                dv = sv.SquareMagnitude() > 0 ? -gv / sv.SquareMagnitude() : 0;
            }
            const double nu = std::clamp(u + du, d.u.min, d.u.max), nv = std::clamp(v + dv, d.v.min, d.v.max);
            // Parameter steps are turned into lengths, so the test means the same for a u in
            // radians as for a v along a length.
            const double moved = std::abs(nu - u) * su.Magnitude() + std::abs(nv - v) * sv.Magnitude();
            u = nu, v = nv;
            if (moved < m_impl->tolerance * 1e-3)
                break;
        }
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    uv = {u, v};
    return IW_SUCCESS;
}
