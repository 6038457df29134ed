#pragma once

// The rail sweeper: one B-spline surface through cross sections that a subclass makes at chosen
// parameters along the rails. The sections run along the surface's u direction, the rail parameters
// along v; the surface passes through every section at its parameter exactly (IwSurfaceSweeper.cpp).

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;
class IwContext;

class IwSurfaceSweeper
{
public:
    virtual ~IwSurfaceSweeper() = default;

    // The rail parameters that get a section, at least two, increasing.
    void SetSectionParameters(std::vector<double> parameters) { m_parameters = std::move(parameters); }
    const std::vector<double>& GetSectionParameters() const { return m_parameters; }

    // One new section per parameter, in order, made in the context (the sweeper takes them over).
    // IW_SUCCESS, or IW_ERR_GENERAL to end the sweep without a surface.
    virtual IwStatus SweepProfile(IwContext& context, const std::vector<double>& parameters,
                                  std::vector<IwBSplineCurve*>& sections) = 0;

    // Asks for the sections, brings them to one degree and knot vector (their shapes kept) and skins them
    // across the parameters, cubic where there are four sections or more. IW_ERR_GENERAL, no surface, when
    // the parameters are fewer than two or do not increase, a section is missing or its interval differs
    // from the first's.
    IwStatus CreateRailSweep(IwContext& context, IwBSplineSurface*& surface);

private:
    std::vector<double> m_parameters;
};
