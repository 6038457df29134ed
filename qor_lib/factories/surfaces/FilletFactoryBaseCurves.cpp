// The curve work of "fillet" and "chamfer": two curves trimmed or extended and joined, the chosen corners
// of one curve rounded or bevelled, and the picking of those corners.

#include "factories/surfaces/FilletFactoryBase.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/Selection.h"
#include "database/SelectionServices.h"
#include "database/SubObjectIterator.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveExtendTrim.h"
#include "objects/ObjectOwners.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"

#include <cfloat>

namespace
{
using Point3 = BasePoint3D<double>;
// Slack in curve parameter units, not a length. It decides both when a cut falls too close to a
// curve's end and when a kept range still counts as inside its segment.
constexpr double c_Tiny = 1e-12;

double Middle(const IwExtent1d& interval)
{
    return (interval.min + interval.max) / 2;
}

// An empty or reversed range fails too, because the minimum must be strictly below the maximum.
// Within [0, 10], the range [3, 7] passes while [7, 4] and [5, 5] do not.
bool Inside(const IwExtent1d& inner, const IwExtent1d& outer)
{
    return inner.min < inner.max && inner.min >= outer.min - c_Tiny && inner.max <= outer.max + c_Tiny;
}

// Null gives null. The caller owns the copy and must delete it.
IwBSplineCurve* CopyOf(const IwBSplineCurve* curve)
{
    return curve ? static_cast<IwBSplineCurve*>(curve->Copy(*GetIwContext())) : nullptr;
}
} // namespace

struct FilletFactoryBase::CurveJoin
{
    // Null when the derived command made no curve, though JoinCurves still succeeds; the callers
    // treat that case differently.
    CRefPtr<Curve> joining;
    // The parameter range that each curve keeps. It can run past the curve's own end when the join
    // lies on its extension.
    IwExtent1d domains[2];
};

// A factory destroyed in the middle of corner picking must not leave the other objects locked
// against selection.
FilletFactoryBase::~FilletFactoryBase()
{
    ReleaseSelectionLocks();
}

// Picks one candidate in up to three passes, each tried only if nothing has been chosen so far,
// then works out which part of each curve stays and asks the derived class for the joining curve.
// `natural` holds the ranges before any extension, whereas `curves` may already be the extended
// ones. False means that no join exists and the caller must change nothing.
bool FilletFactoryBase::JoinCurves(CurvePair curves, const IwExtent1d natural[2], bool meets, const double meet[2],
                                   const Point3* clicks[2], const double clickParams[2], bool cornerMode,
                                   CurveJoin& join)
{
    std::vector<CurveFilletInfo> candidates;
    GetCurveFilletSolutions(curves, meets, meet, candidates);
    const CurveFilletInfo* chosen = nullptr;
    double best = DBL_MAX;
    const auto consider = [&](const CurveFilletInfo& candidate, double score)
    {
        // The lowest score wins, and the strict comparison leaves the earlier candidate in place
        // on a tie. The pointer refers into `candidates`, which must not change after this.
        if (score < best)
            best = score, chosen = &candidate;
    };
    // One click alone is not used, since the scores need a point on both curves.
    const bool picked = clicks[0] && clicks[1];
    // Clicks on each curve tell the side of the meeting point that stays.
    if (meets && picked && !curves[0]->IsClosed() && !curves[1]->IsClosed())
        for (const CurveFilletInfo& c : candidates)
            if ((c.params[0] < meet[0]) == (clickParams[0] < meet[0]) &&
                (c.params[1] < meet[1]) == (clickParams[1] < meet[1]))
                consider(c, (c.points[0] - *clicks[0]).Length() + (c.points[1] - *clicks[1]).Length());
    // Reached when the clicks matched no candidate's side, or when a corner is being joined. For a
    // corner, the reference points are the end of the first curve and the start of the second, so
    // the candidate nearest the corner wins.
    if (!chosen && (picked || cornerMode))
    {
        const Point3 near[2] = {cornerMode ? PointAt(*curves[0], natural[0].max) : *clicks[0],
                                cornerMode ? PointAt(*curves[1], natural[1].min) : *clicks[1]};
        for (const CurveFilletInfo& c : candidates)
            consider(c, (c.points[0] - near[0]).Length() + (c.points[1] - near[1]).Length());
    }
    // Without clicks, prefer the candidate whose ends lie closest, measured along the curves, to
    // the curves' middles.
    if (!chosen)
        for (const CurveFilletInfo& c : candidates)
            consider(c, LengthBetween(*curves[0], c.params[0], Middle(curves[0]->GetNaturalInterval())) +
                            LengthBetween(*curves[1], c.params[1], Middle(curves[1]->GetNaturalInterval())));
    if (!chosen)
        return false;

    // 0 keeps the part before the joining point, anything else the part after it.
    KeepHalf_Type keep[2] = {0, 0};
    BaseParamPlane<double> plane;
    if (!GetCurveKeepHalf(curves, meets, meet, *chosen, keep, plane))
        return false;
    for (int i = 0; i < 2; ++i)
    {
        const double p = chosen->params[i];
        // Only the end that stays is tested, so a cut beyond the other end is accepted. With a
        // range of [0, 10] and 0 in `keep`, a cut at 12 keeps [0, 12], which reaches into the
        // extension, but a cut at 0 leaves nothing and fails.
        if (keep[i] == 0 ? p < natural[i].min + c_Tiny : p > natural[i].max - c_Tiny)
            return false;
        join.domains[i] = keep[i] == 0 ? IwExtent1d{natural[i].min, p} : IwExtent1d{p, natural[i].max};
    }
    join.joining = CreateFilletCurve(plane, *chosen, curves, keep);
    return true;
}

