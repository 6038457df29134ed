#include "factories/surfaces/SweeperBase.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objects/Curve.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwSweepProfile.h"
#include "platform/kernel/IwSweepRail.h"

#include <algorithm>
#include <cmath>
#include <memory>

void SweeperBase::Initialize(const Curve* rail1, const Curve* rail2, const Curve* scalingRail,
                             const std::vector<IwBSplineCurve*>& profileCurves, std::vector<double>& parameters,
                             const std::vector<double>& extraParameters)
{
    m_Rail1 = rail1;
    m_Rail2 = rail2;
    m_ScalingRail = scalingRail;
    const IwExtent1d domain = rail1->GetDomain();
    const double a = domain.min, b = domain.max;
    const std::size_t n = std::min(parameters.size(), profileCurves.size());
    if (n > 0 && std::abs(parameters.front() - a) <= 1e-12)
        parameters.front() = a;
    if (n > 0 && std::abs(parameters[n - 1] - b) <= 1e-12)
        parameters[n - 1] = b;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double previous = n == 1 || i == 0 ? a : parameters[i - 1];
        const double own = n == 1 ? a : parameters[i];
        const double next = n == 1 || i + 1 == n ? b : parameters[i + 1];
        AddProfile(new IwSweepProfile(*GetIwContext(), NewIwBSplineCurve(profileCurves[i]), previous, own, next));
    }
    m_ProfileParameters.assign(parameters.begin(), parameters.begin() + n);
    m_ExtraParameters = extraParameters;
}

IwStatus SweeperBase::SweepProfile(IwContext&, const IwSweepProfile& profile, const std::vector<double>& parameters,
                                   int side, std::vector<IwBSplineCurve*>& out)
{
    out.assign(parameters.size(), nullptr);
    IwExtent1d interval = side == 0 ? profile.GetBefore() : profile.GetAfter();
    // The first profile also shapes the rail before its own parameter from its after side.
    if (side != 0 && GetPrimaryRail() &&
        profile.GetBefore().min == GetPrimaryRail()->GetCurve()->GetNaturalInterval().min)
        interval = {profile.GetBefore().min, profile.GetAfter().max};
    if (!SetCurrentProfile(profile))
        return IW_ERR_GENERAL;
    for (std::size_t j = 0; j < parameters.size(); ++j)
    {
        const double t = parameters[j];
        if (t < interval.min || t > interval.max)
            continue;
        out[j] = CreateTransformedProfile(profile, t);
        if (!out[j])
            return IW_ERR_GENERAL;
    }
    return IW_SUCCESS;
}

std::vector<double> SweeperBase::GetSegmentSectionParameters(const std::vector<double>& profileParameters,
                                                             const std::vector<double>& extraParameters,
                                                             const IwExtent1d& interval)
{
    std::vector<double> inside;
    for (const std::vector<double>* list : {&profileParameters, &extraParameters})
        for (double t : *list)
            if (t >= interval.min && t <= interval.max)
                inside.push_back(t);
    std::sort(inside.begin(), inside.end());
    for (double& t : inside)
    {
        if (std::abs(t - interval.min) <= 2e-10)
            t = interval.min;
        else if (std::abs(t - interval.max) <= 2e-10)
            t = interval.max;
    }
    for (std::size_t i = 1; i < inside.size(); ++i)
        if (inside[i] - inside[i - 1] <= 1e-10)
            inside[i] = inside[i - 1];
    inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
    if (inside.empty() || inside.front() != interval.min)
        inside.insert(inside.begin(), interval.min);
    if (inside.back() != interval.max)
        inside.push_back(interval.max);
    return inside;
}

IwBSplineSurface* SweeperBase::CreateSweep(std::size_t segmentIndex)
{
    if (!m_Rail1 || segmentIndex >= m_Rail1->GetSegmentCount() ||
        (m_Rail2 && m_Rail2->GetSegmentCount() != m_Rail1->GetSegmentCount()))
        return nullptr;
    SetRails(*GetIwContext(), nullptr, nullptr);
    const IwBSplineCurve* segment1 = m_Rail1->GetSegment(segmentIndex)->GetCurve();
    const IwBSplineCurve* segment2 = m_Rail2 ? m_Rail2->GetSegment(segmentIndex)->GetCurve() : nullptr;
    const IwExtent1d domain = segment1->GetNaturalInterval();
    if (segment2 && !(segment2->GetNaturalInterval() == domain))
        return nullptr;
    SetRails(*GetIwContext(), NewIwBSplineCurve(segment1), segment2 ? NewIwBSplineCurve(segment2) : nullptr);
    SetSectionParameters(GetSegmentSectionParameters(m_ProfileParameters, m_ExtraParameters, domain));
    m_SegmentIndex = segmentIndex;
    IwBSplineSurface* surface = nullptr;
    if (CreateRailSweep(*GetIwContext(), surface) != IW_SUCCESS)
    {
        delete surface;
        return nullptr;
    }
    return surface;
}
