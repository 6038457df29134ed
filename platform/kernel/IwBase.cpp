/*
 * Vector lengths, growing boxes and orthonormal frames, with SetCanonical building its axes
 * through Unitized.
 */
#include "platform/kernel/IwBase.h"

#include <algorithm>
#include <cmath>

double IwVector3d::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

IwVector3d IwVector3d::Unitized() const
{
    const double length = Length();
    // A zero vector comes back unchanged, which avoids a division by zero.
    return length > 0 ? *this * (1.0 / length) : *this;
}

void IwExtent3d::Add(const IwPoint3d& point)
{
    if (!valid)
    {
        // Without this, the default zero corners would pull the origin into the box.
        min = max = point;
        valid = true;
        return;
    }
    min = {std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z)};
    max = {std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z)};
}

IwAxis2Placement::IwAxis2Placement(const IwPoint3d& origin, const IwVector3d& xAxis, const IwVector3d& yAxis)
{
    SetCanonical(origin, xAxis, yAxis);
}

void IwAxis2Placement::SetCanonical(const IwPoint3d& origin, const IwVector3d& xAxis, const IwVector3d& yAxis)
{
    m_origin = origin;
    m_x = xAxis.Unitized();
    // Needs m_x already at unit length: x (2,0,0) and y (1,1,0) give (0,1,0).
    m_y = (yAxis - m_x * yAxis.Dot(m_x)).Unitized();
}

void IwAxis2Placement::GetCanonical(IwPoint3d& origin, IwVector3d& xAxis, IwVector3d& yAxis) const
{
    origin = m_origin;
    xAxis = m_x;
    yAxis = m_y;
}
