#pragma once

// The sweeper of the two-rail sweep: at every section parameter each profile is placed in the frame that
// spans the two rails and stretched so that it keeps spanning them, across the rails only or (without
// "Maintain height") uniformly.

#include "factories/surfaces/SweeperBase.h"
#include "runtime/ParamPlane.h"

#include <map>

class TwoRailSweeper : public SweeperBase
{
public:
    using SweeperBase::SweeperBase;

    // The frame between the rails at a parameter, the distance between them and the point on rail 2.
    struct FrameData
    {
        BaseParamPlane<double> frame;
        double distance = 0;
        BasePoint3D<double> secondPoint;
    };

    // False when a section's parameter lies outside the rails' common segments.
    bool Initialize(const Curve* rail1, const Curve* rail2, const Curve* scalingRail,
                    const std::vector<IwBSplineCurve*>& sections, std::vector<double>& parameters,
                    const std::vector<double>& extraParameters);
    void SetMaintainHeight(bool maintainHeight) { m_MaintainHeight = maintainHeight; }
    FrameData EvaluateFrame(const IwBSplineCurve& curve1, const IwBSplineCurve& curve2, double t) const;

protected:
    bool SetCurrentProfile(const IwSweepProfile& profile) override;
    IwBSplineCurve* CreateTransformedProfile(const IwSweepProfile& profile, double t) override;

private:
    bool m_MaintainHeight = true;
    bool m_Coplanar = false;
    BasePoint3D<double> m_Normal;
    std::map<const IwSweepProfile*, FrameData> m_ProfileFrames;
    FrameData m_Current;
};
