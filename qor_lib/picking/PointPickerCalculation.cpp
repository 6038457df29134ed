// Turning a mouse position into the picker's point: custom snaps, straight snaps, object snaps, the screen
// ray on the snap plane with grid snap, projections, restrictions and the typed constraints, in that order.

#include "picking/PointPicker.h"

#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectTypes.h"
#include "picking/DrawingAids.h"
#include "picking/PickerSnapSolutions.h"
#include "runtime/InputState.h"
#include "runtime/StringUtils.h"
#include "runtime/SystemServices.h"
#include "views/ConstructionPlanes.h"
#include "views/Viewport.h"
#include "views/ViewportOperations.h"

namespace
{
// The live keyboard state: Shift may change while the mouse stands still.
constexpr KeyStateSource_t c_LiveKeys = 1;
// The modifiers of the event being handled.
constexpr KeyStateSource_t c_EventKeys = 0;

// For a vector of length 1, a component of exactly 1 or -1 means the other two are zero, so the
// test accepts only axes that run along a world axis. The comparison is exact: an axis that is off
// by rounding counts as tilted.
bool IsUnitAxis(const BasePoint3D<double>& v)
{
    return std::abs(v.x) == 1 || std::abs(v.y) == 1 || std::abs(v.z) == 1;
}

// Returns true only when the point really moved, because the caller records a projection from the
// old point to the new one. A point within 1e-12 of the plane is left untouched.
bool ProjectOntoPlane(const BaseParamPlane<double>& plane, BasePoint3D<double>& point)
{
    const double height = (point - plane.origin).Dot(plane.zaxis);
    if (std::abs(height) <= 1e-12)
        return false;
    point = plane.ProjectZ(point);
    return true;
}

bool ProjectOntoLine(const BaseLine3D<double>& line, BasePoint3D<double>& point)
{
    BasePoint3D<double> closest;
    // The limit is compared with a squared length, so 1e-24 here is the same 1e-12 distance that
    // the plane version uses.
    if (!line.ClosestPoint(point, closest) || (closest - point).LengthSq() <= 1e-24)
        return false;
    point = closest;
    return true;
}
} // namespace

bool PointPicker::IsGridSnapActive()
{
    // Holding Alt turns grid snap off for the event being handled without changing the drawing aid
    // itself.
    return GetDrawingAids().gridSnap && !IsAltDown(c_EventKeys);
}

double PointPicker::GetGridSnapSize()
{
    return GetDrawingAids().snapSize;
}

bool PointPicker::IsSnappingSuspended()
{
    return IsAltDown(c_EventKeys);
}

bool PointPicker::ApplyGridSnap(const BaseParamPlane<double>& plane, BasePoint3D<double>& point)
{
    if (!IsGridSnapActive())
        return false;
    const double size = GetGridSnapSize();
    // On a plane at the world origin with axes along the world axes, the grid lines up with world
    // coordinates. Snapping x, y and z directly avoids the rounding of a trip into plane
    // coordinates and back.
    if (plane.origin == BasePoint3D<double>{0, 0, 0} && IsUnitAxis(plane.xaxis) && IsUnitAxis(plane.yaxis) &&
        IsUnitAxis(plane.zaxis))
    {
        point = {SnapValue(point.x, size), SnapValue(point.y, size), SnapValue(point.z, size)};
        return true;
    }
    // On other planes the grid is anchored at the plane's origin and turned with its axes, so the
    // point is snapped in plane coordinates and then evaluated back into world space.
    const BasePoint3D<double> local = plane.ConvertCoordinateBasis(point);
    point = plane.Evaluate(SnapValue(local.x, size), SnapValue(local.y, size), SnapValue(local.z, size));
    return true;
}

bool PointPicker::ApplyGridSnap(const BaseLine3D<double>& line, BasePoint3D<double>& point)
{
    if (!IsGridSnapActive())
        return false;
    BasePoint3D<double> u = line.end - line.start;
    // A line of zero length keeps u at zero instead of dividing by its length. The parameter is
    // then 0 and the point lands on line.start.
    if (u.LengthSq() > 0)
        u.Normalize();
    // With u of unit length, t is the distance from line.start, so the grid marks on the line are
    // counted from its start and not from the world origin.
    const double t = (point - line.start).Dot(u);
    point = line.start + u * SnapValue(t, GetGridSnapSize());
    return true;
}

