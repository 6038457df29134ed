// Dragging objects directly in a viewport: the "drag" factory driven by a point picker from the grab point
// until the button is released.

#include "database/DragObjects.h"
#include "factories/editing/MoveFactory.h"
#include "picking/DragLabel.h"
#include "picking/FactoryPointDrag.h"
#include "picking/ObjectEditFrame.h"
#include "picking/ObjectSnaps.h"
#include "picking/PointPicker.h"

namespace
{
bool RunDragFactory(const DragRequest& request)
{
    CRefPtr<DragFactory> factory = CreateDragFactory(request);
    if (!factory)
        return false;
    AddFactoryToActiveList(factory);
    // The snap the drag started from follows the point; not a point's own position or a free grab point.
    DragLabel label;
    const bool labelled = request.snapKind != 0 && request.snapKind != 11 && request.snapKind != c_DragSnapOnObject;
    // The selection's edit frame moves with the objects it frames; copies leave it where the originals stay.
    const bool frameFollows = !request.makeCopies && IsEditFrameEnabled();
    if (frameFollows)
    {
        factory->SetUpdateGrips(true);
        StartDragUpdateGrips();
    }
    const bool dragged = DragFactoryPoint(*factory, 2,
                            [&request, &label, labelled](PointPicker& picker)
                            {
                                if (labelled)
                                    label.Initialize(GetObjectSnapText(request.snapKind).value_or(L""), &picker);
                                std::vector<OsnapPoint> baseSnaps;
                                if (request.snapKind != 0)
                                    baseSnaps.emplace_back(request.snapKind, request.basePoint);
                                picker.SetBasePt(request.basePoint, baseSnaps);
                                picker.RestrictToPlaneThroughPt(request.basePoint, false);
                                picker.disableTanPerpObjectSnap = true;
                                picker.disableObjectStraightSnap = true;
                            });
    if (frameFollows)
        FinishDragUpdateGrips();
    return dragged;
}

const bool s_Installed = []
{
    GetDragServices().runDragFactory = &RunDragFactory;
    return true;
}();
} // namespace
