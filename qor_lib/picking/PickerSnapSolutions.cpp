// The shared part of the picker's solved snaps: cache keys and clearing, the base-point degeneracy tests,
// the harvest of intersection solutions and the construction lines of straight-snap directions.

#include "picking/PickerSnapSolutions.h"

#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveSegment.h"
#include "picking/PointPicker.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>

namespace
{
using P3 = BasePoint3D<double>;

bool IsRemoved(const GeomObjectBase* object)
{
    return object->GetObjectDatabaseState() == ObjectDatabaseState_Removed;
}

// Whether two segments meet at a joint of their curve (also across the seam of a closed curve).
bool AreJoinedSegments(const CurveSegment* a, const CurveSegment* b)
{
    const Curve* curve = a->GetParentCurve();
    // Segments without a parent curve, or with different ones, can share no joint.
    if (!curve || curve != b->GetParentCurve())
        return false;
    const size_t count = curve->GetSegmentCount();
    // With fewer than two segments there are no two distinct pieces to tell apart, so a shared end
    // counts as a joint.
    if (count < 2)
        return true;
    // count serves as "not found", since valid indices end at count - 1.
    size_t ia = count, ib = count;
    for (size_t i = 0; i < count; ++i)
    {
        if (curve->GetSegment(i) == a)
            ia = i;
        if (curve->GetSegment(i) == b)
            ib = i;
    }
    if (ia == count)
        return true;
    // Neighbours in either order: segments 1 and 2 of a curve of four give ia + 1 == ib.
    if (ib + 1 == ia || ia + 1 == ib)
        return true;
    // Across the seam the first and last segments are neighbours too: with count 4, indices 0 and
    // 3 pass because 3 + 1 == 4, but only on a closed curve.
    return curve->IsClosed() && ((ia == 0 && ib + 1 == count) || (ib == 0 && ia + 1 == count));
}

// Null when the segment has no parent curve, so callers must test the result before asking for its
// B-rep.
const IwEdge* KernelEdgeOf(const CurveSegment* segment)
{
    const Curve* curve = segment->GetParentCurve();
    return curve ? curve->GetKernelEdge() : nullptr;
}

// The comparison is exact, with no tolerance, so it relies on the parameter having been through
// SnapParamToEndpoint first, as HarvestIntersectionSolutions does.
bool IsAtIntervalEnd(const IwCurve* curve, double t)
{
    const IwExtent1d range = curve->GetNaturalInterval();
    return t == range.min || t == range.max;
}
} // namespace

// Sorting by address lets (a, b) and (b, a) share one entry. The cached parameters follow the
// key's order, so a caller whose a has the higher address must read them swapped.
ObjectPairKey PickerSnapSolutions::OrderedPair(GeomObjectBase* a, GeomObjectBase* b)
{
    return a < b ? ObjectPairKey{a, b} : ObjectPairKey{b, a};
}

// The straight-snap lines also start at the base point but are not touched here;
// ClearCachedStraightSnaps drops those.
void PickerSnapSolutions::ClearBasePointCaches()
{
    tanPoints.Clear();
    perpPoints.Clear();
    tanTanEntries.Clear();
    perpPerpEntries.Clear();
}

// The straight-snap lines themselves survive this call; only their cached intersections go, along
// with those of the other objects.
void PickerSnapSolutions::ClearObjectCaches()
{
    pairIntersections.Clear();
    selfIntersections.Clear();
    apparentIntersections.Clear();
    cplaneIntersections.Clear();
}

void PickerSnapSolutions::ClearCachedOsnapsForObject(const GeomObjectBase* object)
{
    // Matches the object on either side of a pair; the plane keys hold a single object and so need
    // their own predicate.
    const auto involvesPair = [object](const auto& key) { return key.Involves(object); };
    const auto isObject = [object](const auto& key) { return key.Get() == object; };
    pairIntersections.EraseIf(involvesPair);
    apparentIntersections.EraseIf(involvesPair);
    cplaneIntersections.EraseIf([object](const ObjectPlanePairKey& key)
                                { return key.object.Get() == object; });
    tanPoints.EraseIf(isObject);
    perpPoints.EraseIf(isObject);
    tanTanEntries.EraseIf(involvesPair);
    perpPerpEntries.EraseIf(involvesPair);
}

