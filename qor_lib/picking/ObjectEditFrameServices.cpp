// The edit frame answers the selection's grip questions and the command manager's highlight clearing, the
// frame pass draws its grips and a new construction plane remakes it, from the library's load on.

#include "commands/CommandUILink.h"
#include "database/SelectionPickServices.h"
#include "picking/ObjectEditFrame.h"
#include "picking/ObjectEditFrameDrawing.h"
#include "render/FramePassLinks.h"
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

const bool s_Installed = []
{
    SelectionPickServices& services = GetSelectionPickServices();
    services.isEditFrameEnabled = &IsEditFrameEnabled;
    services.objectFrameHitTest = &HitTest;
    services.setObjectFrameGripsSelection = &SetSelection;
    services.clearObjectFrameGripsSelection = &ClearObjectFrameGripsSelection;
    GetCommandUILink().clearObjectFrameGripsSelection = &ClearObjectFrameGripsSelection;
    GetFramePassLinks().drawGrips = &DrawGrips;
    // The frame's construction-plane box is measured along the plane.
    GetViewLinks().invalidateGrips = [] { GetGripManager().InvalidateGrips(); };
    return true;
}();
} // namespace
