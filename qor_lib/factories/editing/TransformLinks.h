#pragma once

// What the transform commands ask of the point picker, with seams for tests: the view a picked point was
// picked in, whether snapping is suspended and the Shift key.  Unset entries answer from the picker and the
// keyboard.  Main thread only.

class PickedPoint;
class View;

struct TransformLinks
{
    // The view of the viewport the point was picked in; null when it has none.  Default: the picked
    // point's own viewport.
    const View* (*viewOfPickedPoint)(const PickedPoint& point) = nullptr;
    // Whether the running point pick has its snapping suspended.  Default: the point picker's state.
    bool (*isSnappingSuspended)() = nullptr;
    // Whether Shift is held now.  Default: the keyboard's state.
    bool (*isShiftHeld)() = nullptr;
};

TransformLinks& GetTransformLinks();

namespace TransformLinkCall
{
const View* ViewOfPickedPoint(const PickedPoint& point);
bool IsSnappingSuspended();
bool IsShiftHeld();
} // namespace TransformLinkCall
