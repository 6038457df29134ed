#pragma once

// An evaluation cache of a surface over a parameter rectangle, for code that
// evaluates many points of one surface in a row (tessellation). It holds its
// own snapshot of the surface's geometry, so later edits of the surface do not
// reach it; make a new cache after changing the surface.

#include "platform/kernel/IwObject.h"

#include <array>
#include <memory>

class IwSurface;

class IwSurfaceCache : public IwObject
{
public:
    // The six values are kept as given; the stand-in's evaluation does not use them.
    IwSurfaceCache(IwContext& context, const IwSurface& surface, const IwExtent2d& extent,
                   const std::array<double, 6>& values);
    ~IwSurfaceCache() override;

    const IwExtent2d& GetExtent() const { return m_extent; }
    const std::array<double, 6>& GetValues() const { return m_values; }

    IwStatus EvaluatePoint(const IwPoint2d& uv, IwPoint3d& point) const;
    // The point and the unit normal (the cross product of the u and v
    // derivatives); an error where the normal is degenerate.
    IwStatus Evaluate(const IwPoint2d& uv, IwPoint3d& point, IwVector3d& normal) const;

private:
    struct Evaluator;
    std::unique_ptr<Evaluator> m_evaluator;
    IwExtent2d m_extent;
    std::array<double, 6> m_values;
};
