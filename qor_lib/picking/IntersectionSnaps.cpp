// Intersection snaps: meetings of two objects, apparent meetings seen in a plan view, self-intersections
// of a segment and meetings with the construction plane.

#include "picking/PickerSnapSolutions.h"

#include "kernel/KernelHooks.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveIntersections.h"
#include "objects/CurveSegment.h"
#include "objects/CurveUtilities.h"
#include "picking/PointPicker.h"
#include "picking/SnapSettings.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwTopology.h"
#include "runtime/SystemServices.h"
#include "runtime/Units.h"
#include "views/Viewport.h"

#include <algorithm>
#include <limits>

namespace
{
using P3 = BasePoint3D<double>;

bool IsRemoved(const GeomObjectBase* object)
{
    return object->GetObjectDatabaseState() == ObjectDatabaseState_Removed;
}

bool IsCurveLike(const GeomObjectBase* object)
{
    return dynamic_cast<const CurveSegment*>(object) || CastToConstructionLine(object);
}

// Null for construction lines and for segments without a parent curve or kernel edge; the
// neighbour test is then skipped for the pair.
const IwEdge* KernelEdgeOf(const GeomObjectBase* object)
{
    const auto* segment = dynamic_cast<const CurveSegment*>(object);
    const Curve* curve = segment ? segment->GetParentCurve() : nullptr;
    return curve ? curve->GetKernelEdge() : nullptr;
}

// Edges that share a face or a vertex meet only at shared corners, which the end snaps give.
bool EdgesAreNeighbours(const IwEdge* a, const IwEdge* b)
{
    // The vertex test comes first because it needs no face lists; a missing vertex is skipped and
    // never matches.
    for (const IwVertex* v : {a->GetStartVertex(), a->GetEndVertex()})
        if (v && (v == b->GetStartVertex() || v == b->GetEndVertex()))
            return true;
    IwTArray<IwFace*> facesA, facesB;
    a->GetFaces(facesA);
    b->GetFaces(facesB);
    for (size_t i = 0; i < facesA.GetSize(); ++i)
        for (size_t j = 0; j < facesB.GetSize(); ++j)
            if (facesA[i] == facesB[j])
                return true;
    return false;
}

// The plane through the camera across the view direction, as a frame whose z axis is that direction.
BaseParamPlane<double> ViewPlaneFrame(const View& view)
{
    // With the camera as origin, this is the same plane that ProjectToViewPlane uses, so flattened
    // curves and projected lines can be intersected with each other.
    return BaseParamPlane<double>(view.Camera, view.Direction.Normalized());
}

// False when the line is seen end-on: its two points then project to nearly the same spot and
// leave no direction to intersect with.
bool ProjectToViewPlane(const View& view, const BaseLine3D<double>& line, BaseLine3D<double>& out)
{
    const P3 z = view.Direction.Normalized();
    const auto project = [&](const P3& p) { return p - z * (p - view.Camera).Dot(z); };
    out = {project(line.start), project(line.end)};
    return (out.end - out.start).LengthSq() >= c_ZeroLengthSq;
}

double CurveSize(const IwCurve* curve)
{
    return GetBoundingBox(curve).DiagonalLength();
}
} // namespace

// Runs a solve under the smaller of the fixed solve limit and the time left for the current mouse
// move, and tells which one stopped it. With 30 ms left and a longer fixed limit, a cancelled
// solve returns OutOfMoveBudget, and callers try again later; if the fixed limit was the smaller,
// it returns TimedOut and callers give up on that solve. A deadline of 0 means the move sets no
// limit.
template <typename Solve> PickerSnapSolutions::SolveEnd PickerSnapSolutions::RunBounded(Solve solve) const
{
    uint64_t limit = c_SolveTimeLimitMs;
    bool moveLimited = false;
    if (m_MoveDeadline)
    {
        const uint64_t now = QorGetTickCount();
        // This test also protects the unsigned subtraction below, which would wrap to a huge limit
        // once the deadline has passed.
        if (now >= m_MoveDeadline)
            return SolveEnd::OutOfMoveBudget;
        if (m_MoveDeadline - now < limit)
        {
            limit = m_MoveDeadline - now;
            moveLimited = true;
        }
    }
    // The canceler has to exist before the solve starts and stay alive until its state is read.
    IwGlobalSolverCanceler canceler(limit);
    solve();
    if (!canceler.WasCancelled())
        return SolveEnd::Finished;
    return moveLimited ? SolveEnd::OutOfMoveBudget : SolveEnd::TimedOut;
}

