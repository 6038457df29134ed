#pragma once

// The document's four views (3D, Top, Front, Right, each of the last three possibly reversed), its
// construction plane and a maximized view, derived from the views a 3DM file stores.

#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <vector>

class ON_3dmView;

struct ONViewRecord
{
    bool present = false;
    BaseParamPlane<double> frame;
    BasePoint3D<double> camera, direction, up, target;
    double size = 0;
    bool perspective = false; // 3D view
    bool reversed = false;    // Bottom, Back, Left
};

struct ONViewResult
{
    ONViewRecord view3D, top, front, right;
    BaseParamPlane<double> cplane;
    bool cplaneDiffers = false;
    bool applyToAllViews = true;
    int mainViewMode = 0; // 0 none, 2 3D, 3 Top, 4 Front, 5 Right
};

// opening: a maximized view may set the main view mode.
ONViewResult DeriveONViews(const std::vector<ON_3dmView>& views, bool opening);

// Main thread, on open: restores the present views, sets or resets the construction plane and fits the
// views the file did not set to the geometry.
void ApplyONViews(const ONViewResult& views);
