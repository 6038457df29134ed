#pragma once

// What the point picker asks of the object-snap search, which is not built with it.  Until it is installed
// the search finds no object snap and has no caches of its own to clear (the picker empties those of its
// solved snaps, PickerSnapSolutions, itself).  Main thread only.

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
    void (*clearCachedBasePointOsnaps)(PointPicker& picker) = nullptr;
    void (*clearCachedOsnaps)(PointPicker& picker) = nullptr;
};

ObjectSnapSearchLink& GetObjectSnapSearchLink();