// Gives code outside this file the same projection the apparent intersections use; without a
// viewport the result is false.
bool ProjectConstructionLineToViewPlane(const Viewport* viewport, const BaseLine3D<double>& line,
                                        BaseLine3D<double>& out)
{
    return viewport && ProjectToViewPlane(viewport->GetView(), line, out);
}

// Finds the real meetings of a and b once and keeps them, then adds the apparent ones where the
// view and settings allow. With ray set, a counts only from its start onward; b is never treated
// as a ray.
void PickerSnapSolutions::CalculateIntersectionPoints(Viewport* viewport, GeomObjectBase* a,
                                                      GeomObjectBase* b, bool ray)
{
    if (!a || !b || a == b || IsRemoved(a) || IsRemoved(b) || !IsCurveLike(a) || !IsCurveLike(b))
        return;
    const double tolerance = GetCurveIntersectionTolerance(a, b);
    const IwEdge *edgeA = KernelEdgeOf(a), *edgeB = KernelEdgeOf(b);
    if (edgeA && edgeB && EdgesAreNeighbours(edgeA, edgeB))
        return;
    // The ordered key lets (a, b) and (b, a) share one entry. As first may therefore be b, the ray
    // flag is carried over to whichever side a ended up on.
    const ObjectPairKey key = OrderedPair(a, b);
    GeomObjectBase* first = key.object.Get();
    GeomObjectBase* second = key.otherObject.Get();
    const bool rayFirst = ray && first == a, raySecond = ray && second == a;
    bool inserted = false;
    std::vector<DualCurveOsnapPoint>& entry = pairIntersections.FindOrInsert(key, &inserted);
    // An entry that already exists is not solved again, even when empty: empty means that nothing
    // was found or that the solve ran out of its own time.
    if (inserted)
    {
        const ConstructionLine* lineFirst = CastToConstructionLine(first);
        const ConstructionLine* lineSecond = CastToConstructionLine(second);
        if (lineFirst && lineSecond)
        {
            P3 point;
            double t = 0, s = 0;
            if (lineFirst->GetLine().Intersect(lineSecond->GetLine(), tolerance, &point, &t, &s))
            {
                // t belongs to first and s to second, so the parameter on a has to be picked
                // before testing for a point behind the ray's start.
                const double onA = first == a ? t : s;
                if (!(ray && onA < 0) && !IsDegenerateStraightSnapIntersection(first, t, second, s, point))
                {
                    // The parameters are adjusted only after the ray and degenerate tests, which
                    // see the values as solved.
                    SnapLineParamToEndpoint(t);
                    SnapLineParamToEndpoint(s);
                    entry.push_back({point, t, s});
                }
            }
        }
        else
        {
            LineFittedCurve curveFirst, curveSecond;
            GetLineFittedCurves(first, curveFirst, rayFirst, second, curveSecond, raySecond);
            if (curveFirst.curve && curveSecond.curve)
            {
                // Bounded like the slower solves, so that no mouse move waits on one pair; a pair that runs
                // out of its own time keeps its empty entry.
                std::vector<CurvePairSolution> solutions;
                const SolveEnd ending = RunBounded(
                    [&]
                    { solutions = SolveCurveIntersections(curveFirst.curve, curveSecond.curve, tolerance); });
                if (ending == SolveEnd::OutOfMoveBudget)
                {
                    // An entry left behind would look like a finished search with no result, so it
                    // is removed and the pair is solved again on a later call. The entry reference
                    // is dead after this, hence the immediate return.
                    pairIntersections.EraseIf([&key](const ObjectPairKey& k)
                                              { return !(k < key) && !(key < k); });
                    return;
                }
                if (ending == SolveEnd::Finished)
                    HarvestIntersectionSolutions(first, curveFirst, second, curveSecond, solutions, entry,
                                                 nullptr);
            }
        }
    }
    // This stands outside the insertion test because apparent meetings change with the view and
    // have their own revision check, while the real ones stay valid.
    if (viewport && viewport->IsPlanOrthoView() && GetObjectSnapUseApparentIntersections())
        CalculateApparentIntersectionPoints(viewport, a, b, ray, tolerance);
}