// The inputs are extended to meet where possible, joined, and replaced by their trimmed copies.
// Everything that can fail without a join is done before `removed` or `created` is touched.
void FilletFactoryBase::FilletCurves(Curve* a, Curve* b, ObjectVector& removed, ObjectVector& created)
{
    Curve* inputs[2] = {a, b};
    IwExtent1d natural[2];
    Point3 clickPoints[2];
    double clickParams[2] = {0, 0};
    const Point3* clicks[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
    {
        if (!inputs[i]->GetJoinedSpline())
            return;
        // Read before extending, so that JoinCurves measures what stays against the curve the user
        // gave.
        natural[i] = inputs[i]->GetJoinedSpline()->GetNaturalInterval();
        if (inputs[i]->GetClickSelectionPoint(&clickPoints[i], &clickParams[i]))
            clicks[i] = &clickPoints[i];
    }
    // JoinCurves tests for both clicks, so a single one is dropped here.
    if (!clicks[0] || !clicks[1])
        clicks[0] = clicks[1] = nullptr;

    CRefPtr<Curve> extended[2];
    bool meets = false;
    double meet[2] = {0, 0};
    // A curve that gets no extended version is used as it is.
    ExtendIntersectCurveCurve(a, b, extended[0], extended[1], meets, meet[0], meet[1]);
    const Curve* working[2];
    for (int i = 0; i < 2; ++i)
        working[i] = extended[i] ? extended[i].Get() : inputs[i];
    const IwBSplineCurve* const splines[2] = {working[0]->GetJoinedSpline(), working[1]->GetJoinedSpline()};
    if (!splines[0] || !splines[1])
        return;
    // With no meeting point, the middles stand in as the reference parameters passed on to the
    // derived class.
    if (!meets)
        for (int i = 0; i < 2; ++i)
            meet[i] = Middle(splines[i]->GetNaturalInterval());

    CurveJoin join;
    if (!JoinCurves(splines, natural, meets, meet, clicks, clickParams, false, join))
        return;
    std::vector<GeomObjectBase*> outputs;
    if (join.joining)
    {
        created.emplace_back(join.joining);
        outputs.push_back(join.joining.Get());
    }
    // Edges of surfaces are neither trimmed nor removed.
    for (int i = 0; i < 2; ++i)
    {
        if (!IsStandaloneCurve(inputs[i]))
            continue;
        // The trim is taken from the extended curve, because the range to keep may lie partly
        // outside the original.
        if (CRefPtr<Curve> trimmed(CreateTrimmedCurve(working[i], join.domains[i])); trimmed)
        {
            created.emplace_back(trimmed);
            outputs.push_back(trimmed.Get());
        }
        removed.emplace_back(inputs[i]);
    }
    if (!outputs.empty())
        RelateObjects(std::vector<GeomObjectBase*>{a, b}, outputs, Relation_MadeFromReplacing);
}

// Rounds the flagged corners in one go and replaces the curve only if every step succeeds. Corner
// i lies between segment i − 1 and segment i; on a closed curve corner 0 joins the last segment to
// the first.
void FilletFactoryBase::FilletCurve(Curve* curve, ObjectVector& removed, ObjectVector& created)
{
    std::vector<bool> corners;
    // There must be one flag per segment, the layout that finishedPickingVertices writes. A list
    // of another length belongs to some other curve and is refused.
    if (!GetBoolListInput(2, corners) || corners.size() != curve->GetSegmentCount())
        return;
    IwTArray<IwBSplineCurve*> copies;
    curve->CopySegments(copies);
    std::vector<std::unique_ptr<IwBSplineCurve>> segments;
    for (IwBSplineCurve* copy : copies)
        segments.emplace_back(copy);
    const size_t count = segments.size();
    const bool closed = curve->IsClosed();
    std::vector<IwExtent1d> domains;
    for (const auto& segment : segments)
        domains.push_back(segment->GetNaturalInterval());
    std::vector<CRefPtr<Curve>> roundings(count);

    // The segments stay whole in this loop and only `domains` shrinks, since a segment between two
    // corners is needed uncut for both joins.
    for (size_t i = 0; i < count; ++i)
    {
        // An open curve's start is no corner; a closed curve of one segment has no neighbour to join.
        if (!corners[i] || (i == 0 && !closed) || count < 2)
            continue;
        const size_t previous = i == 0 ? count - 1 : i - 1;
        const IwBSplineCurve* const pair[2] = {segments[previous].get(), segments[i].get()};
        const IwExtent1d natural[2] = {pair[0]->GetNaturalInterval(), pair[1]->GetNaturalInterval()};
        const double meet[2] = {natural[0].max, natural[1].min};
        const Point3* clicks[2] = {nullptr, nullptr};
        const double clickParams[2] = {0, 0};
        CurveJoin join;
        // Here a missing joining curve is a failure, as it would leave a gap in the result.
        if (!JoinCurves(pair, natural, true, meet, clicks, clickParams, true, join) || !join.joining)
            return;
        // Each corner moves one end of each neighbour, so cuts at both ends of a segment add up:
        // [0, 10] becomes [3, 7] after cuts at 3 and 7.
        domains[previous].max = join.domains[0].max;
        domains[i].min = join.domains[1].min;
        roundings[i] = join.joining;
    }

    // Raw pointers that this method must free on each early return from here on; segments not yet
    // released stay with their unique pointers.
    std::vector<IwBSplineCurve*> parts;
    const auto discard = [&parts] {
        for (IwBSplineCurve* part : parts)
            delete part;
    };
    for (size_t i = 0; i < count; ++i)
    {
        // Two roundings that overlap on one segment reverse its range, for example [7, 4], and the
        // whole curve is then left alone.
        if (!Inside(domains[i], segments[i]->GetNaturalInterval()))
            return discard();
        // The rounding of corner i precedes segment i, which keeps the parts in running order.
        if (roundings[i])
            parts.push_back(CopyOf(roundings[i]->GetJoinedSpline()));
        IwBSplineCurve* part = segments[i].release();
        // Stored before trimming, so that a failed trim still frees it.
        parts.push_back(part);
        if (part->Trim(domains[i]) != IW_SUCCESS)
            return discard();
    }
    const double tolerance = GetRelativeTolerance(curve);
    // Each part must end where the next one starts. This also catches a null copy and a join that
    // kept the wrong half of a segment.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (!parts[i] || !parts[i + 1] ||
            (PointAt(*parts[i], parts[i]->GetNaturalInterval().max) -
             PointAt(*parts[i + 1], parts[i + 1]->GetNaturalInterval().min))
                    .Length() > tolerance)
            return discard();
    Curve* result = CreateCurve(parts, curve);
    if (!result)
        return;
    created.emplace_back(result);
    removed.emplace_back(curve);
    RelateObjects(curve, result, Relation_Replaces);
}

