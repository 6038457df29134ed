#pragma once

// The sweeper of the one-rail sweep: each profile is carried from the rail frame at its own parameter to
// the frame at every section parameter, then scaled toward the scaling rail when there is one.

#include "factories/surfaces/SweeperBase.h"
#include "kernel/SweepFrames.h"

#include <map>

class OneRailSweeper : public SweeperBase
{
public:
    using SweeperBase::SweeperBase;

    // False when a section's parameter lies outside every rail segment.
    bool Initialize(const FrameInfo& frames, const Curve* rail, const Curve* scalingRail,
                    const std::vector<IwBSplineCurve*>& sections, std::vector<double>& parameters,
                    const std::vector<double>& extraParameters);
    void SetMaintainHeight(bool maintainHeight) { m_MaintainHeight = maintainHeight; }

protected:
    bool SetCurrentProfile(const IwSweepProfile& profile) override;
    IwBSplineCurve* CreateTransformedProfile(const IwSweepProfile& profile, double t) override;

private:
    const FrameInfo* m_Frames = nullptr;
    std::map<const IwSweepProfile*, BaseParamPlane<double>> m_ProfileFrames;
    BaseParamPlane<double> m_CurrentFrame;
    bool m_MaintainHeight = true;
};

// The rail frame at t: the frame of the segment holding t; false when none does.
bool GetRailFrame(const Curve& rail, const FrameInfo& frames, double t, BaseParamPlane<double>& frame);

// Scales the positioned profile, in place, about the frame's origin so that it reaches the scaling rail in
// the frame's plane: along the direction to the rail only, or along all axes with scaleAll; keepAxes scales
// along the frame's own y axis. Nothing when the scaling rail or the profile does not cross the plane
// there; false when the scaling rail touches the rail (within the model tolerance), where the profile
// would collapse.
bool ApplyScalingRail(IwBSplineCurve* profile, const BaseParamPlane<double>& frame, const IwBSplineCurve* scalingRail,
                      bool scaleAll, bool keepAxes);
