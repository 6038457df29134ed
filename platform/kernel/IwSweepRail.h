#pragma once

// A rail that a sweep follows: its curve (the caller's), a kind value and the
// direction that fixes the profile's roll. The sweep operation that reads it
// arrives with the sweep commands.

#include "platform/kernel/IwObject.h"

class IwBSplineCurve;

class IwSweepRail : public IwObject
{
public:
    IwSweepRail(IwContext& context, IwBSplineCurve* curve, long kind, const IwVector3d& direction)
        : IwObject(context), m_curve(curve), m_kind(kind), m_direction(direction)
    {
    }
    IwBSplineCurve* GetCurve() const { return m_curve; }
    long GetKind() const { return m_kind; }
    const IwVector3d& GetDirection() const { return m_direction; }

private:
    IwBSplineCurve* m_curve;
    long m_kind;
    IwVector3d m_direction;
};
