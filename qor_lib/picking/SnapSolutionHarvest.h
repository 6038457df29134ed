#pragma once

// Turning kernel solutions between two objects into snap records, and the small parameter rules they
// share: parameters snapped onto curve ends, construction lines stood in for by finite kernel lines, and
// tangent or perpendicular lines accepted within a tenth of a degree.  The picker-dependent half (the base
// point's own location excluded) is PickerSnapSolutions::HarvestIntersectionSolutions.  Main thread only.

#include "objects/CurveInterpolation.h"
#include "objects/CurvePairSolver.h"
#include "picking/SnapSolutionRecords.h"

#include <memory>
#include <vector>

class IwBSplineCurve;
class IwCurve;

// Cosine and sine of a tenth of a degree: the slack of a tangent or perpendicular snap.
inline constexpr double c_TenthDegreeCos = 0.9999984769132877;
inline constexpr double c_TenthDegreeSin = 0.0017453283658983088;
// A parameter this close to an end of its interval is that end.
inline constexpr double c_EndParameterSnap = 1e-11;

// False when t lies outside the curve's interval; otherwise true, and a t within 1e-11 of an end becomes
// exactly that end.
bool SnapParamToEndpoint(const IwCurve* curve, double& t);
// A construction line's parameter (0 at its start, 1 at its end) set to exactly 0 or 1 within 1e-11.
void SnapLineParamToEndpoint(double& t);
// True when a record of the list lies within squared distance 1e-24 of the point; false without a list.
bool IgnorePoint(const BasePoint3D<double>& point, const std::vector<DualCurveOsnapPoint>* records);

// The kernel curve that stands for one object of a pair: a curve segment's own curve, or for a
// construction line a finite kernel line fitted around the other object's curve (owned here, with the
// mapping between the two parameterizations).
struct LineFittedCurve
{
    const IwBSplineCurve* curve = nullptr;
    std::unique_ptr<IwBSplineCurve> owned;
    FitLineParameterization fit;
    // The fit mapping when the curve stands for a construction line, else null.
    const FitLineParameterization* Fit() const { return owned ? &fit : nullptr; }
};
// Fills both; a construction line is fitted (as a ray from its first point when its ray flag is set) with
// a margin of half the other curve's box, and needs the other object to be a curve segment.  An object of
// another kind, or a line without a curve to fit around, leaves its curve null.
void GetLineFittedCurves(GeomObjectBase* a, LineFittedCurve& curveA, bool rayA, GeomObjectBase* b,
                         LineFittedCurve& curveB, bool rayB);

// The point solutions that are lines tangent to both curves (tangent) or perpendicular to both (not
// tangent), each within a tenth of a degree, appended as {point on b, parameter on a, parameter on b, point
// on a}; parameters on fitted lines go back to the construction line's own.  Solutions whose derivatives
// or connecting segment are shorter than 1e-12 are passed over.
void HarvestTanTanPerpPerpSolutions(GeomObjectBase* a, const IwCurve* curveA,
                                    const FitLineParameterization* fitA, GeomObjectBase* b,
                                    const IwCurve* curveB, const FitLineParameterization* fitB,
                                    const std::vector<CurvePairSolution>& solutions,
                                    std::vector<TanTanPerpPerpPoint>& out, bool tangent);
