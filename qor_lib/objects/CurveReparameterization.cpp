// New parameter intervals for a curve's segments: by control-polygon length, or the whole domain mapped
// linearly onto another interval.

#include "objects/Curve.h"
#include "objects/CurveEditing.h"
#include "objects/CurveUtilities.h"
#include "kernel/KernelConstruction.h"
#include "kernel/OwnedCurves.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>

IwStatus ReparameterizeArcLength(IwBSplineCurve* curve)
{
    if (!curve)
        return IW_ERR_GENERAL;
    return curve->EditParameterization({0, std::max(1e-10, GetControlPolygonLength(curve))});
}

Curve* Curve::ReparameterizeArcLength() const
{
    OwnedCurves parts;
    double start = 0;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        IwBSplineCurve* copy = NewIwBSplineCurve(segment->GetCurve());
        parts.curves.push_back(copy);
        if (!copy || ::ReparameterizeArcLength(copy) != IW_SUCCESS)
            return nullptr;
        const double length = copy->GetNaturalInterval().GetLength();
        if (start != 0 && copy->EditParameterization({start, start + length}) != IW_SUCCESS)
            return nullptr;
        start += length;
    }
    return CreateCurve(parts.curves, this);
}

Curve* Curve::Reparameterize(const IwExtent1d& interval) const
{
    const IwExtent1d domain = GetDomain();
    const double span = domain.max - domain.min;
    auto fraction = [&](double t) {
        if (t < domain.min && t >= domain.min - 1e-12)
            t = domain.min;
        if (t > domain.max && t <= domain.max + 1e-12)
            t = domain.max;
        return span > 0 ? std::clamp((t - domain.min) / span, 0.0, 1.0) : 0.0;
    };
    const double lo = interval.min, hi = interval.max;
    OwnedCurves parts;
    for (size_t i = 0; i < m_Segments.size(); ++i)
    {
        const IwExtent1d natural = m_Segments[i]->GetDomain();
        const double f0 = i == 0 ? 0.0 : fraction(natural.min);
        const double f1 = i + 1 == m_Segments.size() ? 1.0 : fraction(natural.max);
        double a = lo + f0 * (hi - lo), b = lo + f1 * (hi - lo);
        if (a > b)
            std::swap(a, b);
        IwBSplineCurve* copy = CopyIwBSplineCurve(m_Segments[i]->GetCurve());
        parts.curves.push_back(copy);
        if (!copy || copy->EditParameterization({a, b}) != IW_SUCCESS)
            return nullptr;
    }
    return CreateCurve(parts.curves, this);
}