// Tells whether the snap plane may follow the objects under the mouse, which takes a 3D view and
// either no restriction or a restriction to a point. hasBasePoint is filled in only for the
// unrestricted case; with a point restriction it stays false even if a base point exists.
bool PointPicker::IsChangeableSnapPlaneMode(Viewport* view, bool* hasBasePoint) const
{
    if (hasBasePoint)
        *hasBasePoint = false;
    if (!view || !GetDrawingAids().useSurfaceSnapPlanes || stickToSurfacesMode == 4 || !view->Is3DView())
        return false;
    if (restriction == 1)
        return true;
    if (restriction != 0)
        return false;
    if (hasBasePoint)
        *hasBasePoint = HaveBasePoint();
    return true;
}

// Builds the plane in layers: a plane restriction ends the search at once, otherwise the
// construction plane is the start, object frames may replace it, and a through point finally
// shifts it. The snaps argument lets a caller test another list in place of the member osnaps.
BaseParamPlane<double> PointPicker::GetSnapPlane(Viewport* view, bool skipObjectPlanes,
                                                 const std::vector<OsnapPoint>* snaps, bool* found) const
{
    if (found)
        *found = false;
    if (restriction == 2)
        return restrictionPlane;

    // The plane must pass through the restriction point or, in plan views and with planar drawing,
    // through the base point, if there is one. The point is only noted here, since the plane may
    // still be replaced below.
    bool haveThroughPoint = false;
    BasePoint3D<double> throughPoint;
    if (restriction == 1)
    {
        haveThroughPoint = true;
        throughPoint = restrictionPoint;
    }
    else if ((view && view->IsPlanOrthoView()) || GetDrawingAids().switches.drawPlanar)
    {
        haveThroughPoint = GetBasePoint(&throughPoint, nullptr);
    }

    // The world XY plane or the global construction plane serves only when there is no view; a
    // view's own construction plane overrides both.
    BaseParamPlane<double> plane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (ShouldDisplayPointsInCPlaneCoordinates())
        plane = GetGlobalCPlane();
    if (view)
    {
        plane = view->GetCPlane();
        if (view->IsReversed())
        {
            const Viewport_Type type = view->GetType();
            if (type == Viewport_Front || type == Viewport_Right)
                plane.xaxis = -plane.xaxis;
            else if (type == Viewport_Top)
                plane.yaxis = -plane.yaxis;
            // Flipping one axis would leave a left-handed frame, so the normal is computed again.
            // For a reversed Top view with x (1,0,0) and y (0,1,0), y becomes (0,-1,0) and the
            // normal (0,0,-1).
            plane.zaxis = plane.xaxis.Cross(plane.yaxis);
        }
    }
    // In a 3D view the plane follows what the points are snapped to: a planar face both share, and in the
    // "max" modes the frames of construction lines, surfaces and circle centres, the base point's first.
    if (!skipObjectPlanes && IsChangeableSnapPlaneMode(view))
    {
        const std::vector<OsnapPoint>& current = snaps ? *snaps : osnaps;
        BaseParamPlane<double> frame;
        bool fromObjects = false;
        // A held plane beats whatever the current snaps suggest, which keeps the plane steady
        // while Shift is down. In that case found reports false, because no frame was taken from
        // objects.
        if (snapPlaneHeld)
            plane = heldSnapPlane;
        else if ((fromObjects = FindCommonObjectSnapPlane(view, current, frame)))
            plane = frame;
        if (!snapPlaneHeld && !fromObjects && (stickToSurfacesMode == 1 || stickToSurfacesMode == 2))
        {
            const bool planesOnly = stickToSurfacesMode == 2, noBase = !HaveBasePoint();
            // The chain stops at the first frame found, so its order is the priority. Frames from
            // the current snaps are tried only while there is no base point; once there is one,
            // only the GetPrev lookups can supply a frame.
            fromObjects = GetPrevDualCLineSnapFrame(view, frame) || (noBase && GetDualCLineSnapFrame(view, current, frame)) ||
                          GetPrevOnSrfSnapFrame(view, planesOnly, frame) ||
                          (noBase && GetOnSrfSnapFrame(view, current, planesOnly, frame)) ||
                          GetPrevCenSnapFrame(view, frame) || (noBase && GetCenSnapFrame(view, current, frame));
            if (fromObjects)
                plane = frame;
        }
        if (found)
            *found = fromObjects;
    }

    // Only the part along the normal is added, so the plane slides without turning or moving
    // sideways. With the world XY plane and a through point of (4,5,3), the origin becomes
    // (0,0,3).
    if (haveThroughPoint)
        plane.origin += plane.zaxis * (throughPoint - plane.origin).Dot(plane.zaxis);
    return plane;
}

