#pragma once

// Shaping curves and surfaces in place to meet point and derivative
// constraints, and extending surfaces past their edges.

#include "platform/kernel/IwBase.h"
#include "runtime/Point.h"

#include <cstdint>
#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;

struct CurveConstraint
{
    double parameter;
    int32_t order; // 0: the point itself
    BasePoint3D<double> change;
};

struct SurfaceConstraint
{
    double u;
    double v;
    int32_t orderU;
    int32_t orderV;
    BasePoint3D<double> change;
};

// Moves the curve's point at t to the target. `mask` (one entry per control
// point, true when it may move) is used only when it has exactly that many entries.
bool MovePointOnCurve(IwBSplineCurve* curve, double t, const BasePoint3D<double>& target,
                      const std::vector<bool>* mask);
// Consecutive constraints at one parameter act together; with holdEnds the end control points stay.
bool ConstraintBasedShaping(IwBSplineCurve* curve, const std::vector<CurveConstraint>& constraints, bool holdEnds);
bool ConstraintBasedShaping(IwBSplineSurface* surface, const std::vector<SurfaceConstraint>& constraints);

// Extends the surface in place past one edge: 0 and 1 the start and end in u, 2 and 3 in v.
void NLibExtendSurface(IwBSplineSurface* surface, int edge, double length);
// The point and first and second partial derivatives of the surface's extension
// at uv, which may lie outside its domain.
bool NLibEvaluateExtendedSurface(const IwBSplineSurface* surface, const BasePoint2D<double>& uv,
                                 BasePoint3D<double>& point, BasePoint3D<double>& du, BasePoint3D<double>& dv,
                                 BasePoint3D<double>& duu, BasePoint3D<double>& duv, BasePoint3D<double>& dvv);
