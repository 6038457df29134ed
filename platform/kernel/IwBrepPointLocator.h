#pragma once

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTopologySolver.h"

#include <memory>
#include <vector>

class IwBrep;

// The closest points of one B-rep to many points in turn. Answers as
// IwTopologySolver::BrepPointSolve with IW_SO_MINIMIZE does (every element at
// the least distance, within the tolerance, ordered vertex, edge, face), but
// each face's projection set-up (its search grid and classifier) and each
// edge's is made once, on the first point that needs it, and kept for the
// later points; elements whose boxes lie farther than the best distance found
// are not searched. A point inside a B-rep that is one solid finds nothing, as
// with the solver. The B-rep must not change while the locator lives.
class IwBrepPointLocator
{
public:
    IwBrepPointLocator(const IwBrep& brep, double tolerance);
    ~IwBrepPointLocator();
    IwBrepPointLocator(const IwBrepPointLocator&) = delete;
    IwBrepPointLocator& operator=(const IwBrepPointLocator&) = delete;

    // IW_SUCCESS with at least one solution no farther than maxDistance, IW_ERR_GENERAL otherwise.
    IwStatus Locate(const IwPoint3d& point, std::vector<IwSolution>& solutions, double maxDistance);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
