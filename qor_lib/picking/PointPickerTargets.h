#pragma once

// A picked frame applied to one bound target: a factory's coordinate-frame input takes the frame object,
// other factory inputs are left alone, and a script frame object takes the frame's values.

#include "runtime/ParamPlane.h"

class QorScriptable;

void ApplyCoordinateFrameTarget(QorScriptable* target, QorScriptable* frameObject, const BaseParamPlane<double>& plane);
