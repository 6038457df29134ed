#pragma once

// Free helpers of curve editing: copies of whole curves, the change tests that let unmoved or rigidly
// moved segments keep their exact kernel curves, and length parameterisation of one kernel curve.

#include "platform/kernel/IwBase.h"
#include "runtime/Matrix.h"
#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <cstddef>

class Curve;
class IwBSplineCurve;

// A new curve of copies of all segments with the curve's properties and a fresh id.
Curve* CopyCurve(const Curve* curve);

// The curve's 3D control points number exactly `count` and each lies within squared distance 1e-24 of
// the given point.
bool NoChangeInControlPoints(const IwBSplineCurve* curve, const BasePoint3D<double>* points, size_t count);

// The matrix is a rigid motion (optionally with uniform scale) and carries every control point of the
// curve onto the given point (squared distance 1e-24).  On success frame is the image of the world frame,
// and hasScale / scale tell the uniform scale.
bool AllControlPointsUsedRigidTransform(const IwBSplineCurve* curve, const BasePoint3D<double>* points,
                                        size_t count, const BaseMatrix<double>& transform,
                                        BaseParamPlane<double>& frame, bool& hasScale, double& scale);

// Sets the curve's interval to [0, max(1e-10, control-polygon length)] in place.
IwStatus ReparameterizeArcLength(IwBSplineCurve* curve);
