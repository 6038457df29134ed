#pragma once

// Pictures of viewports drawn off screen at any size, and the speed test of the diagnostics.  Main thread
// only; not re-entrant (a frame draws one at a time).

class QImage;
class Viewport;

// One frame of the viewport into a temporary frame buffer of width × height pixels, read back as 32-bit
// RGB words (0xAARRGGBB) with the top row first.  The camera, its revision included, is put back whole.
// A null picture when the renderer is not running or the frame buffer cannot be made.  Callers keep each
// side within 1 … GetMaxRenderImageSide().
QImage RenderViewportToImage(Viewport& viewport, int width, int height);
// The renderer's largest texture side; 0 when it is not running.
unsigned GetMaxRenderImageSide();

// Turns the main window's 3D viewport through 100 drawn frames and shows the summed drawing time in
// milliseconds in the main window's title, or in the log without a main window.  Steps that drew no
// frame (the 3D viewport not shown) are not counted; when none drew, it says so instead of a time.
void DoSpeedTest();
