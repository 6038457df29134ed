#pragma once

// The active construction plane, as far as the runtime layer can see it. The views
// own construction planes; they install the provider once the first viewport
// exists. Until then there is no active viewport, and the world frame is active.

#include "runtime/ParamPlane.h"

using ActiveCPlaneProvider = BaseParamPlane<double> (*)();

// Installed by the views (null removes it again).
void SetActiveCPlaneProvider(ActiveCPlaneProvider provider);
BaseParamPlane<double> GetActiveCPlane();
