#pragma once

// What the point picker asks of the object-snap search and its candidate search, which are not built with
// it.  Until they are installed the search finds no object snap, no custom snap point is under the cursor
// and there are no snap caches to clear.  Main thread only.

#include "runtime/Line.h"

#include <cstddef>
#include <vector>

class PointPicker;
class Viewport;
struct StraightSnapInfo;

struct ObjectSnapSearchLink
{
    // The object snaps at the pixel: fills the picker's osnaps (best first) and the point of the best one;
    // with a fixed point only the snaps that coincide with it; with a tracking line only those on it.  False
    // when none was found.
    bool (*calculateObjectSnap)(PointPicker& picker, Viewport* viewport, int x, int y,
                                const std::vector<StraightSnapInfo>& lines,
                                const std::vector<StraightSnapInfo>& candidates, bool straightSnapFound,
                                BasePoint3D<double>& point, const BasePoint3D<double>* fixedPoint,
                                const BaseLine3D<double>* trackingLine) = nullptr;
    // The index of the point that snaps at the pixel (nearest on the screen within the snap radius, in
    // front of the eye, the earlier one on a tie), or -1.
    int (*hitTestSnapPoints)(PointPicker& picker, Viewport* viewport, int x, int y,
                             const BasePoint3D<double>* points, size_t count) = nullptr;
    void (*clearCachedBasePointOsnaps)(PointPicker& picker) = nullptr;
    void (*clearCachedOsnaps)(PointPicker& picker) = nullptr;
};

ObjectSnapSearchLink& GetObjectSnapSearchLink();
