// Dragging objects directly in a viewport: the "drag" factory driven by a point picker from the grab point
// until the button is released.

#include "database/DragObjects.h"
#include "factories/editing/MoveFactory.h"
#include "picking/PointPicker.h"

namespace
{
bool RunDragFactory(const DragRequest& request)
{
    CRefPtr<DragFactory> factory = CreateDragFactory(request);
    if (!factory)
        return false;
    AddFactoryToActiveList(factory);
    CRefPtr<PointPicker> picker(CreatePointPicker());
    picker->BindResultPt(factory->GetInput(2));
    // The press that grabbed the objects came before the wait.
    picker->finishOnMouseUp = true;
    std::vector<OsnapPoint> baseSnaps;
    if (request.snapKind != 0)
        baseSnaps.emplace_back(request.snapKind, request.basePoint);
    picker->SetBasePt(request.basePoint, baseSnaps);
    picker->RestrictToPlaneThroughPt(request.basePoint, false);
    picker->disableTanPerpObjectSnap = true;
    picker->disableObjectStraightSnap = true;
    const bool finished = picker->WaitForEvent() && picker->GetEventState() == WaitableEvent_Finished;
    if (finished)
        factory->Commit();
    else
        factory->Cancel();
    return finished;
}

const bool s_Installed = []
{
    GetDragServices().runDragFactory = &RunDragFactory;
    return true;
}();
} // namespace
