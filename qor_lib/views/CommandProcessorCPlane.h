#pragma once

// The command processor has no viewports: its active construction plane is the copy the window sends
// with each calculation.

#include "runtime/ParamPlane.h"

// Stores the plane and makes it what GetActiveCPlane answers in this process.
void SetCommandProcessorActiveCPlane(const BaseParamPlane<double>& plane);
