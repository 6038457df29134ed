#pragma once

#include "platform/kernel/IwBase.h"

class IwContext;
class IwCurve;
class IwSurface;

// The 3D curve that a curve in the surface's parameter plane traces on the
// surface, over the same parameters, within `tolerance`; the largest deviation
// found is returned. Null when the curve is not a parameter-plane curve or no
// curve within the tolerance results.
IwCurve* IwLiftCurve(IwContext& context, const IwSurface& surface, const IwCurve& uvCurve, double tolerance,
                     double& deviation);
