#pragma once

// Bends space from a base curve along a target curve: a point is expressed in the moving frame of its
// closest base-curve point, that frame is carried to the target point at the same distance along the curve
// (or the same fraction of its length when stretching), and the point is rebuilt there.  Cross-sections
// keep their shape; only the direction along the curve stretches.  One thread only.

#include "factories/deform/SpaceDeformer.h"
#include "kernel/SweepFrames.h"
#include "objects/ArcLength.h"
#include "objects/Curve.h"

class FlowCurveSpaceDeformer : public IwSpaceDeformerDer
{
public:
    // False for a missing curve or when frames cannot be built along either.
    bool Initialize(Curve* base, Curve* target, bool stretch, bool reverseBase, bool reverseTarget);
    void DeformPointDer(const IwVector3d& p, IwVector3d& q, IwVector3d& dx, IwVector3d& dy,
                        IwVector3d& dz) override;

    // The frame at curve parameter t (its z axis along the tangent line); the world frame where no segment
    // holds t.
    static BaseParamPlane<double> GetFrame(const Curve* curve, double t, const FrameInfo& frames);
    // The velocity, per unit of curve parameter, of the point p carried along with the curve at t.
    static BasePoint3D<double> EvalDerivative(const Curve* curve, double t,
                                              const BaseParamPlane<double>& frame,
                                              const BasePoint3D<double>& p);

private:
    CRefPtr<Curve> baseCurve;
    CRefPtr<Curve> targetCurve;
    FrameInfo baseFrames;
    FrameInfo targetFrames;
    ArcLengthTable baseArcLength;
    ArcLengthTable targetArcLength;
    bool stretch = false;
    double stretchRatio = 1.0;
};
