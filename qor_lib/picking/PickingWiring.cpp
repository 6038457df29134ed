// Installs what the lower subsystems ask of the point picker: the picked-point history reset of the
// command states, the picker test and the grid snap of the viewports, the zoom area's pick, the active
// picker as the frame draws it, the snap caches that hiding, locking or a display-mode change makes
// stale, and the active construction line, which the database forgets when it removes the line.

#include "commands/CommandUILink.h"
#include "commands/WaitableObjectManager.h"
#include "database/SceneQueries.h"
#include "objects/ConstructionLine.h"
#include "objects/ObjectServices.h"
#include "picking/AnnotationSnapPoints.h"
#include "picking/ObjectEditFrame.h"
#include "picking/PickerSnapSolutions.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "render/FramePassLinks.h"
#include "render/ObjectSnapSwitches.h"
#include "views/ViewLinks.h"

namespace
{
// Runs a picker of its own and returns once its wait is over; the CRefPtr holds it for the length
// of the call. On false, point and snapped are left unwritten, so the caller must not read them.
bool PickZoomAreaPoint(Viewport*, BasePoint3D<double>& point, bool& snapped)
{
    CRefPtr<PointPicker> picker(CreatePointPicker());
    // Success of the wait is not enough: the event state must also be Finished before the picked
    // point is taken.
    if (!picker->WaitForEvent() || picker->GetEventState() != WaitableEvent_Finished)
        return false;
    point = picker->pt;
    // True when at least one object snap was in effect at the picked point.
    snapped = !picker->osnaps.empty();
    return true;
}

// Copies the active picker's state into a plain snapshot for drawing. On false the snapshot is not
// touched, so it may still hold what the caller had in it.
bool GetActivePicker(FramePickerState& state)
{
    PointPicker* picker = AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject());
    // The active waitable may be of another kind, for which there is no picker, and a picker whose
    // event state is no longer None has nothing left to show.
    if (!picker || picker->GetEventState() != WaitableEvent_None)
        return false;
    // Resetting matters because many fields below are set only under a condition; without it a
    // reused state would keep, say, an old projection line.
    state = FramePickerState();
    const ObjectSnapSwitches switches = GetObjectSnapSwitches();
    state.showSnapMarkers = switches.objectSnap && switches.showMarkers;
    state.disableObjectSnap = picker->disableObjectSnap;
    state.drawingConstructionLine = picker->creatingConstructionLine;
    state.movingConstructionLine = picker->editingConstructionLine;
    state.hasCurrentPoint = picker->pointValid;
    state.pickedPointHistoryEmpty = GetPointPickerData().points.empty();
    state.pickedPoints = GetPointPickerData().points;
    state.currentPoint = picker->pt;
    state.reorientingConstructionLine = picker->reorientingConstructionLine;
    // The active line is separate from the one being drawn: this one comes from the shared
    // active-line setting, while constructionLine below belongs to this picker and needs a valid
    // point.
    if (const ConstructionLine* line = PointPicker::GetActiveConstructionLine())
    {
        state.hasActiveConstructionLine = true;
        state.activeConstructionLine = line->GetLine();
    }
    if (picker->creatingConstructionLine && picker->pointValid)
    {
        state.hasLineUnderConstruction = true;
        state.lineUnderConstruction = picker->constructionLine;
    }
    BasePoint3D<double> base;
    state.hasBasePoint = picker->GetBasePoint(&base, nullptr);
    // Assigned even when there is no base point, so readers must check hasBasePoint first.
    state.basePoint = base;
    // At most one guide is added, and a straight snap takes precedence over the restriction line.
    // A base of (2, 3, 0) with direction (1, 0, 0) gives the guide from (2, 3, 0) to (3, 3, 0).
    if (state.hasBasePoint && picker->pointValid && !picker->straightSnaps.empty())
        state.guideLines.push_back({base, base + picker->straightSnaps.front().dir});
    else if (picker->restriction == 3)
        state.guideLines.push_back(picker->restrictionLine);
    state.straightSnapLineCount = int(picker->straightSnaps.size());
    if (picker->projected)
    {
        state.hasProjectionLine = true;
        state.projectionLine = {picker->projectedFrom, picker->projectedTo};
    }
    const int custom = picker->customSnapIndex;
    // The sign is tested before the cast, since -1 as size_t would be a huge number; the second
    // test covers an index past the end of the list.
    if (custom >= 0 && size_t(custom) < picker->customSnapPoints.size())
    {
        state.hasCustomSnap = true;
        state.customSnapPoint = picker->customSnapPoints[size_t(custom)].pt;
        state.customSnapText = picker->customSnapPoints[size_t(custom)].label;
    }
    if (picker->snapFuncPointSet)
    {
        state.hasSnapFunctionPoint = true;
        state.snapFunctionPoint = picker->snapFuncPoint;
        state.snapFunctionText = picker->snapFuncLabel;
    }
    for (const OsnapPoint& snap : picker->osnaps)
        state.objectSnaps.push_back({snap.point, snap.kind, {}});
    // The other point of a single Perp/Perp or Tan/Tan snap is the relocated base point.
    if (state.objectSnaps.size() == 1 && (picker->osnaps[0].kind == 17 || picker->osnaps[0].kind == 18))
        state.objectSnaps[0].companion = picker->relocatedBasePt;
    state.objectSnapText = picker->GetObjectSnapText();
    state.straightSnapText = picker->GetStraightSnapText();
    state.straightSnapThroughOffLineSnap = picker->snapOffStraightLine;
    // Set only when both kinds of snap are in effect at once.
    state.straightSnapWithObjectSnap = !picker->straightSnaps.empty() && !picker->osnaps.empty();
    return true;
}