bool PickerSnapSolutions::IsDegenerateStraightSnapIntersection(const GeomObjectBase* a, double parameterA,
                                                               const GeomObjectBase* b, double parameterB,
                                                               const BasePoint3D<double>& point) const
{
    BasePoint3D<double> base;
    // Without a base point there is no start for a straight-snap line to be degenerate at, so the
    // meeting is kept.
    if (!a || !b || !m_Picker.GetBasePoint(&base, nullptr))
        return false;
    const bool lineA = IsStraightSnapConstructionLine(a);
    if (!lineA && !IsStraightSnapConstructionLine(b))
        return false;
    // Squared lengths are compared, which avoids a square root; a meeting at the base point is
    // just the start of the straight-snap line.
    if ((point - base).LengthSq() < c_ZeroLengthSq)
        return true;
    // The test runs on the object that is not the straight-snap line, with that object's own
    // parameter. If a is the line, parameterA is never used.
    return lineA ? m_Picker.IsDegenerateFromBasePoint(point, parameterB, b)
                 : m_Picker.IsDegenerateFromBasePoint(point, parameterA, a);
}

// Flattens the solutions to parameter pairs, snaps and filters each pair, then appends what is
// left to out. The point is computed from a's side only, so a must be a segment or a construction
// line with a fit; otherwise the pair is skipped. Records already in out are kept.
void PickerSnapSolutions::HarvestIntersectionSolutions(GeomObjectBase* a, const LineFittedCurve& curveA,
                                                       GeomObjectBase* b, const LineFittedCurve& curveB,
                                                       const std::vector<CurvePairSolution>& solutions,
                                                       std::vector<DualCurveOsnapPoint>& out,
                                                       const std::vector<DualCurveOsnapPoint>* ignore) const
{
    const auto* segmentA = dynamic_cast<const CurveSegment*>(a);
    const auto* segmentB = dynamic_cast<const CurveSegment*>(b);
    const ConstructionLine* lineA = CastToConstructionLine(a);
    const ConstructionLine* lineB = CastToConstructionLine(b);
    std::vector<std::pair<double, double>> pairs;
    for (const CurvePairSolution& solution : solutions)
    {
        // Kinds other than 2 and 3 are dropped. Kind 2 adds one pair and kind 3 two, so solutions
        // of kinds 2, 3 and 2 give four pairs.
        if (solution.kind != 2 && solution.kind != 3)
            continue;
        pairs.emplace_back(solution.a0, solution.b0);
        if (solution.kind == 3)
            pairs.emplace_back(solution.a1, solution.b1);
    }
    // Each pair is copied, because t1 and t2 are rewritten below by the end snapping and the
    // conversion to line parameters.
    for (auto [t1, t2] : pairs)
    {
        // Must come before the joint test, whose comparison with the interval ends is exact; a
        // parameter a rounding error away from an end would miss it. A false result drops the
        // pair.
        if (segmentA && !SnapParamToEndpoint(segmentA->GetCurve(), t1))
            continue;
        if (segmentB && (!segmentB->GetCurve() || !SnapParamToEndpoint(segmentB->GetCurve(), t2)))
            continue;
        // Both parameters must lie at an end. Where the end of one segment touches the middle of
        // the other, the meeting is a real intersection and is kept.
        if (segmentA && segmentB && IsAtIntervalEnd(segmentA->GetCurve(), t1) &&
            IsAtIntervalEnd(segmentB->GetCurve(), t2))
        {
            // A shared end of two pieces of one curve, or of two edges of one B-rep, is their joint, which
            // the end snaps give.
            if (AreJoinedSegments(segmentA, segmentB))
                continue;
            const IwEdge *edgeA = KernelEdgeOf(segmentA), *edgeB = KernelEdgeOf(segmentB);
            if (edgeA && edgeB && edgeA->GetBrep() == edgeB->GetBrep())
                continue;
        }
        P3 point;
        if (segmentA)
        {
            if (!EvaluateCurvePoint(curveA.curve, t1, point))
                continue;
        }
        else if (lineA && curveA.Fit())
        {
            t1 = ConvertParameterFromFitLineToOriginalLine(t1, *curveA.Fit());
            SnapLineParamToEndpoint(t1);
            point = lineA->GetLine().Evaluate(t1);
        }
        else
            continue;
        // The point is already known from a, so only b's parameter is converted. This has to
        // precede the degeneracy test and the record, both of which take the line's own parameter.
        if (lineB && curveB.Fit())
        {
            t2 = ConvertParameterFromFitLineToOriginalLine(t2, *curveB.Fit());
            SnapLineParamToEndpoint(t2);
        }
        if (IgnorePoint(point, ignore) || IsDegenerateStraightSnapIntersection(a, t1, b, t2, point))
            continue;
        out.push_back({point, t1, t2});
    }
}

