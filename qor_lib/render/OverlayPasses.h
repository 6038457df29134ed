#pragma once

// The screen overlays of a viewport frame, drawn last and over the model: text labels with their tag
// picture (the point picker's snap labels and labelled point objects), menu-launcher tags, the axis icon
// with its letters, the view title with the optional frame time, the foreground border and the rubber
// band.  Installed into the frame's pass links when the library loads.  Main thread only.

#include "render/LabelDrawing.h"
#include "runtime/Point.h"
#include "runtime/QorRect.h"

#include <cstdint>
#include <string>
#include <vector>

// The labels gathered for the last frame drawn.
const std::vector<LabelInfo>& GetFrameLabels();

// The axis icon's origin in screen pixels for a view of screen height H whose axis vectors (already
// scaled to the icon size) are given.
BasePoint2D<double> AxisIconOrigin(const BasePoint2D<double> vectors[3], double H, int size, bool orthoWorldView);

// The queueing entries of the frame's overlay rows.
void DrawLabels();
void DrawMenuLauncherTags();
void DrawAxisIcon();
void DrawTitleText();
void DrawForegroundBorders();
void DrawDragRect();
