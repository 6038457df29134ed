#pragma once

// The rail bookkeeping shared by the one- and two-rail sweeps over the kernel's rail sweeper: which rails,
// which segment is being swept, and the section parameters; it answers the kernel's per-profile call by
// asking the subclass for the profile's frame and for the profile transformed to each section parameter.

#include "platform/kernel/IwProfileSweeper.h"

#include <cstddef>
#include <vector>

class Curve;

class SweeperBase : public IwProfileSweeper
{
public:
    explicit SweeperBase(double tolerance) : IwProfileSweeper(tolerance) {}

    // Stores the rails (rail 2 and the scaling rail may be null; none is owned) and makes one kernel
    // profile per parameter from a copy of its curve (the curves stay the caller's). A first or last
    // parameter within 1e-12 of rail 1's ends becomes that end, in the caller's list.
    void Initialize(const Curve* rail1, const Curve* rail2, const Curve* scalingRail,
                    const std::vector<IwBSplineCurve*>& profileCurves, std::vector<double>& parameters,
                    const std::vector<double>& extraParameters);

    // The kernel's call: the profile transformed to every section parameter inside its stretch on the side.
    IwStatus SweepProfile(IwContext& context, const IwSweepProfile& profile, const std::vector<double>& parameters,
                          int side, std::vector<IwBSplineCurve*>& out) override;

    // The swept surface of one rail segment (the caller's), or null. Segments are swept in increasing order.
    IwBSplineSurface* CreateSweep(std::size_t segmentIndex);

    // The section parameters of a segment over the interval: the profile and extra parameters inside it,
    // snapped to its ends within 2e-10, neighbours within 1e-10 merged into the earlier, both ends present.
    static std::vector<double> GetSegmentSectionParameters(const std::vector<double>& profileParameters,
                                                           const std::vector<double>& extraParameters,
                                                           const IwExtent1d& interval);

protected:
    virtual bool SetCurrentProfile(const IwSweepProfile& profile) = 0;
    // A new kernel curve, or null.
    virtual IwBSplineCurve* CreateTransformedProfile(const IwSweepProfile& profile, double t) = 0;

    const Curve* m_Rail1 = nullptr;
    const Curve* m_Rail2 = nullptr;
    const Curve* m_ScalingRail = nullptr;
    std::size_t m_SegmentIndex = 0;
    std::vector<double> m_ProfileParameters;
    std::vector<double> m_ExtraParameters;
};
