#include "objects/CurveClosestPoints.h"

#include "kernel/KernelConstruction.h"
#include "objects/ArcLength.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Line.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

// The end of the interval farther from t.
double FarEnd(const IwExtent1d& range, double t)
{
    return t - range.min < range.max - t ? range.max : range.min;
}

// A refined pair counts as found when the distance is stationary there; a pair held at an end of a
// periodic curve is not a solution, since the curve goes on across its seam.
bool TrySolve(const IwBSplineCurve* a, const IwBSplineCurve* b, CurvePairOperation operation, double s,
              double t, CurvePairSolution& solution)
{
    if (!RefineCurvePair(a, b, operation, s, t))
        return false;
    P3 pa, da, pb, db;
    if (!EvaluateCurve(a, s, pa, da) || !EvaluateCurve(b, t, pb, db))
        return false;
    const P3 d = pa - pb;
    const double scale = 1e-9 * (d.Length() + 1e-12);
    const auto stationary = [&](const P3& derivative) {
        return std::abs(derivative.Dot(d)) <= scale * (derivative.Length() + 1e-300);
    };
    const auto heldOnSeam = [](const IwBSplineCurve* curve, double param) {
        const IwExtent1d range = curve->GetNaturalInterval();
        return (param <= range.min || param >= range.max) && IsPeriodic(curve);
    };
    if ((!stationary(da) && heldOnSeam(a, s)) || (!stationary(db) && heldOnSeam(b, t)))
        return false;
    if (operation == CurvePairOperation::CommonPerpendicular && !(stationary(da) && stationary(db)))
        return false;
    solution = {2, s, t};
    return true;
}

bool IsStraightAt(const IwCurve* curve, double t)
{
    // The change of the first derivative over a small step stands in for the second derivative.
    const IwExtent1d range = curve->GetNaturalInterval();
    const double h = 1e-5 * range.GetLength();
    const double lo = std::max(range.min, t - h), hi = std::min(range.max, t + h);
    P3 p0, d0, p1, d1;
    if (!EvaluateCurve(curve, lo, p0, d0) || !EvaluateCurve(curve, hi, p1, d1))
        return true;
    const P3 second = (d1 - d0) / (hi - lo);
    return second.LengthSq() < c_ZeroLengthSq * std::max(1.0, d0.LengthSq());
}
} // namespace

bool LocalCurveSolve(const IwBSplineCurve* a, const IwBSplineCurve* b, int operation, double /*tolerance*/,
                     const double* /*angleTolerance*/, const BasePoint3D<double>* /*localizingPoint*/,
                     double startA, double startB, CurvePairSolution& solution)
{
    if (!a || !b || (operation != c_SolveMinimumDistance && operation != c_SolveCommonPerpendicular))
        return false;
    const CurvePairOperation op = operation == c_SolveMinimumDistance ? CurvePairOperation::MinimumDistance
                                                                       : CurvePairOperation::CommonPerpendicular;
    if (TrySolve(a, b, op, startA, startB, solution))
        return true;
    const bool periodicA = IsPeriodic(a), periodicB = IsPeriodic(b);
    const double otherA = FarEnd(a->GetNaturalInterval(), startA), otherB = FarEnd(b->GetNaturalInterval(), startB);
    if (periodicA && TrySolve(a, b, op, otherA, startB, solution))
        return true;
    if (periodicB && TrySolve(a, b, op, startA, otherB, solution))
        return true;
    return periodicA && periodicB && TrySolve(a, b, op, otherA, otherB, solution);
}