ConstructionLine*
PickerSnapSolutions::GetStraightSnapConstructionLine(const std::vector<StraightSnapInfo>& candidates)
{
    BasePoint3D<double> base;
    if (candidates.empty() || !m_Picker.GetBasePoint(&base, nullptr))
        return nullptr;
    // Only the first candidate's direction picks the line; the whole list is stored with it for
    // IsStraightSnapConstructionLine to hand back.
    const P3& direction = candidates.front().dir;
    // The key is the exact direction without the base point, so a line made from an earlier base
    // point would be found again unless ClearCachedStraightSnaps ran in between. A hit also keeps
    // the candidates stored when the line was made.
    if (const auto it = m_StraightLinesByDirection.find(direction); it != m_StraightLinesByDirection.end())
        return it->second->line.Get();
    auto entry = std::make_shared<StraightSnapLine>();
    entry->line = CreateConstructionLine({base, base + direction}, false);
    entry->candidates = candidates;
    // Both maps share one entry, whose CRefPtr keeps the line alive; the raw pointer used as key
    // in the second map stays valid for that reason. Fill and clear the two together.
    m_StraightLinesByDirection.emplace(direction, entry);
    m_StraightLinesByObject.emplace(entry->line.Get(), entry);
    return entry->line.Get();
}

bool PickerSnapSolutions::IsStraightSnapConstructionLine(const GeomObjectBase* object,
                                                         const std::vector<StraightSnapInfo>** lines) const
{
    if (!object)
        return false;
    const auto it = m_StraightLinesByObject.find(object);
    if (it == m_StraightLinesByObject.end())
        return false;
    // Written only on success, and it points into the stored entry, so it must not be used after
    // ClearCachedStraightSnaps.
    if (lines)
        *lines = &it->second->candidates;
    return true;
}

void PickerSnapSolutions::ClearCachedStraightSnaps()
{
    // The predicate looks objects up in m_StraightLinesByObject, so the intersections must be
    // erased before the maps are cleared. In the other order no key would match and results for
    // dropped lines would stay cached.
    const auto involvesLine = [this](const auto& key)
    { return IsStraightSnapConstructionLine(key.object.Get()) || IsStraightSnapConstructionLine(key.otherObject.Get()); };
    pairIntersections.EraseIf(involvesLine);
    apparentIntersections.EraseIf(involvesLine);
    cplaneIntersections.EraseIf([this](const ObjectPlanePairKey& key)
                                { return IsStraightSnapConstructionLine(key.object.Get()); });
    m_StraightLinesByDirection.clear();
    m_StraightLinesByObject.clear();
    // Makes the next UpdateStraightSnapAngleCache store its angle afresh even if the angle has not
    // changed.
    m_StraightSnapAngleCached = false;
}

void PickerSnapSolutions::UpdateStraightSnapAngleCache(double angle, bool typed)
{
    // An exact match of both values keeps the lines: 0.5 untyped twice in a row returns here,
    // while 0.5 typed after 0.5 untyped clears them.
    if (m_StraightSnapAngleCached && angle == m_StraightSnapAngleCache && typed == m_StraightSnapAngleFlagCache)
        return;
    // Has to run before the assignments, because it resets m_StraightSnapAngleCached.
    ClearCachedStraightSnaps();
    m_StraightSnapAngleCached = true;
    m_StraightSnapAngleCache = angle;
    m_StraightSnapAngleFlagCache = typed;
}
