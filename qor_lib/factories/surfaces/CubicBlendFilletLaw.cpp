/*
 * Turns a curve parameter into a fillet radius in out[0] and its slope in out[1], with out[2] left
 * at zero. The end stations' radii hold outside 0 to 1; inside, the first span that holds u is
 * blended, so the stations must already ascend by parameter.
 */
#include "factories/surfaces/CubicBlendFilletLaw.h"

IwStatus CubicBlendFilletLaw::Evaluate(double t, const IwExtent1d& interval, bool reversed, double out[3]) const
{
    out[0] = out[1] = out[2] = 0;
    const double u = IwFilletLawParameter(t, interval, reversed);
    if (!m_Stations.empty() && u <= 0)
    {
        out[0] = m_Stations.front().radius;
        return IW_SUCCESS;
    }
    if (!m_Stations.empty() && u >= 1)
    {
        out[0] = m_Stations.back().radius;
        return IW_SUCCESS;
    }
    if (m_Stations.size() < 2)
        return IW_ERR_GENERAL;
    for (std::size_t i = 0; i + 1 < m_Stations.size(); ++i)
    {
        const RadiusStation& a = m_Stations[i];
        const RadiusStation& b = m_Stations[i + 1];
        if (!(a.parameter <= u && u <= b.parameter))
            continue;
        const double span = b.parameter - a.parameter;
        const double l = span > 0 ? (u - a.parameter) / span : 1;
        // Radii 2 and 4 at stations 0 and 1 give, at u = 0.25, a step of 0.15625 and a radius of
        // 2.3125.
        const double step = l <= 0 ? 0 : l >= 1 ? 1 : 3 * l * l - 2 * l * l * l;
        out[0] = a.radius + step * (b.radius - a.radius);
        out[1] = span > 0 ? 6 * l * (1 - l) * (b.radius - a.radius) / span : 0;
        if (reversed)
            out[1] = -out[1];
        return IW_SUCCESS;
    }
    return IW_ERR_GENERAL;
}
