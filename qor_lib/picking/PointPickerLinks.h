#pragma once

// What the point picker asks of the parts above it: the command bar's coordinate fields, which it fills
// while the mouse moves, and the user's axis labels, which its snap texts use.  The interface and the view
// object install the entries; while one is null the picker fills no fields and speaks of the world axes.
// Main thread only.

#include "runtime/Point.h"

#include <string>

struct PointPickerLinks
{
    // Shows the point with its distance and its angle (degrees) from the base point; a null distance or
    // angle shows none.
    void (*setCoordinateText)(const BasePoint3D<double>& point, const double* distance, const double* angle) = nullptr;
    void (*clearCoordinateText)() = nullptr;
    // The world direction that carries the label of axis 0 (x), 1 (y) or 2 (z).
    BasePoint3D<double> (*axisLabelDir)(int axis) = nullptr;
    // The letter the world axis 0 (X), 1 (Y) or 2 (Z) is shown with.
    std::wstring (*axisLabelChar)(int worldAxis) = nullptr;
};

PointPickerLinks& GetPointPickerLinks();
