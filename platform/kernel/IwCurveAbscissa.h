#pragma once

#include "platform/kernel/IwBase.h"

class IwCurve;

// The parameter at the arc length from the start parameter along the curve, to within the tolerance (the
// curve's end when less than the tolerance of it is left); an error when the curve ends before that length
// is reached.
IwStatus IwFindEndParameterByLength(const IwCurve& curve, double start, double length, double tolerance,
                                    double& end);
