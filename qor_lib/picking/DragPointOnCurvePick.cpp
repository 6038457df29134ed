// The picker side of dragging a point of a curve: the pick ray of the pressed viewport, and the deforming
// factory driven by a point picker on the plane through the grabbed point until the button is released.

#include "commands/DragPointOnCurveFactory.h"
#include "commands/GeometryFactory.h"
#include "database/DragPointOnCurve.h"
#include "picking/FactoryPointDrag.h"
#include "picking/PointPicker.h"
#include "views/ActiveViewport.h"
#include "views/Viewport.h"

namespace
{
bool PickRay(int x, int y, BasePoint3D<double>& origin, BasePoint3D<double>& direction)
{
    const Viewport* viewport = GetLastClickedViewport();
    if (!viewport)
        return false;
    viewport->GetView().CreateScreenRay(x, y, origin, direction);
    direction.Normalize();
    return direction.LengthSq() > 0;
}

bool RunFactory(DragPointOnCurveRequest& request)
{
    CRefPtr<DragPointOnCurveFactory> factory(new DragPointOnCurveFactory(request));
    AddFactoryToActiveList(factory);
    return DragFactoryPoint(*factory, 0,
                            [&request](PointPicker& picker)
                            {
                                picker.RestrictToPlaneThroughPt(request.planePoint, false);
                                picker.disableStraightSnap = true;
                            });
}

const bool s_Installed = []
{
    DragPointOnCurveServices& services = GetDragPointOnCurveServices();
    services.pickRay = &PickRay;
    services.runFactory = &RunFactory;
    return true;
}();
} // namespace
