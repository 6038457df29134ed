#pragma once

#include "platform/kernel/IwBase.h"

class IwCurve;

// The point and the first and second derivatives of a curve at t (2D curves give z = 0).
IwStatus IwEvaluateSecondDerivative(const IwCurve& curve, double t, IwPoint3d& point, IwVector3d& first,
                                    IwVector3d& second);
