#include "picking/SnapSolutionHarvest.h"

#include "objects/ConstructionLine.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

const IwBSplineCurve* KernelCurveOf(const GeomObjectBase* object)
{
    const auto* segment = dynamic_cast<const CurveSegment*>(object);
    return segment ? segment->GetCurve() : nullptr;
}
} // namespace

bool SnapParamToEndpoint(const IwCurve* curve, double& t)
{
    if (!curve)
        return false;
    // The range test comes before the snapping, so the slack works only inward: on an interval
    // from 0 to 1, 1 - 1e-12 becomes 1, but 1 + 1e-12 is refused.
    const IwExtent1d range = curve->GetNaturalInterval();
    if (t < range.min || t > range.max)
        return false;
    if (std::abs(t - range.min) < c_EndParameterSnap)
        t = range.min;
    else if (std::abs(t - range.max) < c_EndParameterSnap)
        t = range.max;
    return true;
}

// There is no range test here, unlike for curves: -1e-12 becomes 0, and 1.5 stays as it is.
void SnapLineParamToEndpoint(double& t)
{
    if (std::abs(t) < c_EndParameterSnap)
        t = 0;
    else if (std::abs(t - 1) < c_EndParameterSnap)
        t = 1;
}

bool IgnorePoint(const BasePoint3D<double>& point, const std::vector<DualCurveOsnapPoint>* records)
{
    if (!records)
        return false;
    for (const DualCurveOsnapPoint& record : *records)
        if ((record.point - point).LengthSq() <= c_ZeroLengthSq)
            return true;
    return false;
}

void GetLineFittedCurves(GeomObjectBase* a, LineFittedCurve& curveA, bool rayA, GeomObjectBase* b,
                         LineFittedCurve& curveB, bool rayB)
{
    const auto fill = [](GeomObjectBase* object, LineFittedCurve& out, bool ray, const GeomObjectBase* other)
    {
        // Fit() goes by owned, so a line left from an earlier fill would attach its mapping to a
        // segment's own curve.
        out.owned.reset();
        out.curve = KernelCurveOf(object);
        if (out.curve)
            return;
        // Two construction lines both end up with null curves, as neither offers a curve to fit
        // around.
        const ConstructionLine* line = CastToConstructionLine(object);
        const IwBSplineCurve* around = KernelCurveOf(other);
        if (!line || !around)
            return;
        out.owned.reset(FitLineAroundCurveBox(line->GetLine(), ray, around, out.fit, 0.5));
        out.curve = out.owned.get();
    };
    fill(a, curveA, rayA, b);
    fill(b, curveB, rayB, a);
}

void HarvestTanTanPerpPerpSolutions(GeomObjectBase* a, const IwCurve* curveA,
                                    const FitLineParameterization* fitA, GeomObjectBase* b,
                                    const IwCurve* curveB, const FitLineParameterization* fitB,
                                    const std::vector<CurvePairSolution>& solutions,
                                    std::vector<TanTanPerpPerpPoint>& out, bool tangent)
{
    for (const CurvePairSolution& solution : solutions)
    {
        if (solution.kind != 2)
            continue;
        double t1 = solution.a0, t2 = solution.b0;
        P3 pa, da, pb, db;
        if (!EvaluateCurve(curveA, t1, pa, da) || !EvaluateCurve(curveB, t2, pb, db))
            continue;
        P3 d = pb - pa;
        // The three vectors are normalized next, and one of almost no length has no usable
        // direction.
        if (da.LengthSq() < c_ZeroLengthSq || db.LengthSq() < c_ZeroLengthSq || d.LengthSq() < c_ZeroLengthSq)
            continue;
        da.Normalize();
        db.Normalize();
        d.Normalize();
        // The absolute values make the sense of each direction irrelevant. For a tangent line,
        // both curve directions must run along the connecting line: 0.05 degrees off gives
        // 0.99999962 and passes, 0.2 degrees gives 0.9999939 and fails. For a perpendicular line,
        // the curve directions must be parallel to each other and square to the connecting line.
        const double ad = std::abs(da.Dot(d)), bd = std::abs(db.Dot(d)), ab = std::abs(da.Dot(db));
        const bool accepted =
            tangent ? (ad >= c_TenthDegreeCos && bd >= c_TenthDegreeCos && ab >= c_TenthDegreeCos)
                    : (ab >= c_TenthDegreeCos && ad <= c_TenthDegreeSin && bd <= c_TenthDegreeSin);
        if (!accepted)
            continue;
        // Conversion has to wait until here, because the evaluation above needs parameters of the
        // fitted curve. The points need no conversion.
        if (fitA && CastToConstructionLine(a))
            t1 = ConvertParameterFromFitLineToOriginalLine(t1, *fitA);
        if (fitB && CastToConstructionLine(b))
            t2 = ConvertParameterFromFitLineToOriginalLine(t2, *fitB);
        out.push_back({pb, t1, t2, pa, false});
    }
}
