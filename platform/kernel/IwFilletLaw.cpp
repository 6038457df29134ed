/*
 * Turns a position t on an interval into a radius and its first derivative, either on a straight
 * ramp or by linear interpolation between tabulated radii, with the second derivative left at
 * zero.
 */
#include "platform/kernel/IwFilletDefinitions.h"

#include <algorithm>

IwStatus IwLinearFilletLaw::Evaluate(double t, const IwExtent1d& interval, bool reversed, double out[3]) const
{
    const double u = IwFilletLawParameter(t, interval, reversed);
    out[0] = m_start + u * (m_end - m_start);
    out[1] = reversed ? m_start - m_end : m_end - m_start;
    out[2] = 0;
    return IW_SUCCESS;
}

IwStatus IwBSplineFilletLaw::Evaluate(double t, const IwExtent1d& interval, bool reversed, double out[3]) const
{
    out[0] = out[1] = out[2] = 0;
    if (m_parameters.size() < 2)
    {
        if (m_radii.empty())
            return IW_ERR_GENERAL;
        out[0] = m_radii.front();
        return IW_SUCCESS;
    }
    const IwExtent1d own = GetInterval();
    const double p = own.min + std::clamp(IwFilletLawParameter(t, interval, reversed), 0.0, 1.0) * own.GetLength();
    // Keeps both upper - 1 and upper valid at the ends: with parameters 0, 1, 3 and p = 3,
    // upper_bound gives 3, clamped to 2, so the span is 1 to 3.
    const std::size_t upper = std::clamp<std::size_t>(
        std::upper_bound(m_parameters.begin(), m_parameters.end(), p) - m_parameters.begin(), 1,
        m_parameters.size() - 1);
    const double p0 = m_parameters[upper - 1], p1 = m_parameters[upper];
    const double r0 = m_radii[upper - 1], r1 = m_radii[upper];
    out[0] = r0 + (p - p0) / (p1 - p0) * (r1 - r0);
    // The span's slope is scaled to the 0..1 parameter, which a reversed run traverses backwards.
    out[1] = (r1 - r0) / (p1 - p0) * own.GetLength() * (reversed ? -1 : 1);
    return IW_SUCCESS;
}
