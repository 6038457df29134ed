#include "platform/kernel/occt/OcctSpanAdaptors.h"

#include <Adaptor3d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double c_Unbounded = std::numeric_limits<double>::infinity();
// How near below a knot, relative to it (or to 1 where smaller), a point is located by OCCT itself: OCCT takes
// a point within about a unit in the last place below a knot in the span above it.
constexpr double c_NearKnot = 1e-12;
} // namespace

SpanSurfaceAdaptors::SpanSurfaceAdaptors(const Handle(Geom_Surface) & surface) : m_surface(surface)
{
    auto first = std::make_unique<GeomAdaptor_Surface>(surface);
    // The B-spline curve a swept surface sweeps, along `along`, as its adaptor evaluates it.
    const auto swept = [&](int along) {
        const Handle(Adaptor3d_Curve) curve = first->BasisCurve();
        switch (curve->GetType())
        {
        case GeomAbs_BSplineCurve:
        {
            const Handle(Geom_BSplineCurve) bspline = curve->BSpline();
            Locate(along, bspline, bspline->Degree(), bspline->IsPeriodic(), bspline->KnotSequence());
            break;
        }
        case GeomAbs_OffsetCurve:
        case GeomAbs_OtherCurve:
            m_shareable = false;
            break;
        default: // analytic, or a Bezier curve's one span
            break;
        }
    };
    switch (first->GetType())
    {
    case GeomAbs_BSplineSurface:
    {
        const Handle(Geom_BSplineSurface) bspline = first->BSpline();
        Locate(0, bspline, bspline->UDegree(), bspline->IsUPeriodic(), bspline->UKnotSequence());
        Locate(1, bspline, bspline->VDegree(), bspline->IsVPeriodic(), bspline->VKnotSequence());
        break;
    }
    case GeomAbs_SurfaceOfRevolution:
        swept(1);
        break;
    case GeomAbs_SurfaceOfExtrusion:
        swept(0);
        break;
    case GeomAbs_OffsetSurface:
    case GeomAbs_OtherSurface:
        m_shareable = false;
        break;
    default: // analytic, or a Bezier surface's one span
        break;
    }
    // Every parameter along a direction without spans is in the one span there.
    for (int i = 0; i < 2; ++i)
        if (!m_spans[i].locate)
            m_low[i] = -c_Unbounded, m_high[i] = c_Unbounded;
    if (!m_spans[0].locate && !m_spans[1].locate)
    {
        m_last = first.get();
        m_adaptors.emplace(0, std::move(first));
    }
    else
        m_unused = std::move(first);
}

void SpanSurfaceAdaptors::Locate(int along, const Handle(Standard_Transient) & bspline, int degree, bool periodic,
                                 const TColStd_Array1OfReal& flatKnots)
{
    Spans& spans = m_spans[along];
    spans.bspline = bspline;
    spans.flatKnots = &flatKnots;
    spans.locate.emplace(degree, periodic, flatKnots);
}

const GeomAdaptor_Surface& SpanSurfaceAdaptors::Find(double u, double v)
{
    std::size_t key = 0;
    for (int i = 0; i < 2; ++i)
    {
        Spans& spans = m_spans[i];
        if (!spans.locate)
            continue;
        BSplCLib_CacheParams& locate = *spans.locate;
        if (const double at = i == 0 ? u : v; !(at >= m_low[i] && at < m_high[i]))
        {
            // The span OCCT's cache sets up for the point, as it locates it.
            double t = locate.PeriodicNormalization(at);
            locate.LocateParameter(t, *spans.flatKnots);
            // Points are taken without locating them only inside the span, away from the knot above it; on
            // both sides beyond the ends of a curve that is not periodic.
            const double above = locate.SpanStart + locate.SpanLength;
            const bool open = !locate.IsPeriodic;
            m_low[i] = open && locate.SpanIndex == locate.SpanIndexMin ? -c_Unbounded : locate.SpanStart;
            m_high[i] = open && locate.SpanIndex == locate.SpanIndexMax
                            ? c_Unbounded
                            : above - c_NearKnot * std::max(1.0, std::abs(above));
        }
        key = key * static_cast<std::size_t>(spans.flatKnots->Length()) +
              static_cast<std::size_t>(locate.SpanIndex - spans.flatKnots->Lower());
    }
    std::unique_ptr<GeomAdaptor_Surface>& adaptor = m_adaptors[key];
    if (!adaptor)
        adaptor = m_unused ? std::move(m_unused) : std::make_unique<GeomAdaptor_Surface>(m_surface);
    m_last = adaptor.get();
    return *m_last;
}

SpanSurfaceAdaptors& SpanAdaptorPool::Of(const Handle(Geom_Surface) & surface)
{
    if (const auto it = m_shared.find(surface.get()); it != m_shared.end())
        return *it->second.second;
    for (Held& held : m_ownHistory)
        if (held.first == surface)
            return *held.second;
    auto adaptors = std::make_unique<SpanSurfaceAdaptors>(surface);
    SpanSurfaceAdaptors& made = *adaptors;
    if (made.Shareable())
        m_shared.emplace(surface.get(), Held(surface, std::move(adaptors)));
    else
        m_ownHistory.emplace_back(surface, std::move(adaptors));
    return made;
}

SpanAdaptorPools::Lent::Lent(SpanAdaptorPools& pools) : m_pools(pools)
{
    {
        const std::lock_guard<std::mutex> lock(pools.m_mutex);
        if (!pools.m_free.empty())
        {
            m_pool = std::move(pools.m_free.back());
            pools.m_free.pop_back();
        }
    }
    if (!m_pool)
        m_pool = std::make_unique<SpanAdaptorPool>();
}

SpanAdaptorPools::Lent::~Lent()
{
    m_pool->EndEdge();
    const std::lock_guard<std::mutex> lock(m_pools.m_mutex);
    m_pools.m_free.push_back(std::move(m_pool));
}