// A corner is a segment start that is not tangent to the segment before it; the start of an open
// curve does not count.
size_t FilletFactoryBase::GenerateVertices(bool countOnly)
{
    CRefPtr<ObjectList> list;
    std::vector<Curve*> curves;
    if (!GetObjectListInput(0, list) || !list || list->GetItems().size() != 1 || !list->GetStandaloneCurves(curves))
        return 0;
    const Curve* curve = curves.front();
    size_t count = 0;
    std::vector<CRefPtr<GeomObjectBase>> points;
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
    {
        const bool corner = (i > 0 || curve->IsClosed()) && !curve->GetSegment(i)->IsG1ToAdjacentSegment(0);
        count += corner ? 1 : 0;
        if (countOnly)
            continue;
        CRefPtr<GeomObjectBase> point;
        if (corner)
        {
            const IwBSplineCurve* segment = curve->GetSegment(i)->GetCurve();
            point = CreatePointObject(PointAt(*segment, segment->GetNaturalInterval().min));
            AddCreatedObject(point);
        }
        // Null is stored for smooth starts as well, so that the index stays equal to the segment
        // index.
        points.push_back(point);
    }
    if (countOnly)
        return count;
    m_CornerPoints = points;
    // Must come before the selection is cleared below, or there would be nothing left to restore.
    SaveOriginalObjectsSelection(ObjectVector(list->GetItems().begin(), list->GetItems().end()), false);

    // Only the corner points can be picked until the picking ends.
    ClearSelectionLock();
    ClearSelection(false, false);
    SetHitTestCreatedObjects(true);
    AddCreatedObjectsToDatabase(GetCreatedObjects());
    // The points are already in the database, so this locks them as well and the next loop frees
    // them again.
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
        object->SetSelectionLock(true);
    for (const CRefPtr<GeomObjectBase>& point : GetCreatedObjects())
        point->SetSelectionLock(false);
    m_LocksSelection = true;
    SelectionService::InvalidateViewports();
    return count;
}

