#pragma once

#include "platform/kernel/IwBase.h"

class IwCurve;

// The point and the first and second derivatives of a curve at t (2D curves give z = 0).
IwStatus IwEvaluateSecondDerivative(const IwCurve& curve, double t, IwPoint3d& point, IwVector3d& first,
                                    IwVector3d& second);

// The point and derivatives 1 … order (order at most 5) at t, in values[0 … order] (2D curves give z = 0).
// At a knot where the curve is not smooth enough, fromBelow takes the derivatives of the span below t, else
// those of the span above.
IwStatus IwEvaluateDerivatives(const IwCurve& curve, double t, int order, bool fromBelow, IwPoint3d* values);
