#pragma once

// Click selection when no command owns the mouse: moving the mouse highlights what a click would pick, a
// click toggles it, a drag from a picked object moves the selection and a drag from empty space draws a
// selection window.  The object picker uses the same functions.  Main thread only; the button handler waits
// in a nested loop for the drag or the release.

#include "database/SelectionItem.h"

class Curve;
class SelectionViewport;

enum SelectionTransitionMode_t : int32_t
{
    // Highlight what would be picked.
    SelectionTransition_All = 0,
    SelectionTransition_None = 1,
    SelectionTransition_CurvesOnly = 2,
};

// From the settings: nothing for touch input or with highlighting off, curves only when asked.
SelectionTransitionMode_t GetSelectionTransitionMode(bool fromTouch);

// An edge curve a click may pick: with a filter set, when it or its B-rep passes; otherwise when its B-rep
// is selected or has selected edges, or, without selected faces, when it is drawn as a wire.
bool AcceptEdge(const Curve* curve);

// Chooses the item under the cursor, updates the highlight and the edit-frame grips, and answers whether
// anything must be redrawn.  gripHit and hitObject may be null.
bool TrackActiveObject(SelectionViewport* viewport, int x, int y, SelectionItem& result, bool allowGrips,
                       bool* gripHit, GeomObjectBase** hitObject, SelectionTransitionMode_t mode);
// Keeps the pre-selection highlight current; true when the viewports were invalidated.
bool SelectionMouseMove(SelectionViewport* viewport, int x, int y, bool allowGrips, bool allowWindowing,
                        bool fromTouch);
// The left button went down: toggles, drags or draws a window; true when the selection changed.
bool SelectionLButtonDown(SelectionViewport* viewport, int x, int y, bool allowDrag, bool allowWindowing,
                          bool fromTouch);
