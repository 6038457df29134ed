#pragma once

// The frame's background-image passes (the one picture pass, queued in the row the draw order gives, and
// the lines of the image command) with the rules they draw by.  Installed into the frame's pass links when
// the library loads.  Main thread only.

#include <cstdint>

struct FrameSettings;

// The images' alpha for a transparency of 0 (opaque) to 100 (invisible).
uint8_t BackgroundImageAlpha(int transparency);
// Whether a viewport of the type shows background images ("Ortho only" leaves the 3D viewport out).
bool ShowsBackgroundImages(int viewportType, const FrameSettings& settings);

void DrawBackgroundImages();
void DrawBackgroundImagesEdges();
