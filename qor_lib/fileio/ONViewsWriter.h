#pragma once

// The document's four views written into a 3DM file's settings, in the order Top, Front, Right and the
// 3D view ("Perspective"), each with its camera, frustum, target, window position and construction plane
// with the grid's settings. Nothing when the main window has no view panel.

#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <string>
#include <vector>

class ON_3dmView;

// One viewport as the file stores it.
struct ONViewSource
{
    int type = 0; // Viewport_Type: 0 Top, 1 Front, 2 Right, 3 3D
    BasePoint3D<double> camera, direction, up, pivot;
    bool perspective = false;
    double scale = 0; // parallel: the world length across the view; perspective: the lens angle
    BaseParamPlane<double> cplane;
    std::wstring label;
    bool maximized = false;
};

ON_3dmView MakeONView(const ONViewSource& source);

// The view panel's four viewports, appended.
void AppendONViews(std::vector<ON_3dmView>& views);
