// The edit frame answers the selection's grip questions and the command manager's highlight clearing,
// and the frame pass draws its grips, from the library's load on.

#include "commands/CommandUILink.h"
#include "database/SelectionPickServices.h"
#include "picking/ObjectEditFrame.h"
#include "picking/ObjectEditFrameDrawing.h"
#include "render/FramePassLinks.h"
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
    return true;
}();
} // namespace