// The cached expensive candidates of the active picker whose kinds are on, for the snap markers.
void GetPickerSnapMarkerCandidates(Viewport& viewport, std::vector<BasePoint3D<double>>& points)
{
    PointPicker* picker = AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject());
    if (!picker)
        return;
    const ObjectSnapSwitches s = GetObjectSnapSwitches();
    PickerSnapSolutions& caches = picker->GetSnapSolutions();
    // Works for each of the record lists because it needs nothing but a point member. It appends,
    // so what the caller already had in points stays.
    const auto add = [&points](const auto& records)
    {
        for (const auto& record : records)
            points.push_back(record.point);
    };
    // Nothing is solved here: only results already in the caches are shown, so an object whose
    // snaps have not been calculated yet adds no markers.
    if (s.tan)
        caches.tanPoints.ForEach([&](const auto&, const auto& list) { add(list); });
    if (s.perp)
        caches.perpPoints.ForEach([&](const auto&, const auto& list) { add(list); });
    if (s.intersection)
    {
        caches.pairIntersections.ForEach([&](const auto&, const auto& list) { add(list); });
        caches.selfIntersections.ForEach([&](const auto&, const auto& list) { add(list); });
        caches.cplaneIntersections.ForEach(
            [&](const ObjectPlanePairKey& key, const auto& list)
            {
                // Entries for the construction planes of other viewports stay cached but are not
                // shown in this one.
                if (key.HasPlaneOf(viewport.GetCPlane()))
                    add(list);
            });
        if (s.useApparentIntersections)
            caches.apparentIntersections.ForEach(
                [&](const ViewDependentObjectPairKey& key, ViewDependentPointList& entry)
                {
                    // Apparent intersections depend on the view, so another viewport's entries are
                    // skipped and left alone.
                    if (key.viewport != &viewport)
                        return;
                    // Results solved for an earlier view no longer line up on the screen. If an
                    // entry has revision 7 and the view is at 8, its points are emptied; the entry
                    // itself stays, so the cache is not restructured while ForEach walks it.
                    if (entry.viewRevision == viewport.GetView().Revision)
                        add(entry.points);
                    else
                        entry.points.clear();
                });
    }
    if (s.tanTan)
        caches.tanTanEntries.ForEach([&](const auto&, const TanTanPerpPerpEntry& entry) { add(entry.solutions); });
    if (s.perpPerp)
        caches.perpPerpEntries.ForEach([&](const auto&, const TanTanPerpPerpEntry& entry) { add(entry.solutions); });
}

// Only a wait that is still open: a finished pick has no more mouse moves to snap.
void ClearWaitingPointPickerSnaps()
{
    PointPicker* picker = AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject());
    if (picker && picker->GetEventState() == WaitableEvent_None)
        picker->ClearCachedOsnaps();
}

// The initializer is a lambda called on the spot, so the links are set while this translation
// unit's statics are initialized. Code that uses a link must run after that; the constant exists
// only to trigger the call.
const bool s_Installed = []
{
    GetObjectServices().clearWaitingPointPickerSnaps = &ClearWaitingPointPickerSnaps;
    GetCommandUILink().resetPickedPointHistory = &ClearPickedPoints;

    ViewLinks& views = GetViewLinks();
    // Lets the views recognise a picker among waitable objects without knowing its type.
    views.isPointPicker = [](WaitableObject* object) { return AsPointPicker(object) != nullptr; };
    views.applyGridSnap = [](const BaseParamPlane<double>& plane, BasePoint3D<double>& point)
    { PointPicker::ApplyGridSnap(plane, point); };
    views.pickZoomAreaPoint = &PickZoomAreaPoint;
    GetFramePassLinks().getActivePicker = &GetActivePicker;
    GetFramePassLinks().getPickerSnapMarkerCandidates = &GetPickerSnapMarkerCandidates;
    GetFramePassLinks().getAnnotationEndPoints = [](const GeomObjectBase* annotation,
                                                    std::vector<BasePoint3D<double>>& points)
    {
        // An annotation without snap points of its own adds nothing.
        if (const AnnotationSnapPoints* source = GetAnnotationSnapPoints(annotation))
            source->GetEndOsnapPoints(points);
    };
    GetFramePassLinks().getGripsSnapPoints = [](std::vector<BasePoint3D<double>>& points)
    {
        const std::vector<BasePoint3D<double>>& grips = GetGripsSnapPoints();
        // Appended after the points already collected, not put in their place.
        points.insert(points.end(), grips.begin(), grips.end());
    };
    SceneServices& scene = GetSceneServices();
    // Reader and writer both go to PointPicker's static id, so the scene code and the pickers
    // share one active line; replace them as a pair.
    scene.getActiveConstructionLineId = [] { return PointPicker::GetActiveConstructionLineId(); };
    scene.setActiveConstructionLineId = &PointPicker::SetActiveConstructionLineId;
    return true;
}();
} // namespace
