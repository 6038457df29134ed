#pragma once

// How a viewport reaches its renderer side: the window frame buffer, the drawing of a frame, the renderer
// view it draws into.  The rendering subsystem installs the entries and keeps what it needs per viewport in
// a record of its own, which the viewport holds without knowing its contents.  Until the entries are
// installed there is no renderer: a paint only records the revision it painted.  Main thread only.

#include "database/SelectionViewport.h"

#include <cstdint>
#include <vector>

class QImage;
class QorScriptable;
class Viewport;
struct ViewportRenderRecord;

struct ViewportRenderLink
{
    bool (*isInitialized)() = nullptr;
    // The renderer view a new viewport draws into.  Default: 0.
    uint8_t (*uniqueViewId)() = nullptr;
    // The viewport's record, made on its first paint and destroyed with the viewport or when the renderer
    // stops.
    ViewportRenderRecord* (*createRecord)() = nullptr;
    void (*destroyRecord)(ViewportRenderRecord* record) = nullptr;
    // Makes the window frame buffer match the widget's device-pixel size.
    void (*setupWindowFrameBuffer)(Viewport& viewport, ViewportRenderRecord& record) = nullptr;
    // Draws one frame into the window frame buffer.
    void (*render)(Viewport& viewport, ViewportRenderRecord& record) = nullptr;

    // One frame of the viewport drawn off screen into a picture of width × height pixels, whatever the
    // widget's size; the camera is left exactly as it was.  Default: a null picture.
    QImage (*renderToImage)(Viewport& viewport, int width, int height) = nullptr;
    // The largest side such a picture may have.  Default: 0, no renderer.
    uint32_t (*maxImageSide)() = nullptr;
    // The objects near a pixel, nearest first, from the viewport's hit-test map for selection; false when the
    // viewport has no map (no renderer), and the caller then tests the geometry itself.  Default: no maps.
    bool (*findHitTestObjects)(Viewport& viewport, int x, int y, int radius,
                               std::vector<HitTestObjectEntry>& entries) = nullptr;

    // A new image script object (not referenced yet) holding the picture.  Default: none.
    QorScriptable* (*newImageObject)(const QImage& image) = nullptr;
};

ViewportRenderLink& GetViewportRenderLink();
