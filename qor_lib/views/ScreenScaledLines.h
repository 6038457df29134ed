#pragma once

// Guide lines drawn at a constant length on the screen (the orientation picker's axes): each line runs from
// an anchor point towards an end point at unit distance, and is drawn lengthPixels long whatever the zoom.
// The frame writes the world length that spans lengthPixels and the two points it drew.  Main thread only.

#include "runtime/Point.h"

#include <vector>

class ScreenScaledLines
{
public:
    struct LineInfo
    {
        BasePoint3D<double> start;
        // At unit distance from start.
        BasePoint3D<double> end;
        bool selected = false;
        bool transition = false;
        // Written by the frame: the segment it drew.
        BasePoint3D<double> drawnStart;
        BasePoint3D<double> drawnEnd;
    };

    std::vector<LineInfo> lines;
    double lengthPixels = 0;
    // Written by the frame for the view being drawn.
    double worldLength = 0;
};
