#include "factories/editing/TransformLinks.h"

#include "runtime/InputState.h"

TransformLinks& GetTransformLinks()
{
    static TransformLinks links;
    return links;
}

namespace TransformLinkCall
{
void DragUpdateGrips(const BaseMatrix<double>& transform)
{
    if (GetTransformLinks().dragUpdateGrips)
        GetTransformLinks().dragUpdateGrips(transform);
}

void UpdateGripsRotation(const BaseMatrix<double>& transform)
{
    if (GetTransformLinks().updateGripsRotation)
        GetTransformLinks().updateGripsRotation(transform);
}

const View* ViewOfPickedPoint(const PickedPoint& point)
{
    return GetTransformLinks().viewOfPickedPoint ? GetTransformLinks().viewOfPickedPoint(point) : nullptr;
}

bool IsSnappingSuspended()
{
    return GetTransformLinks().isSnappingSuspended && GetTransformLinks().isSnappingSuspended();
}

bool IsShiftHeld()
{
    // The state right now: the factory runs inside a drag that processes no key events of its own.
    return GetTransformLinks().isShiftHeld ? GetTransformLinks().isShiftHeld() : IsShiftDown(1);
}
} // namespace TransformLinkCall