// Gives the point under the mouse when no snap supplies one. It returns false when the ray yields
// no point on the line or plane in use, and the caller then gives up on the move.
bool PointPicker::CalculateScreenRayPoint(Viewport* view, int x, int y, BasePoint3D<double>& point)
{
    if (projectToActiveConstructionLine || restriction == 3)
    {
        // The copied construction line wins over a line restriction when both are set. Grid snap
        // below applies to the restriction line only.
        const BaseLine3D<double>& line = projectToActiveConstructionLine ? activeConstructionLineCopy : restrictionLine;
        if (!view->CalculateScreenRayLineClosestPoint(x, y, line, point, nullptr))
            return false;
        if (!projectToActiveConstructionLine)
            ApplyGridSnap(restrictionLine, point);
        return true;
    }
    const BaseParamPlane<double> plane = GetSnapPlane(view, false);
    if (restriction == 2 && view->GetView().ViewingPlaneDegenerateOrtho(plane))
    {
        // A plane seen edge-on meets no screen ray where the user means: the point under the mouse on the
        // viewport's construction plane, moved straight onto the plane, is what the click shows.
        if (!view->CalculateScreenRayPlaneIntersection(x, y, view->GetCPlane(), point))
            return false;
        point = point - plane.zaxis * (point - plane.origin).Dot(plane.zaxis);
    }
    else if (!view->CalculateScreenRayPlaneIntersection(x, y, plane, point))
        return false;
    // The point is snapped in the same plane that the ray was met with, so the grid follows
    // whatever GetSnapPlane chose, including a frame taken from an object.
    ApplyGridSnap(plane, point);
    return true;
}

// Recognises snaps that would give a result of no extent: a point on the base point, when that is
// disabled, or one whose foot on the restriction line is the line's start. For a line from (0,0,0)
// to (10,0,0), the point (0,5,0) is degenerate because its foot is (0,0,0).
bool PointPicker::IsDegenerateSnap(const BasePoint3D<double>& point) const
{
    BasePoint3D<double> base;
    if (disableSnapToBasePt && GetBasePoint(&base, nullptr) && (point - base).LengthSq() <= 1e-24)
        return true;
    if (restriction == 3 && (restrictionLine.end - restrictionLine.start).LengthSq() > 1e-24)
    {
        BasePoint3D<double> foot;
        if (restrictionLine.ClosestPoint(point, foot) && (foot - restrictionLine.start).LengthSq() <= 1e-24)
            return true;
    }
    return false;
}

bool PointPicker::CalculatePoint(Viewport* view, int x, int y)
{
    // Script callbacks below may drop the last reference to the picker.
    CRefPtr<PointPicker> self(this);
    // However many objects lie under the mouse, a move waits on intersection solves for at most twice the
    // limit of one solve (so that a first solve still runs to its own limit); the rest wait for later moves.
    m_SnapSolutions->SetMoveDeadline(QorGetTickCount() + 2 * PickerSnapSolutions::c_SolveTimeLimitMs);
    const bool calculated = CalculatePointSteps(view, x, y);
    // The steps have many early returns, and all of them come back through here, so the deadline
    // is cleared whichever way the calculation ended.
    m_SnapSolutions->SetMoveDeadline(0);
    return calculated;
}

