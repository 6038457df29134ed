#pragma once

// The frame's construction-plane grid pass: the viewport's minor and accented lines, projected to pixel
// clip space once per camera revision, and the positive halves of the grid axes.  Installed into the
// frame's pass links when the library loads.  Main thread only.

#include "runtime/ParamPlane.h"

#include <cstdint>

struct GridDrawSettings;

// The colour (0x00RRGGBB) of a grid axis running along the direction: that of the global construction
// plane's x, y or z axis it runs along within 1 degree, tried in that order, else a fixed grey.
uint32_t GetGridAxisColor(const BaseParamPlane<double>& globalPlane, const BasePoint3D<double>& direction,
                          const GridDrawSettings& settings);

void DrawGrid();
