#pragma once

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTArray.h"

class IwBSplineCurve;
class IwContext;

// One B-spline through curves given in order, each starting where the previous
// ends within `tolerance`. All curves must have one dimension (2 or 3); the
// result has it too and lives in `context`. The curves are unchanged.
IwStatus IwJoinCurves(IwContext& context, const IwTArray<IwBSplineCurve*>& curves, double tolerance,
                      IwBSplineCurve*& joined);
