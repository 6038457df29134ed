// The edit frame answers the selection's grip questions, presses and the command manager's highlight
// clearing, the frame pass draws its grips and rotation wheels and a new construction plane remakes it, from
// the library's load on.

#include "commands/CommandUILink.h"
#include "database/SelectionPickServices.h"
#include "picking/ObjectEditFrame.h"
#include "picking/GripDrag.h"
#include "picking/ObjectEditFrameDrawing.h"
#include "picking/RotationWheels.h"
#include "render/FramePassLinks.h"
#include "views/ViewDependentBounds.h"
#include "views/ViewLinks.h"
#include "views/Viewport.h"

namespace
{
// Only real viewports show the frame.
Viewport* AsViewport(SelectionViewport* viewport)
{
    return dynamic_cast<Viewport*>(viewport);
}

bool HitTest(SelectionViewport* viewport, int x, int y, int& grip, double& distance)
{
    Viewport* shown = AsViewport(viewport);
    if (!shown)
        return false;
    GetGripManager().Update();
    GripData data;
    return ObjectFrameHitTest(shown, x, y, data, grip, distance);
}

bool SetSelection(SelectionViewport* viewport, int grip)
{
    Viewport* shown = AsViewport(viewport);
    return shown && SetObjectFrameGripsSelection(shown, grip);
}

void LButtonDown(SelectionViewport* viewport, int x, int y)
{
    ObjectFrameGripsLButtonDown(AsViewport(viewport), x, y);
}

const bool s_Installed = []
{
    SelectionPickServices& services = GetSelectionPickServices();
    services.isEditFrameEnabled = &IsEditFrameEnabled;
    services.objectFrameHitTest = &HitTest;
    services.setObjectFrameGripsSelection = &SetSelection;
    services.clearObjectFrameGripsSelection = &ClearObjectFrameGripsSelection;
    services.objectFrameGripsLButtonDown = &LButtonDown;
    GetCommandUILink().clearObjectFrameGripsSelection = &ClearObjectFrameGripsSelection;
    FramePassLinks& frame = GetFramePassLinks();
    frame.drawGrips = &DrawGrips;
    frame.areGripsWheelsActive = &AreGripsWheelsActive;
    frame.getGripsWheels = [](Viewport& viewport, std::vector<Curve*>& curves) { curves = GetGripsWheels(&viewport); };
    // The clip planes keep the frame's grips in view.
    GetViewDependentBoundsLinks().getObjectFrameBoundingBox =
        [](Viewport& viewport, BoundingBox& box, const BaseMatrix<double>* matrix)
    { return GetObjectFrameBoundingBox(&viewport, box, matrix); };
    // The frame's construction-plane box is measured along the plane.
    GetViewLinks().invalidateGrips = [] { GetGripManager().InvalidateGrips(); };
    return true;
}();
} // namespace