void GetClosestPoint(const IwBSplineCurve* a, const IwBSplineCurve* b, double& paramA, double& paramB)
{
    paramA = a ? a->GetNaturalInterval().min : 0;
    paramB = b ? b->GetNaturalInterval().min : 0;
    if (!a || !b)
        return;
    const std::vector<CurvePairSolution> solutions = SolveCurveMinimumDistance(a, b);
    // Several solutions are equally near (crossings, parallel stretches): the first in parameter order
    // stands, exact where a polyline search would only be as near as its chords.
    if (!solutions.empty())
    {
        paramA = solutions[0].a0;
        paramB = solutions[0].b0;
        return;
    }
    // Nothing solved: the nearest pair of the two dense polylines.  Each table keeps its own buffers, so
    // the second does not overwrite the first.
    ArcLengthTable tableA, tableB;
    PrepareArcLength(a, tableA.info);
    PrepareArcLength(b, tableB.info);
    const Buffer<P3>&pointsA = *tableA.info.points, &pointsB = *tableB.info.points;
    const Buffer<double>&paramsA = *tableA.info.params, &paramsB = *tableB.info.params;
    if (pointsA.size() == 1)
        return;
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i + 1 < pointsA.size(); ++i)
    {
        const BaseLine3D<double> lineA{pointsA[i], pointsA[i + 1]};
        for (size_t j = 0; j + 1 < pointsB.size(); ++j)
        {
            const BaseLine3D<double> lineB{pointsB[j], pointsB[j + 1]};
            // Candidate pairs of segment parameters: the closest approach of the two lines, and for
            // parallel segments (where every pair of feet is as near) each end against the other segment.
            std::vector<std::pair<double, double>> candidates;
            double s = 0, u = 0;
            if (lineA.ParamOfClosestPoint(lineB, s, &u))
                candidates.push_back({s, u});
            else
                for (int end = 0; end < 2; ++end)
                {
                    if (lineB.ParamOfClosestPoint(end ? lineA.end : lineA.start, u))
                        candidates.push_back({end, u});
                    if (lineA.ParamOfClosestPoint(end ? lineB.end : lineB.start, s))
                        candidates.push_back({s, end});
                }
            for (auto [cs, cu] : candidates)
            {
                cs = std::clamp(cs, 0.0, 1.0);
                cu = std::clamp(cu, 0.0, 1.0);
                const P3 onA = cs == 0 ? pointsA[i] : cs == 1 ? pointsA[i + 1] : lineA.Evaluate(cs);
                const P3 onB = cu == 0 ? pointsB[j] : cu == 1 ? pointsB[j + 1] : lineB.Evaluate(cu);
                const double d = (onA - onB).LengthSq();
                if (d < best)
                {
                    best = d;
                    paramA = paramsA[i] + cs * (paramsA[i + 1] - paramsA[i]);
                    paramB = paramsB[j] + cu * (paramsB[j + 1] - paramsB[j]);
                }
            }
        }
    }
}

void GetSharedPerpendiculars(const IwBSplineCurve* a, const IwBSplineCurve* b, std::vector<double>& paramsA,
                             std::vector<double>& paramsB)
{
    if (!a || !b)
        return;
    const std::vector<CurvePairSolution> pairs = SolveCurveCommonPerpendiculars(a, b);
    const IwExtent1d ra = a->GetNaturalInterval(), rb = b->GetNaturalInterval();
    const auto atEnd = [](double t, const IwExtent1d& range) {
        return std::abs(t - range.min) <= 1e-12 || std::abs(t - range.max) <= 1e-12;
    };
    for (size_t k = 0; k < pairs.size(); ++k)
    {
        const double ta = pairs[k].a0, tb = pairs[k].b0;
        bool accept = atEnd(ta, ra) || atEnd(tb, rb);
        if (!accept)
        {
            const bool straightA = IsStraightAt(a, ta), straightB = IsStraightAt(b, tb);
            if (straightA && straightB)
                continue;
            accept = straightA != straightB;
        }
        if (!accept)
        {
            const auto parallelTo = [&](const CurvePairSolution& n) {
                const P3 u = EvaluateTangent(a, (ta + n.a0) / 2, false);
                const P3 v = EvaluateTangent(b, (tb + n.b0) / 2, false);
                return std::abs(u.Dot(v)) > c_CosOneDegree;
            };
            accept = !(k > 0 && parallelTo(pairs[k - 1])) && !(k + 1 < pairs.size() && parallelTo(pairs[k + 1]));
        }
        if (accept)
        {
            paramsA.push_back(ta);
            paramsB.push_back(tb);
        }
    }
}
