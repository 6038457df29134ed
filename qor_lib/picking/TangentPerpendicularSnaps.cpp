// Tangent and perpendicular snaps from the base point, and lines tangent or perpendicular to both the
// object under the base point and the one under the cursor, which move the base point along the first.

#include "picking/PickerSnapSolutions.h"

#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveClosestPoints.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveSegment.h"
#include "objects/CurveUtilities.h"
#include "picking/CurvePointSolves.h"
#include "picking/PointPicker.h"
#include "picking/SnapSettings.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Planarity.h"
#include "views/View.h"

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

bool IsRemoved(const GeomObjectBase* object)
{
    return object->GetObjectDatabaseState() == ObjectDatabaseState_Removed;
}

bool IsStraight(const GeomObjectBase* object)
{
    if (CastToConstructionLine(object))
        return true;
    const auto* segment = dynamic_cast<const CurveSegment*>(object);
    return segment && segment->IsLine();
}

// Where the point shows on the screen; false behind a perspective eye.
bool ProjectInFront(const View& view, const P3& point, BasePoint2D<double>& screen)
{
    if (view.Perspective && !(view.EyePlanes[0].Value(point) > 0))
        return false;
    view.ProjectPointsToScreen(1, &point, &screen);
    return true;
}
} // namespace

void PickerSnapSolutions::CalculateTanPoints(CurveSegment* segment)
{
    CalculateTanOrPerpPoints(segment, true);
}

void PickerSnapSolutions::CalculatePerpPoints(CurveSegment* segment)
{
    CalculateTanOrPerpPoints(segment, false);
}

void PickerSnapSolutions::CalculateTanOrPerpPoints(CurveSegment* segment, bool tangent)
{
    BasePoint3D<double> base;
    if (!segment || !segment->GetCurve() || !m_Picker.GetBasePoint(&base, nullptr))
        return;
    bool inserted = false;
    std::vector<CurveOsnapPoint>& entry = (tangent ? tanPoints : perpPoints).FindOrInsert(segment, &inserted);
    if (!inserted)
        return;
    const IwBSplineCurve* curve = segment->GetCurve();
    const std::vector<double> solutions =
        tangent ? SolveTangentsFromPoint(curve, base) : SolvePerpendicularsFromPoint(curve, base);
    for (double t : solutions)
    {
        P3 point, derivative;
        if (!SnapParamToEndpoint(curve, t) || !EvaluateCurve(curve, t, point, derivative))
            continue;
        const P3 toBase = base - point;
        if (derivative.LengthSq() < c_ZeroLengthSq || toBase.LengthSq() < c_ZeroLengthSq)
            continue;
        if (m_Picker.IsDegenerateFromBasePoint(point, t, segment))
            continue;
        const double cosine = std::abs(derivative.Normalized().Dot(toBase.Normalized()));
        if (tangent ? cosine < c_TenthDegreeCos : cosine > c_TenthDegreeSin)
            continue;
        entry.push_back({point, t, segment});
    }
}

void PickerSnapSolutions::CalculatePerpPoint(ConstructionLine* line)
{
    BasePoint3D<double> base;
    if (!line || !m_Picker.GetBasePoint(&base, nullptr))
        return;
    bool inserted = false;
    std::vector<CurveOsnapPoint>& entry = perpPoints.FindOrInsert(line, &inserted);
    if (!inserted)
        return;
    double t = 0;
    if (!line->GetLine().ParamOfClosestPoint(base, t))
        return;
    SnapLineParamToEndpoint(t);
    const P3 point = line->GetLine().Evaluate(t);
    if ((point - base).LengthSq() >= c_ZeroLengthSq)
        entry.push_back({point, t, line});
}

