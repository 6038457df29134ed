#pragma once

// What the transform commands need from the picking layer, which is built above them: the object frame's
// grips that follow a drag, the view a picked point was picked in, whether snapping is suspended and the
// Shift key.  The picking layer installs these; until then the grips do not follow, no picked point has a
// view (the object frame then scales in 3D without axis snapping) and snapping is never suspended.
// Main thread only.

#include "runtime/Matrix.h"

class PickedPoint;
class View;

struct TransformLinks
{
    // Moves the object frame's grips along with a drag by the matrix.
    void (*dragUpdateGrips)(const BaseMatrix<double>& transform) = nullptr;
    // Turns the object frame's grips with the objects.
    void (*updateGripsRotation)(const BaseMatrix<double>& transform) = nullptr;
    // The view of the viewport the point was picked in; null when it has none.
    const View* (*viewOfPickedPoint)(const PickedPoint& point) = nullptr;
    // Whether the running point pick has its snapping suspended.
    bool (*isSnappingSuspended)() = nullptr;
    // Whether Shift is held now.  Default: the keyboard's state.
    bool (*isShiftHeld)() = nullptr;
};

TransformLinks& GetTransformLinks();

namespace TransformLinkCall
{
void DragUpdateGrips(const BaseMatrix<double>& transform);
void UpdateGripsRotation(const BaseMatrix<double>& transform);
const View* ViewOfPickedPoint(const PickedPoint& point);
bool IsSnappingSuspended();
bool IsShiftHeld();
} // namespace TransformLinkCall
