#include "platform/kernel/occt/OcctSpanAdaptors.h"

#include <Adaptor3d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <algorithm>
#include <limits>

namespace
{
constexpr double c_Unbounded = std::numeric_limits<double>::infinity();

std::vector<double> CurveKnots(const Adaptor3d_Curve& curve)
{
    if (curve.GetType() != GeomAbs_BSplineCurve)
        return {};
    const TColStd_Array1OfReal& knots = curve.BSpline()->Knots();
    return {knots.begin(), knots.end()};
}

// The distinct knots of the B-spline surface the adaptor evaluates, or of the B-spline curve a swept surface
// sweeps, along u (1) or v (2); empty for other surfaces.
std::vector<double> Knots(const GeomAdaptor_Surface& adaptor, int along)
{
    switch (adaptor.GetType())
    {
    case GeomAbs_BSplineSurface:
    {
        const TColStd_Array1OfReal& knots =
            along == 1 ? adaptor.BSpline()->UKnots() : adaptor.BSpline()->VKnots();
        return {knots.begin(), knots.end()};
    }
    case GeomAbs_SurfaceOfRevolution:
        return along == 2 ? CurveKnots(*adaptor.BasisCurve()) : std::vector<double>();
    case GeomAbs_SurfaceOfExtrusion:
        return along == 1 ? CurveKnots(*adaptor.BasisCurve()) : std::vector<double>();
    default:
        return {};
    }
}

// The span of the sorted knots that t lies in, as OCCT's caches count them (from a knot up to the next); the
// first or last span outside them.
std::size_t SpanOf(const std::vector<double>& knots, double t)
{
    const auto above = std::upper_bound(knots.begin(), knots.end(), t);
    const std::size_t span = above == knots.begin() ? 0 : static_cast<std::size_t>(above - knots.begin()) - 1;
    return std::min(span, knots.size() - 2);
}
} // namespace

SpanSurfaceAdaptors::SpanSurfaceAdaptors(const Handle(Geom_Surface) & surface) : m_surface(surface)
{
    auto first = std::make_unique<GeomAdaptor_Surface>(surface);
    for (int along : {1, 2})
        if (std::vector<double> knots = Knots(*first, along); knots.size() > 2)
            m_knots[along - 1] = std::move(knots);
    if (m_knots[0].empty() && m_knots[1].empty())
    {
        // One adaptor for every parameter.
        m_low[0] = m_low[1] = -c_Unbounded;
        m_high[0] = m_high[1] = c_Unbounded;
        m_last = first.get();
    }
    m_spans.emplace(0, std::move(first));
}

const GeomAdaptor_Surface& SpanSurfaceAdaptors::Find(double u, double v)
{
    std::size_t key = 0;
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<double>& knots = m_knots[i];
        if (knots.empty())
        {
            m_low[i] = -c_Unbounded, m_high[i] = c_Unbounded;
            continue;
        }
        const std::size_t span = SpanOf(knots, i == 0 ? u : v);
        m_low[i] = knots[span], m_high[i] = knots[span + 1];
        key = key * knots.size() + span;
    }
    std::unique_ptr<GeomAdaptor_Surface>& adaptor = m_spans[key];
    if (!adaptor)
        adaptor = std::make_unique<GeomAdaptor_Surface>(m_surface);
    m_last = adaptor.get();
    return *m_last;
}

SpanSurfaceAdaptors& SpanAdaptorPool::Of(const Handle(Geom_Surface) & surface)
{
    const auto it = std::find_if(m_surfaces.begin(), m_surfaces.end(),
                                 [&](const auto& held) { return held.first == surface; });
    if (it != m_surfaces.end())
        return *it->second;
    m_surfaces.emplace_back(surface, std::make_unique<SpanSurfaceAdaptors>(surface));
    return *m_surfaces.back().second;
}
