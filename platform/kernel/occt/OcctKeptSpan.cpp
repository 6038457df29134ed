#include "platform/kernel/occt/OcctKeptSpan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kEndSteps = 16 * std::numeric_limits<double>::epsilon();

double EndStep(const BSplCLib_CacheParams& span)
{
    const double end = span.SpanStart + span.SpanLength;
    return kEndSteps * std::max({1.0, std::abs(span.SpanStart), std::abs(end)});
}
} // namespace

KeptSpan::KeptSpan(int degree, bool periodic, const TColStd_Array1OfReal& flatKnots)
    : m_params(degree, periodic, flatKnots)
{
    Forget();
}

void KeptSpan::Forget()
{
    m_params.SpanLength = -1;
    m_innerStart = std::numeric_limits<double>::infinity();
    m_innerEnd = -std::numeric_limits<double>::infinity();
}

bool KeptSpan::Stale(double t) const
{
    return m_params.SpanLength < 0 || !m_params.IsCacheValid(t);
}

void KeptSpan::Locate(double t, const TColStd_Array1OfReal& flatKnots)
{
    double located = m_params.PeriodicNormalization(t);
    m_params.LocateParameter(located, flatKnots);
    // Inside the interval OCCT's validity test passes and no end is near. It lies within the
    // first period, where a periodic parameter is its own normalisation.
    const double step = EndStep(m_params);
    m_innerStart = m_params.SpanStart + step;
    m_innerEnd = m_params.SpanStart + m_params.SpanLength - step;
}

KeptSpan::State KeptSpan::Save() const
{
    return {m_params.SpanStart, m_params.SpanLength, m_params.SpanIndex, m_innerStart, m_innerEnd};
}

void KeptSpan::Restore(const State& state)
{
    m_params.SpanStart = state.spanStart;
    m_params.SpanLength = state.spanLength;
    m_params.SpanIndex = state.spanIndex;
    m_innerStart = state.innerStart;
    m_innerEnd = state.innerEnd;
}

bool KeptSpan::AtEnd(double t) const
{
    const double end = m_params.SpanStart + m_params.SpanLength;
    const double step = EndStep(m_params);
    const double local = m_params.PeriodicNormalization(t);
    return std::abs(local - m_params.SpanStart) <= step || std::abs(end - local) <= step;
}

bool KeptSpan::NearEndKnot(double t) const
{
    if (m_params.IsPeriodic || m_params.SpanLength < 0)
        return false;
    // Half the reach leaves room for the span's end, found as start + length, being a rounding
    // step off its knot.
    for (const double knot : {m_params.SpanStart, m_params.SpanStart + m_params.SpanLength})
        if (std::abs(t - knot) <= 0.5 * kEndSteps * std::max(1.0, std::abs(knot)))
            return true;
    return false;
}
