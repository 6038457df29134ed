// Installs what the lower subsystems ask of the point picker: the picked-point history reset of the
// command states, the picker test and the grid snap of the viewports, the zoom area's pick, the active
// picker as the frame draws it, and the active construction line, which the database forgets when it
// removes the line.

#include "commands/CommandUILink.h"
#include "commands/WaitableObjectManager.h"
#include "database/SceneQueries.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "render/FramePassLinks.h"
#include "views/ViewLinks.h"

namespace
{
bool PickZoomAreaPoint(Viewport*, BasePoint3D<double>& point, bool& snapped)
{
    CRefPtr<PointPicker> picker(CreatePointPicker());
    if (!picker->WaitForEvent() || picker->GetEventState() != WaitableEvent_Finished)
        return false;
    point = picker->pt;
    snapped = !picker->osnaps.empty();
    return true;
}

bool GetActivePicker(FramePickerState& state)
{
    PointPicker* picker = AsPointPicker(GetWaitableObjectManager().GetActiveWaitableObject());
    if (!picker || picker->GetEventState() != WaitableEvent_None)
        return false;
    state = FramePickerState();
    state.disableObjectSnap = picker->disableObjectSnap;
    state.drawingConstructionLine = picker->creatingConstructionLine;
    state.movingConstructionLine = picker->editingConstructionLine;
    state.hasCurrentPoint = picker->pointValid;
    state.pickedPointHistoryEmpty = GetPointPickerData().points.empty();
    if (picker->creatingConstructionLine && picker->pointValid)
    {
        state.hasLineUnderConstruction = true;
        state.lineUnderConstruction = picker->constructionLine;
    }
    BasePoint3D<double> base;
    state.hasBasePoint = picker->GetBasePoint(&base, nullptr);
    state.basePoint = base;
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
    state.objectSnapText = picker->GetObjectSnapText();
    state.straightSnapText = picker->GetStraightSnapText();
    state.straightSnapThroughOffLineSnap = picker->snapOffStraightLine;
    state.straightSnapWithObjectSnap = !picker->straightSnaps.empty() && !picker->osnaps.empty();
    return true;
}

const bool s_Installed = []
{
    GetCommandUILink().resetPickedPointHistory = &ClearPickedPoints;

    ViewLinks& views = GetViewLinks();
    views.isPointPicker = [](WaitableObject* object) { return AsPointPicker(object) != nullptr; };
    views.applyGridSnap = [](const BaseParamPlane<double>& plane, BasePoint3D<double>& point)
    { PointPicker::ApplyGridSnap(plane, point); };
    views.pickZoomAreaPoint = &PickZoomAreaPoint;
    GetFramePassLinks().getActivePicker = &GetActivePicker;
    SceneServices& scene = GetSceneServices();
    scene.getActiveConstructionLineId = [] { return PointPicker::GetActiveConstructionLineId(); };
    scene.setActiveConstructionLineId = &PointPicker::SetActiveConstructionLineId;
    return true;
}();
} // namespace
