#pragma once

// Turns space about an axis by an angle that grows along it: without a limit in proportion to the distance
// along the axis, in both directions without end; limited, from nothing at the axis start to the full angle
// at its end, eased in and out by a blend curve, and constant beyond.  One thread only.

#include "factories/deform/SpaceDeformer.h"
#include "kernel/Bezier.h"
#include "objects/ArcLength.h"

class TwistSpaceDeformer : public IwSpaceDeformerDer
{
public:
    // angle in radians over the axis length; easeIn and easeOut shape the limited twist's ends.  False for
    // an axis shorter than 1e-12.
    bool Initialize(const BasePoint3D<double>& start, const BasePoint3D<double>& end, double angle,
                    bool limit, double easeIn, double easeOut);
    // The share of the full angle at the fraction t of the ease curve's length.
    double BlendParam(double t) const;
    void DeformPointDer(const IwVector3d& p, IwVector3d& q, IwVector3d& dx, IwVector3d& dy,
                        IwVector3d& dz) override;

private:
    BasePoint3D<double> axisStart;
    BasePoint3D<double> axisEnd;
    BasePoint3D<double> axisDir;
    double axisLength = 0;
    double angle = 0;
    bool limitToAxis = false;
    // Set while the deformer evaluates itself for its numeric derivatives.
    bool inDerivative = false;
    RationalBezier blendCurve;
    ArcLengthTable blendArcLength;
};