void PickerSnapSolutions::CalculateApparentIntersectionPoints(Viewport* viewport, GeomObjectBase* a,
                                                              GeomObjectBase* b, bool ray, double tolerance)
{
    const View& view = viewport->GetView();
    // Unlike the real meetings, the key keeps a and b in the given order, because the stored
    // points lie on a and would have another depth with the two swapped.
    ViewDependentPointList& entry = apparentIntersections.FindOrInsert({viewport, a, b});
    if (entry.viewRevision == view.Revision)
        return;
    entry.points.clear();
    // A meeting that is also a real one is not repeated.
    const std::vector<DualCurveOsnapPoint>* ignore = pairIntersections.Find(OrderedPair(a, b));
    const ConstructionLine* lineA = CastToConstructionLine(a);
    const ConstructionLine* lineB = CastToConstructionLine(b);
    if (lineA && lineB)
    {
        BaseLine3D<double> projectedA, projectedB;
        // A line seen end-on has no apparent meeting. The revision stays old here, so the pair is
        // simply tested again on the next call.
        if (!ProjectToViewPlane(view, lineA->GetLine(), projectedA) ||
            !ProjectToViewPlane(view, lineB->GetLine(), projectedB))
            return;
        double t = 0, s = 0;
        if (projectedA.Intersect(projectedB, tolerance, nullptr, &t, &s) && !(ray && t < 0))
        {
            SnapLineParamToEndpoint(t);
            SnapLineParamToEndpoint(s);
            // Projection keeps the proportions along a line, so t from the view plane also holds
            // on the real line. If a's depth runs from 0 to 10 and t is 0.25, the point lies at
            // depth 2.5.
            const P3 point = lineA->GetLine().Evaluate(t);
            if (!IgnorePoint(point, ignore) && !IsDegenerateStraightSnapIntersection(a, t, b, s, point))
                entry.points.push_back({point, t, s});
        }
        entry.viewRevision = view.Revision;
        return;
    }
    const BaseParamPlane<double> frame = ViewPlaneFrame(view);
    auto* segmentA = dynamic_cast<CurveSegment*>(a);
    auto* segmentB = dynamic_cast<CurveSegment*>(b);
    const auto projectSegment = [&](CurveSegment* segment, std::unique_ptr<IwBSplineCurve>& out)
    {
        // A segment whose apparent search once timed out is refused here, before any further time
        // goes into projecting or solving it.
        if (segment->GetSegmentFlags() & CurveSegment::c_ApparentSearchAbandoned || !segment->GetCurve())
            return false;
        out = ProjectAlongZ(segment->GetCurve(), frame);
        return out != nullptr;
    };
    // Each object's curve seen in the view plane, a construction line fitted around the other's.
    LineFittedCurve seenA, seenB;
    std::unique_ptr<IwBSplineCurve> flatA, flatB;
    // Segments are flattened before any line is fitted, because a construction line gets its
    // extent from the other object's flat curve. Two lines were dealt with above, so at least one
    // segment is present.
    if ((segmentA && !projectSegment(segmentA, flatA)) || (segmentB && !projectSegment(segmentB, flatB)))
        return;
    const auto fitLine =
        [&](const ConstructionLine* line, bool asRay, const IwBSplineCurve* around, LineFittedCurve& out)
    {
        BaseLine3D<double> projected;
        if (!ProjectToViewPlane(view, line->GetLine(), projected))
            return false;
        out.owned.reset(FitLineAroundCurveBox(projected, asRay, around, out.fit, 0.5));
        out.curve = out.owned.get();
        return out.curve != nullptr;
    };
    if (segmentA)
        seenA.curve = flatA.get();
    if (segmentB)
        seenB.curve = flatB.get();
    // Only a can be a ray, so b's line is fitted in both directions regardless of the flag.
    if ((lineA && !fitLine(lineA, ray, flatB.get(), seenA)) ||
        (lineB && !fitLine(lineB, false, flatA.get(), seenB)))
        return;
    if (!seenA.curve || !seenB.curve)
        return;
    std::vector<CurvePairSolution> solutions;
    const SolveEnd ending =
        RunBounded([&] { solutions = SolveCurveIntersections(seenA.curve, seenB.curve, tolerance); });
    // Out of the move's budget, the entry keeps its old revision and is solved again on a later move.
    if (ending == SolveEnd::OutOfMoveBudget)
        return;
    if (ending == SolveEnd::TimedOut)
    {
        // The larger curve is the slow one; it is not tried again.
        CurveSegment* slow =
            segmentA && segmentB
                ? (CurveSize(segmentA->GetCurve()) > CurveSize(segmentB->GetCurve()) ? segmentA : segmentB)
                : (segmentA ? segmentA : segmentB);
        // The revision is not updated, but the flag makes projectSegment refuse this segment next
        // time, so the slow solve is not repeated. The choice cannot be null, since the case of
        // two lines has already returned.
        slow->SetSnapSearchAbandoned(CurveSegment::c_ApparentSearchAbandoned);
        return;
    }
    // Each meeting is evaluated on a's own curve, at its own depth.
    LineFittedCurve ownA;
    ownA.curve = segmentA ? segmentA->GetCurve() : nullptr;
    if (lineA)
    {
        // The fitted curve changes owner here, so it is read through ownA from now on; the fit
        // goes with it because it belongs to that curve.
        ownA.owned = std::move(seenA.owned);
        ownA.fit = seenA.fit;
        ownA.curve = ownA.owned.get();
    }
    HarvestIntersectionSolutions(a, ownA, b, seenB, solutions, entry.points, ignore);
    // Set only once the harvest is complete, as a matching revision makes later calls return the
    // stored points unchanged.
    entry.viewRevision = view.Revision;
}

