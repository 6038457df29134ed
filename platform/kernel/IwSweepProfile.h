#pragma once

// A profile that a rail sweep carries: its curve (owned) and the stretches of the rail it shapes, the one
// before its own parameter and the one after. The sweeper asks for the profile transformed to each section
// parameter inside those stretches and blends neighbouring profiles between their parameters
// (IwProfileSweeper.h).

#include "platform/kernel/IwObject.h"

#include <memory>

class IwBSplineCurve;

class IwSweepProfile : public IwObject
{
public:
    // The stretches are [previous, own] and [own, next]; an end that arrives reversed is reported and the
    // two are swapped.
    IwSweepProfile(IwContext& context, IwBSplineCurve* curve, double previous, double own, double next);
    ~IwSweepProfile() override;

    IwBSplineCurve* GetCurve() const { return m_curve.get(); }
    double GetParameter() const { return m_parameter; }
    const IwExtent1d& GetBefore() const { return m_before; }
    const IwExtent1d& GetAfter() const { return m_after; }

private:
    std::unique_ptr<IwBSplineCurve> m_curve;
    double m_parameter;
    IwExtent1d m_before, m_after;
};
