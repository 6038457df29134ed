#pragma once

// Curves offset in a plane for "offset": one chain of joined curves moved parallel to itself towards a
// picked point, at a typed distance or through the point, sharp or round at its corners, on one side or
// both, with the gaps at open ends closed by lines when asked.

#include "commands/GeometryFactory.h"
#include "runtime/ParamPlane.h"

struct CurveCluster;

struct CurveOffsetOptions
{
    bool round = false;
    bool trim = true;
    bool bothSides = false;
    bool capEnds = false;
};

// Offsets the chain in the frame's plane (origin the picked point, z the plane's normal). With
// distanceGiven the distance is used, else it is measured from the point and written back. True once the
// distance is known, also when the offset then fails or the point lies on the chain (distance 0, nothing
// made); false, nothing created and the distance telling nothing, when the chain cannot be joined or
// projected or has no single nearest point to the frame's origin.
bool OffsetCurve(GeometryFactoryBase& factory, const CurveCluster& chain, const BaseParamPlane<double>& frame,
                 bool distanceGiven, double& distance, const CurveOffsetOptions& options,
                 GeometryFactoryBase::ObjectVector& created, GeometryFactoryBase::ObjectVector& removed);
