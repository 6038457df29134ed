#include "factories/editing/TransformLinks.h"

#include "picking/PointPicker.h"
#include "runtime/InputState.h"
#include "script/PickedPointOM.h"
#include "views/Viewport.h"

TransformLinks& GetTransformLinks()
{
    static TransformLinks links;
    return links;
}

namespace TransformLinkCall
{
const View* ViewOfPickedPoint(const PickedPoint& point)
{
    if (GetTransformLinks().viewOfPickedPoint)
        return GetTransformLinks().viewOfPickedPoint(point);
    const Viewport* viewport = point.GetViewport();
    return viewport ? &viewport->GetView() : nullptr;
}

bool IsSnappingSuspended()
{
    return GetTransformLinks().isSnappingSuspended ? GetTransformLinks().isSnappingSuspended()
                                                   : PointPicker::IsSnappingSuspended();
}

bool IsShiftHeld()
{
    // The state right now: the factory runs inside a drag that processes no key events of its own.
    return GetTransformLinks().isShiftHeld ? GetTransformLinks().isShiftHeld() : IsShiftDown(1);
}
} // namespace TransformLinkCall