// Finds where an object passes through the viewport's construction plane. Results are kept per
// object and plane, so viewports with the same plane share them, and an entry left empty by one of
// the early returns below is not worked out again.
void PickerSnapSolutions::CalculateCPlaneIntersectionPoints(Viewport* viewport, GeomObjectBase* object)
{
    if (!viewport || !object || IsRemoved(object))
        return;
    const ObjectPlanePairKey key = ObjectPlanePairKey::Of(object, viewport->GetCPlane());
    bool inserted = false;
    std::vector<CurveOsnapPoint>& entry = cplaneIntersections.FindOrInsert(key, &inserted);
    if (!inserted)
        return;
    const BasePlane<double> plane(key.normal.x, key.normal.y, key.normal.z, key.d);
    if (auto* segment = dynamic_cast<CurveSegment*>(object))
    {
        BoundingBox box;
        if (!segment->GetCurve() || !segment->GetBoundingBox(box))
            return;
        P3 planePoint, planeNormal;
        // A flat curve within a degree of parallel is skipped: it could lie in the plane along its
        // whole length or meet it at a poorly defined point.
        if (segment->IsPlanar(planePoint, planeNormal) &&
            std::abs(planeNormal.Normalized().Dot(key.normal)) > c_CosOneDegree)
            return;
        double lowest = std::numeric_limits<double>::max(), highest = -lowest;
        for (int i = 0; i < 8; ++i)
        {
            // The bits of i choose the box corner: i = 5 takes the largest x, the smallest y and
            // the largest z.
            const P3 corner{i & 4 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                            i & 1 ? box.max.z : box.min.z};
            lowest = std::min(lowest, plane.Value(corner));
            highest = std::max(highest, plane.Value(corner));
        }
        // The box must reach clearly to both sides of the plane. Values from -2 to 5 go on to the
        // solve, while 0 to 5 stop here, so a curve that only touches the plane gives no point.
        if (!(lowest < -1e-12 && highest > 1e-12))
            return;
        std::vector<double> parameters;
        IntersectCurvePlane(segment->GetCurve(), plane, parameters);
        for (double t : parameters)
        {
            P3 point;
            if (EvaluateCurvePoint(segment->GetCurve(), t, point))
                entry.push_back({point, t, segment});
        }
    }
    else if (ConstructionLine* line = CastToConstructionLine(object))
    {
        double t = 0;
        if (!plane.IntersectLine(line->GetLine(), t))
            return;
        const P3 point = line->GetLine().Evaluate(t);
        // For a straight snap line, points behind its start are dropped, and so is a meeting at
        // the picker's base point, which would offer the place the user started from.
        if (IsStraightSnapConstructionLine(line))
        {
            BasePoint3D<double> base;
            if (t < 0 ||
                (m_Picker.GetBasePoint(&base, nullptr) && (point - base).LengthSq() < c_ZeroLengthSq))
                return;
        }
        entry.push_back({point, t, line});
    }
}

