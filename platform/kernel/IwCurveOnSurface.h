#pragma once

#include "platform/kernel/IwBase.h"

class IwBSplineCurve;
class IwContext;
class IwCurve;
class IwSurface;

// The 3D curve that a curve in the surface's parameter plane traces on the
// surface, over the same parameters, within `tolerance`; the largest deviation
// found is returned. Null when the curve is not a parameter-plane curve or no
// curve within the tolerance results.
IwCurve* IwLiftCurve(IwContext& context, const IwSurface& surface, const IwCurve& uvCurve, double tolerance,
                     double& deviation);

// A 3D copy of a curve in a parameter plane: the point (u, v) becomes (u, v, 0), over the same parameters.
// Null when the curve is not a parameter-plane curve.
IwBSplineCurve* IwConvertTo3D(IwContext& context, const IwCurve& uvCurve);