// Runs one move from start to finish. Callbacks can cancel the picker along the way, so
// IsCancelled is checked after the stages that may run them, and false is returned without going
// on.
bool PointPicker::CalculatePointSteps(Viewport* view, int x, int y)
{
    if (!view)
        return false;
    // A repeated event at the same position in the same view keeps the last result. Changes that
    // should take effect without a mouse move have to set recalcRequested.
    if (!recalcRequested && pointValid && viewport == view && screenPt == BasePoint2D<double>{double(x), double(y)})
        return true;
    viewport = view;
    screenPt = {double(x), double(y)};
    recalcRequested = false;
    targetsDirty = true;

    std::vector<StraightSnapInfo> previousStraight;
    // The swap empties the member list for this move while keeping the old lines at hand, since a
    // held Shift continues with them.
    previousStraight.swap(straightSnaps);
    const bool shift = IsShiftDown(c_LiveKeys);
    if (shift && IsChangeableSnapPlaneMode(view))
    {
        if (!snapPlaneHeld)
        {
            // This must run before osnaps is cleared below: GetSnapPlane reads that list, so the
            // plane that gets held is the one belonging to the last move's snaps.
            heldSnapPlane = GetSnapPlane(view, false);
            snapPlaneHeld = true;
        }
    }
    else
    {
        snapPlaneHeld = false;
    }
    // With Shift down and straight snaps from the last move, those lines stay the only candidates,
    // which locks the point to them. Otherwise candidates are collected afresh.
    const bool keepStraight = shift && !previousStraight.empty();
    osnaps.clear();
    singleOnSnapStraight = false;
    snapOffStraightLine = false;

    std::vector<StraightSnapInfo> candidates;
    if (keepStraight)
        candidates = previousStraight;
    else
        GetStraightSnapCandidates(view, x, y, candidates);
    if (IsCancelled())
        return false;

    // Custom snaps win over everything else, and the constraints leave them alone.
    const bool snapFuncPointBefore = snapFuncPointSet;
    bool customSnapDropped = false;
    BasePoint3D<double> customPoint;
    const bool custom = CalculateCustomSnap(view, x, y, customPoint);
    if (IsCancelled())
        return false;
    if (custom)
    {
        pt = customPoint;
        BasePoint3D<double> snapped = customPoint;
        // This call is for the osnaps it leaves beside the custom point; the moved copy in snapped
        // is not used, so pt stays exactly where the custom snap put it.
        CalculateObjectSnap(view, x, y, {}, {}, false, snapped, &customPoint, nullptr);
        CalculateStraightSnapThroughPoint(candidates, customPoint);
        // A held Shift asks for a point on a locked line. If none of the candidates passes through
        // the custom point, the custom snap is undone and the calculation carries on with the
        // ordinary snaps.
        if (shift && straightSnaps.empty() && !candidates.empty())
        {
            osnaps.clear();
            customSnapIndex = -1;
            snapFuncPointSet = false;
            customSnapDropped = true;
        }
        else
        {
            pointValid = true;
            cplane = GetSnapPlane(view, false);
            return true;
        }
    }
    if (onlyUseSnapFunc && !custom)
    {
        // The earlier point came from a snap function that now offers none, so it is dropped and
        // the views are redrawn to remove it.
        if (snapFuncPointBefore)
        {
            pointValid = false;
            InvalidateViewports();
        }
        return false;
    }

    // Straight snap, first pass (a changeable snap plane waits for the object snaps to settle it).
    const bool changeablePlane = IsChangeableSnapPlaneMode(view);
    std::vector<StraightSnapInfo> lines;
    std::vector<StraightSnapInfo> chosen;
    BasePoint3D<double> straightPoint;
    bool straightFound = false;
    BaseLine3D<double> trackingLine;
    bool haveTracking = false;
    const auto straightPass = [&]
    {
        // The pass fills lines, chosen and straightPoint for the steps that follow. The tracking
        // line from the base point along the first chosen direction exists only while Shift is
        // held, and makes the object snaps look for meetings with it.
        GetClosestStraightSnapLine(view, x, y, keepStraight, candidates, lines);
        straightFound = CalculateStraightSnap(view, x, y, !previousStraight.empty(), lines, straightPoint, chosen);
        BasePoint3D<double> base;
        if (straightFound && shift && !chosen.empty() && GetBasePoint(&base, nullptr))
        {
            trackingLine = {base, base + chosen.front().dir};
            haveTracking = true;
        }
    };
    if (!changeablePlane)
        straightPass();

    BasePoint3D<double> snapPoint = pt;
    IntersectionCandidates intersectionCandidates;
    CalculateObjectSnap(view, x, y, lines, &intersectionCandidates, straightFound, snapPoint, nullptr,
                        haveTracking ? &trackingLine : nullptr);
    if (IsCancelled())
        return false;

    bool overrideSnaps = false;
    if (changeablePlane)
    {
        // The object snaps found above can have changed the snap plane, so the candidates are
        // collected again on it, unless Shift keeps the old ones.
        if (!keepStraight)
            GetStraightSnapCandidates(view, x, y, candidates);
        straightPass();
        // The snap plane is settled only now: the tracking line's meetings are solved for the next move.
        m_SnapSolutions->ProcessStraightSnapIntersection(view, screenPt, lines, intersectionCandidates, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr);
        if (straightFound)
        {
            // A lone snap of one of these kinds is kept beside the straight line and only flagged,
            // with no second object snap along the tracking line.
            if (osnaps.size() == 1 && (osnaps[0].kind == 2 || osnaps[0].kind == 13 || osnaps[0].kind == 14))
                singleOnSnapStraight = true;
            else if (haveTracking)
            {
                // The second search writes to osnaps as well, so the first result is saved and put
                // back if nothing is found along the tracking line.
                std::vector<OsnapPoint> setAside = osnaps;
                osnaps.clear();
                BasePoint3D<double> onTrack = straightPoint;
                if (!CalculateObjectSnap(view, x, y, lines, nullptr, true, onTrack, nullptr, &trackingLine))
                    osnaps = setAside;
                if (!osnaps.empty() && !trackingLine.IsPointOnLine(osnaps.front().point, 1e-12))
                    snapOffStraightLine = true;
            }
            // From here the straight point decides the position even though osnaps may hold
            // entries; those remain for the code that reads the list.
            overrideSnaps = true;
        }
    }

    bool postPointChosen = false;
    RunPostFunctions(postPointChosen);
    // The post functions are script calls too, so a cancel is checked before their chosen point is
    // accepted.
    if (IsCancelled())
        return false;
    if (postPointChosen)
        return true;

    BasePoint3D<double> point;
    if (!overrideSnaps && !osnaps.empty())
    {
        point = osnaps.front().point;
        // Under Shift the locked lines are kept as chosen. Without it, only candidates that pass
        // through the snapped point count as straight snaps.
        if (straightFound && shift)
            straightSnaps = chosen;
        else
            CalculateStraightSnapThroughPoint(candidates, point);
        projected = false;
        const DrawingAids aids = GetDrawingAids();
        // The projection works on a copy, so the original snap is still there to record as
        // projectedFrom.
        BasePoint3D<double> moved = point;
        bool didMove = false;
        BasePoint3D<double> base;
        // The branches exclude each other, so at most one projection is applied: a line first,
        // then the requested construction plane, then the plane through the base point, then the
        // general drawing aids.
        if (projectToActiveConstructionLine || (restriction == 3 && restrictionLineStrict))
            didMove = ProjectOntoLine(projectToActiveConstructionLine ? activeConstructionLineCopy : restrictionLine,
                                      moved);
        else if (projectToCPlane)
            didMove = ProjectOntoPlane(view->GetCPlane(), moved);
        else if (GetBasePoint(&base, nullptr) &&
                 ((aids.objectSnapProjectInOrthoViews && view->IsPlanOrthoView()) || aids.switches.drawPlanar))
        {
            // The construction plane is moved to the base point, which keeps the new point level
            // with it. With a world XY plane and a base at z 2, a snap at (4,5,7) becomes (4,5,2).
            BaseParamPlane<double> through = view->GetCPlane();
            through.origin = base;
            didMove = ProjectOntoPlane(through, moved);
        }
        else if ((aids.switches.projectToCPlaneOrtho && view->IsPlanOrthoView()) || aids.switches.projectToCPlaneAll)
            didMove = ProjectOntoPlane(view->GetCPlane(), moved);
        if (didMove)
        {
            projected = true;
            projectedFrom = point;
            projectedTo = moved;
            point = moved;
        }
    }
    else
    {
        straightSnaps = chosen;
        if (straightFound)
            point = straightPoint;
        else
        {
            if (!CalculateScreenRayPoint(view, x, y, point))
                return false;
            // The ray point was placed on the restriction line without a straight snap, so lines
            // that happen to pass through it are looked up here.
            if (restriction == 3 && !projectToActiveConstructionLine)
                CalculateStraightSnapThroughPoint(candidates, point);
        }
    }

    UpdatePoint(point);
    pointValid = true;
    // The plane is refreshed before the constraints because ApplyConstraints reads cplane for its
    // projections.
    cplane = GetSnapPlane(view, false);
    if (!customSnapDropped)
        ApplyConstraints();
    return !IsCancelled();
}

