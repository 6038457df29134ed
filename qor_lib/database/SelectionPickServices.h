#pragma once

// What click and window selection ask of picking and grips and of annotations: the edit frame's grips, the
// object picker that may be waiting, and the screen tests of annotations.  The providers install their
// entries when the library loads; until then the documented default holds.  Main thread only.

#include "database/SelectionScreenTests.h"

#include <set>

class GeomObjectBase;
class SelectionViewport;

struct SelectionPickServices
{
    // Edit frame. Defaults: no frame, so no grip is ever hit.
    bool (*isEditFrameEnabled)() = nullptr;
    // A grip within reach of (x, y): its index and its pixel distance.
    bool (*objectFrameHitTest)(SelectionViewport* viewport, int x, int y, int& gripIndex,
                               double& gripDistance) = nullptr;
    // Each answers whether the grips' state changed.
    bool (*setObjectFrameGripsSelection)(SelectionViewport* viewport, int gripIndex) = nullptr;
    bool (*clearObjectFrameGripsSelection)() = nullptr;
    void (*objectFrameGripsLButtonDown)(SelectionViewport* viewport, int x, int y) = nullptr;

    // The active waitable object is an object picker still waiting for exactly one face (faces only or
    // automatic drill-down, minimum and maximum 1, no windowing): a click on a face keeps the face.
    // Default: no such picker.
    bool (*isSingleFacePickerWaiting)() = nullptr;
    // Whether the object picker still waiting, if any, accepts the object: clicks and the highlight pass
    // over what it could never take.  Default: no picker, everything accepted.
    bool (*waitingPickerAccepts)(const GeomObjectBase* object) = nullptr;

    // The objects that have pixels in the selection hit-test map of some displayed viewport (faces, curve
    // segments, construction lines, annotations).  Default: no maps, so nothing counts as visible.
    void (*collectVisibleObjects)(std::set<GeomObjectBase*>& objects) = nullptr;

    // Annotations. Defaults: no annotation text to lay out; no annotation is ever inside a window.
    void (*prepVisibleAnnotationsText)() = nullptr;
    bool (*annotationWindowHitTest)(GeomObjectBase* annotation, SelectionViewport* viewport,
                                    const BasePoint2D<double>& min, const BasePoint2D<double>& max,
                                    bool crossing, WindowHitTestCache& cache) = nullptr;
};

SelectionPickServices& GetSelectionPickServices();
