#pragma once

#include "runtime/Point.h"

class IwBSplineCurve;
class IwBSplineSurface;

// The non-rational surface swept by turning a non-rational profile about the
// axis through axisPoint along axisDirection by `angle` degrees (0 < angle ≤ 360),
// the arc approximated through arcPointCount points; u runs along the arc, v
// along the profile. Null (and a reported error) for a refused profile or angle.
IwBSplineSurface* NLibApproximateRevSrf(const IwBSplineCurve* profile, const BasePoint3D<double>& axisPoint,
                                        const BasePoint3D<double>& axisDirection, double angle, long arcPointCount);