void FilletFactoryBase::ReleaseSelectionLocks()
{
    // Does nothing unless this factory set the locks, so repeated calls are harmless and locks set
    // elsewhere are not cleared.
    if (!m_LocksSelection)
        return;
    m_LocksSelection = false;
    ClearSelectionLock();
}

QorVariant FilletFactoryBase::get_doingCurves()
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return false;
    const auto& items = list->GetItems();
    return (items.size() == 1 || items.size() == 2) &&
           std::all_of(items.begin(), items.end(), [](const CRefPtr<GeomObjectBase>& item)
                       { return dynamic_cast<const Curve*>(item.Get()) != nullptr; });
}

QorVariant FilletFactoryBase::get_numVertices()
{
    return static_cast<int32_t>(GenerateVertices(true));
}

QorVariant FilletFactoryBase::generateVertices(MethodArgs&)
{
    return static_cast<int32_t>(GenerateVertices(false));
}

QorVariant FilletFactoryBase::finishedPickingVertices(MethodArgs&)
{
    // The selection has to be read before the points are erased below. With entries null, P1, P2
    // and only P2 picked, the flags are false, false, true; with none picked they are false, true,
    // true.
    const bool anyPicked = std::any_of(m_CornerPoints.begin(), m_CornerPoints.end(),
                                       [](const CRefPtr<GeomObjectBase>& p) { return p && p->IsSelected(); });
    CRefPtr<QorList> corners(CreateList());
    for (const CRefPtr<GeomObjectBase>& point : m_CornerPoints)
        corners->Items().emplace_back(point && (point->IsSelected() || !anyPicked));
    ReleaseSelectionLocks();
    SetInput(2, QorVariant(static_cast<QorScriptable*>(corners.Get())));
    // The next calculation empties the created list.
    EraseCreatedObjects(GetCreatedObjects());
    m_CornerPoints.clear();
    return {};
}

QorVariant FilletFactoryBase::showPointSet(MethodArgs& args)
{
    unsigned int n = 0;
    if (!args.GetArg(0, n))
        return ThrowRequiredArgMissing(0);
    EraseUIObjects();
    // Forgetting the points matters for n = 0, as Update would otherwise show them again.
    m_ShownPointSetPoints.clear();
    if (n >= 1)
    {
        GetPointSetPoints(n - 1, m_ShownPointSetPoints);
        AddUIPoints(m_ShownPointSetPoints);
    }
    return {};
}

void FilletFactoryBase::Update()
{
    GeometryFactoryBase::Update();
    // Puts the chosen point set back when the base update has left no display objects.
    if (GetUIObjects().empty() && !m_ShownPointSetPoints.empty())
        AddUIPoints(m_ShownPointSetPoints);
}

void FilletFactoryBase::Commit()
{
    ReleaseSelectionLocks();
    GeometryFactoryBase::Commit();
}

void FilletFactoryBase::Reset()
{
    ReleaseSelectionLocks();
    CRefPtr<ObjectList> list;
    // Only restores when the base class holds no originals of its own and a selection was saved
    // for the curve, as GenerateVertices does.
    if (GetOriginalObjects().empty() && GetObjectListInput(0, list) && list && !list->GetItems().empty() &&
        FindSavedSelection(list->GetItems().front()))
        RestoreOriginalObjects(ObjectVector(list->GetItems().begin(), list->GetItems().end()));
    GeometryFactoryBase::Reset();
}

void FilletFactoryBase::Cancel()
{
    ReleaseSelectionLocks();
    GeometryFactoryBase::Cancel();
}