void PickerSnapSolutions::CalculateTanTanPerpPerpPoints(const View& view, const BasePoint2D<double>& mouse,
                                                        GeomObjectBase* candidate, bool tanTan, bool perpPerp)
{
    if (!candidate || (!tanTan && !perpPerp))
        return;
    if (m_Picker.basePointTargets.empty() && !m_Picker.creatingConstructionLine)
        return;
    std::vector<OsnapPoint> baseSnaps;
    if (!m_Picker.GetBasePoint(nullptr, &baseSnaps) || baseSnaps.empty())
        return;
    if (std::any_of(baseSnaps.begin(), baseSnaps.end(),
                    [](const OsnapPoint& snap) { return snap.kind == 3; }))
        return;
    const double radius = std::max(GetObjectSnapRadius(), GetObjectSnapMarkerDisplayRadius());
    // Seeds that lie in front of the eye and show within the radius of the mouse are solved from.
    const auto nearMouse = [&](const SnapSeedPoint& seed)
    {
        BasePoint2D<double> screen;
        return ProjectInFront(view, seed.point, screen) && (screen - mouse).LengthSq() <= radius * radius;
    };
    const auto seedsFrom = [](const std::vector<CurveOsnapPoint>* points)
    {
        std::list<SnapSeedPoint> seeds;
        if (points)
            for (const CurveOsnapPoint& p : *points)
                seeds.push_back({p.point, p.parameter});
        return seeds;
    };
    auto* candidateSegment = dynamic_cast<CurveSegment*>(candidate);
    for (const auto& [baseObject, baseParameter] : PointPicker::GetFlattenedOsnapsOnObject(baseSnaps))
    {
        auto* base = const_cast<GeomObjectBase*>(baseObject);
        if (IsRemoved(base) || IsRemoved(candidate) || base == candidate)
            continue;
        if (IsStraight(base) && IsStraight(candidate))
            continue;
        auto* baseSegment = dynamic_cast<CurveSegment*>(base);
        if (!baseSegment && !candidateSegment)
            continue;
        if ((!baseSegment && !CastToConstructionLine(base)) ||
            (!candidateSegment && !CastToConstructionLine(candidate)))
            continue;
        if (baseSegment && candidateSegment && baseSegment->GetAnalyticType() == CurveAnalytic_Arc &&
            candidateSegment->GetAnalyticType() == CurveAnalytic_Arc &&
            (baseSegment->GetConicFrame().origin - candidateSegment->GetConicFrame().origin).LengthSq() <
                c_ZeroLengthSq)
            continue;
        const IwBSplineCurve* joined = baseSegment && baseSegment->GetParentCurve()
                                           ? baseSegment->GetParentCurve()->GetJoinedSpline()
                                           : nullptr;
        const ObjectPairKey key{base, candidate};

        if (tanTan && baseSegment && candidateSegment && joined && candidateSegment->GetCurve())
        {
            bool inserted = false;
            TanTanPerpPerpEntry& entry = tanTanEntries.FindOrInsert(key, &inserted);
            if (inserted)
                entry.seeds = seedsFrom(tanPoints.Find(candidate));
            std::vector<P3> polygon;
            GetControlPoints(joined, polygon);
            P3 center, normal;
            if (!entry.seeds.empty() && NewellPlaneFit(polygon.data(), polygon.size(), center, normal))
            {
                for (auto it = entry.seeds.begin(); it != entry.seeds.end();)
                {
                    if (!nearMouse(*it))
                    {
                        ++it;
                        continue;
                    }
                    double s = baseParameter, t = it->parameter;
                    if (SolveCommonTangent(joined, candidateSegment->GetCurve(), normal, s, t))
                        HarvestTanTanPerpPerpSolutions(base, joined, nullptr, candidate,
                                                       candidateSegment->GetCurve(), nullptr, {{2, s, t}},
                                                       entry.solutions, true);
                    it = entry.seeds.erase(it);
                }
            }
        }

        if (perpPerp)
        {
            bool inserted = false;
            TanTanPerpPerpEntry& entry = perpPerpEntries.FindOrInsert(key, &inserted);
            if (inserted)
                entry.seeds = seedsFrom(perpPoints.Find(candidate));
            if (entry.seeds.empty())
                continue;
            // Fitted once per pair and call, only when a seed is near.
            LineFittedCurve curveBase, curveCandidate;
            bool fitted = false;
            for (auto it = entry.seeds.begin(); it != entry.seeds.end();)
            {
                if (!nearMouse(*it))
                {
                    ++it;
                    continue;
                }
                if (!fitted)
                {
                    GetLineFittedCurves(base, curveBase, false, candidate, curveCandidate, false);
                    if (joined)
                    {
                        curveBase.owned.reset();
                        curveBase.curve = joined;
                    }
                    fitted = true;
                }
                if (curveBase.curve && curveCandidate.curve)
                {
                    const auto start = [](const LineFittedCurve& curve, double t)
                    {
                        if (const FitLineParameterization* fit = curve.Fit())
                        {
                            const IwExtent1d range = curve.curve->GetNaturalInterval();
                            t = std::clamp(ConvertParameterFromOriginalLineToFitLine(t, *fit), range.min,
                                           range.max);
                        }
                        return t;
                    };
                    CurvePairSolution solution;
                    if (LocalCurveSolve(curveBase.curve, curveCandidate.curve, c_SolveCommonPerpendicular,
                                        1e-5, nullptr, nullptr, start(curveBase, baseParameter),
                                        start(curveCandidate, it->parameter), solution))
                        HarvestTanTanPerpPerpSolutions(base, curveBase.curve, curveBase.Fit(), candidate,
                                                       curveCandidate.curve, curveCandidate.Fit(), {solution},
                                                       entry.solutions, false);
                }
                it = entry.seeds.erase(it);
            }
        }
    }
}

void PickerSnapSolutions::FindClosestTanTanPerpPerpSnaps(const View& view, const BasePoint2D<double>& mouse,
                                                         GeomObjectBase* base, GeomObjectBase* candidate,
                                                         ObjectSnap_Type kind, TanTanPerpPerpPoint* solutions,
                                                         size_t count, double& best,
                                                         std::vector<OsnapPoint>& snaps)
{
    for (size_t i = 0; i < count; ++i)
        solutions[i].nearBase = false;
    BasePoint3D<double> basePoint;
    if (!m_Picker.GetBasePoint(&basePoint, nullptr))
        return;
    BasePoint2D<double> baseScreen;
    if (!ProjectInFront(view, basePoint, baseScreen))
        return;
    // Only lines that start near where the user picked the base point count.
    const double reach = 4.0 * GetObjectSnapRadius();
    for (size_t i = 0; i < count; ++i)
    {
        BasePoint2D<double> start;
        if (ProjectInFront(view, solutions[i].otherPoint, start) &&
            (start - baseScreen).LengthSq() < reach * reach)
            solutions[i].nearBase = true;
    }
    double localBest = best;
    std::vector<OsnapPoint> found;
    std::vector<size_t> chosen;
    m_Picker.FindClosestSnaps(view, mouse, base, candidate, kind, solutions, count, localBest, found, nullptr,
                              nullptr, &chosen, false, nullptr);
    const OsnapPoint* winner = nullptr;
    const TanTanPerpPerpPoint* line = nullptr;
    for (size_t k = 0; k < chosen.size() && k < found.size(); ++k)
        if (solutions[chosen[k]].nearBase &&
            (!winner || found[k].screenDistanceSq < winner->screenDistanceSq))
        {
            winner = &found[k];
            line = &solutions[chosen[k]];
        }
    if (!winner)
        return;
    const OsnapPoint snap = *winner;
    snaps.clear();
    snaps.push_back(snap);
    best = snap.screenDistanceSq;
    m_Picker.relocatedBasePt = line->otherPoint;
}
