#pragma once

// What the snap labels ask of the view object's axis labels, which are not built with them: the world
// direction that each axis label names and its letter.  Until they are installed the labels name the world
// axes X, Y and Z.  Main thread only.

#include "runtime/Point.h"

struct SnapLabelLink
{
    // axis 0, 1 or 2.
    BasePoint3D<double> (*axisLabelDirection)(int axis) = nullptr;
    wchar_t (*axisLabelChar)(int axis) = nullptr;
};

SnapLabelLink& GetSnapLabelLink();
// The installed answers, else the world axis and its letter.
BasePoint3D<double> GetAxisLabelDirection(int axis);
wchar_t GetAxisLabelChar(int axis);
