#pragma once

#include "platform/kernel/IwBase.h"

class IwCurve;

// The circle a curve in its exact circular form (a circle or an arc of one, not a B-spline) lies on: the
// frame at its centre, from whose x axis the curve's parameter is the angle in radians counter-clockwise
// about the frame's z axis, and the radius. False for any other curve.
bool IwGetCircle(const IwCurve& curve, IwAxis2Placement& frame, double& radius);
