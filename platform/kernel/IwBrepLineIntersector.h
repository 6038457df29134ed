#pragma once

// Where many lines meet one B-rep: the B-rep's faces are prepared for intersection once and every line
// after that costs only its own intersections.  The B-rep must not change while the intersector lives.

#include "platform/kernel/IwBase.h"

#include <memory>

class IwBrep;

class IwBrepLineIntersector
{
public:
    IwBrepLineIntersector(const IwBrep& brep, double tolerance);
    ~IwBrepLineIntersector();
    IwBrepLineIntersector(const IwBrepLineIntersector&) = delete;
    IwBrepLineIntersector& operator=(const IwBrepLineIntersector&) = delete;

    // False when the B-rep does not convert.
    bool IsReady() const;
    // Of the points where the line through origin along direction meets the B-rep within `reach` of the
    // origin either way, the one nearest the origin (the first found on a tie); false when there is none.
    bool NearestHit(const IwPoint3d& origin, const IwVector3d& direction, double reach, IwPoint3d& hit);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
