#pragma once

#include "platform/kernel/IwBase.h"

class IwCurve;

// The length of the curve over the interval, computed to within the tolerance.
IwStatus IwCurveLength(const IwCurve& curve, const IwExtent1d& interval, double tolerance, double& length);
