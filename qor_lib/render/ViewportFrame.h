#pragma once

// The renderer side of a viewport: its record holds the frame buffer of the viewport's native window.
// Installed into the viewports' render link when the library loads; the renderer's shutdown releases every
// viewport's record.  Main thread only.

#include "render/FrameBuffer.h"

#include <memory>

class Viewport;

struct ViewportRenderRecord
{
    std::unique_ptr<FrameBuffer> windowFrameBuffer;
};

// The viewport's window frame buffer, or null before its first paint.
FrameBuffer* GetWindowFrameBuffer(const Viewport& viewport);