// Lets the post functions replace the result after all snaps are known. When one has set a point,
// the snaps are cleared, since they describe a position that is no longer used.
void PointPicker::RunPostFunctions(bool& postPointChosen)
{
    postPointChosen = false;
    if (snapPostFuncs.empty() || !CallEach(snapPostFuncs))
        return;
    if (snapFuncPointSet)
    {
        pt = snapFuncPoint;
        osnaps.clear();
        straightSnaps.clear();
        postPointChosen = true;
    }
}

// Adjusts pt in place, and each step starts from what the one before it left. The distance
// constraint runs last and so has the final say.
void PointPicker::ApplyConstraints()
{
    // The offset comes first, so that the restrictions still hold for the shifted point.
    if (relativeOffsetPending)
    {
        const BasePoint3D<double>& v = pendingRelativeOffset;
        if (ShouldDisplayPointsInCPlaneCoordinates())
        {
            const BaseParamPlane<double> plane = GetGlobalCPlane();
            // The offset is a direction, so the plane's origin plays no part. With plane axes x
            // (0,1,0) and y (-1,0,0), an offset of (1,2,0) moves the point by (-2,1,0).
            pt = pt + plane.xaxis * v.x + plane.yaxis * v.y + plane.zaxis * v.z;
        }
        else
            pt = pt + v;
    }
    if (!creatingConstructionLine)
    {
        if (!editingConstructionLine)
        {
            if (restrictionPlaneStrict || projectToCPlane)
            {
                if (projectToCPlane && (pt - cplane.origin).Dot(cplane.zaxis) > 1e-12)
                    pt = cplane.ProjectZ(pt);
                // The restriction follows the construction plane projection, so it holds in the
                // end. For a point restriction the target is a plane through that point, parallel
                // to cplane.
                if (restriction == 2)
                    pt = restrictionPlane.ProjectZ(pt);
                else if (restriction == 1)
                    pt = BaseParamPlane<double>{restrictionPoint, cplane.xaxis, cplane.yaxis, cplane.zaxis}.ProjectZ(pt);
            }
            if (restriction == 4 && restrictionObject)
            {
                GeomObjectBase* object = restrictionObject.Get();
                const auto isRestriction = [object](QorScriptable* snapObject)
                {
                    // The cast of a null object gives null, so a snap without a second object
                    // simply does not match. A part whose parent is the restriction object counts
                    // as the object itself.
                    auto* geom = dynamic_cast<GeomObjectBase*>(snapObject);
                    return geom && (geom == object || GetParentObject(geom) == object);
                };
                bool onObject = false;
                // A snap that already lies on the object leaves pt alone and only supplies the
                // parameter. The first match ends the search, and snaps whose parameters cannot be
                // completed are passed over.
                for (OsnapPoint& snap : osnaps)
                {
                    const auto complete = GetObjectSnapServices().calculateOsnapParameters;
                    if (!complete || !complete(snap))
                        continue;
                    if (isRestriction(snap.object))
                        param = snap.parameter;
                    else if (isRestriction(snap.otherObject))
                        param = snap.otherParameter;
                    else
                        continue;
                    onObject = true;
                    break;
                }
                if (!onObject)
                {
                    // With no snap at all and resetOnMouseLeave set, the targets are notified and
                    // pt is not pulled to the object. In the other cases the closest point on the
                    // object is taken.
                    if (osnaps.empty() && resetOnMouseLeave)
                    {
                        ApplyToTargets(true);
                    }
                    else
                    {
                        const BasePoint3D<double> from = pt;
                        BasePoint3D<double> to = pt;
                        bool moved = false;
                        if (auto* face = dynamic_cast<Face*>(object))
                            moved = face->GetClosestPoint(from, to);
                        else if (auto* curve = dynamic_cast<Curve*>(object))
                        {
                            param = curve->GetClosestPoint(from);
                            to = curve->EvaluatePoint(param);
                            moved = true;
                        }
                        else if (auto* segment = dynamic_cast<CurveSegment*>(object))
                        {
                            param = segment->GetClosestPoint(from);
                            to = segment->EvaluatePoint(param);
                            moved = true;
                        }
                        if (moved)
                        {
                            pt = to;
                            // The move is recorded as a projection only if there was a snap to
                            // project from; a plain mouse point just lands on the object.
                            if (!osnaps.empty())
                            {
                                projected = true;
                                projectedFrom = from;
                                projectedTo = to;
                            }
                        }
                    }
                }
            }
        }
        else if (reorientingConstructionLine && (pt - constructionLine.start).LengthSq() > 1e-24)
        {
            // Turning the line must not change its length, so only the mouse direction is used.
            // With start (0,0,0), length 5 and the mouse at (6,8,0), the end becomes (3,4,0).
            const double length = constructionLine.start.DistanceTo(constructionLine.end);
            pt = constructionLine.start + (pt - constructionLine.start).Normalized() * length;
        }
    }
    BasePoint3D<double> base;
    // A point on the base has no direction to scale, so it is left as it is. With base (1,0,0),
    // distance 10 and pt (4,4,0), the direction is (0.6,0.8,0) and the result (7,8,0).
    if (distanceConstraintOn && GetBasePoint(&base, nullptr) && (pt - base).LengthSq() > 1e-24)
        pt = base + (pt - base).Normalized() * distanceConstraint;
}