// Finds where one segment crosses itself, solved once per segment. Running out of the move's time
// drops the entry so that a later call tries again; running out of the solve's own time marks the
// segment, and the first test then turns it away for good.
void PickerSnapSolutions::CalculateSelfIntersectionPoints(CurveSegment* segment)
{
    if (!segment || segment->GetSegmentFlags() & CurveSegment::c_SelfSearchAbandoned || !segment->GetCurve())
        return;
    bool inserted = false;
    std::vector<CurveOsnapPoint>& entry = selfIntersections.FindOrInsert(segment, &inserted);
    if (!inserted)
        return;
    const IwBSplineCurve* curve = segment->GetCurve();
    std::vector<CurvePairSolution> solutions;
    const SolveEnd ending = RunBounded([&] { solutions = SolveCurveSelfIntersections(curve, 1e-5); });
    if (ending == SolveEnd::OutOfMoveBudget)
    {
        // As in the pair search, the entry reference is no longer valid after this.
        selfIntersections.EraseIf([segment](const CRefPtr<GeomObjectBase>& key)
                                  { return key.Get() == segment; });
        return;
    }
    if (ending == SolveEnd::TimedOut)
    {
        segment->SetSnapSearchAbandoned(CurveSegment::c_SelfSearchAbandoned);
        return;
    }
    std::vector<double> parameters;
    for (const CurvePairSolution& solution : solutions)
    {
        // A crossing is reached at two parameters and both are kept: a loop that meets itself at
        // 0.2 and 0.7 gives two entries at one place. Kind 3 brings a second pair.
        parameters.insert(parameters.end(), {solution.a0, solution.b0});
        if (solution.kind == 3)
            parameters.insert(parameters.end(), {solution.a1, solution.b1});
    }
    const IwExtent1d range = curve->GetNaturalInterval();
    const double tolerance = GetTolerance() / 10;
    const bool closed = segment->IsClosed();
    const P3 start = segment->GetStartPoint(), end = segment->GetEndPoint();
    for (double t : parameters)
    {
        if (t < range.min || t > range.max)
            continue;
        P3 point;
        if (closed)
        {
            // The seam of a closed curve is no self-intersection.
            const double nearEnd = range.GetLength() * 1e-11;
            // The parameter test is cheap and catches the seam itself: a range of length 100 skips
            // anything within 1e-9 of either end. The distance test after it catches parameters a
            // little further in that still land on the seam point.
            if (t - range.min <= nearEnd || range.max - t <= nearEnd)
                continue;
            if (!EvaluateCurvePoint(curve, t, point) || (point - start).Length() < tolerance ||
                (point - end).Length() < tolerance)
                continue;
        }
        // Snapping can change t, so the point is evaluated again even for closed curves; the
        // stored point and parameter then agree.
        if (!SnapParamToEndpoint(curve, t) || !EvaluateCurvePoint(curve, t, point))
            continue;
        entry.push_back({point, t, segment});
    }
}
