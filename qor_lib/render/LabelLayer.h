#pragma once

// A colour target of a viewport's size that the viewport's labels are drawn into, only in frames where one
// of them changed, and laid over every frame as one quad: a software rasteriser sets every triangle of
// every label up on the drawing thread, each frame, however seldom the labels change.  The layer holds
// colour premultiplied by coverage (cleared to transparent, each quad blended in with its alpha, the
// coverage accumulated), so that laying it over the frame gives what blending the quads straight into the
// frame gives, within 8-bit rounding.  Main thread only.

#include "platform/renderer/Handles.h"

#include <cstdint>

class LabelLayer
{
public:
    LabelLayer();
    ~LabelLayer();
    LabelLayer(const LabelLayer&) = delete;
    LabelLayer& operator=(const LabelLayer&) = delete;

    // Makes the target w × h device pixels when it is not that already; false when the renderer makes none.
    bool Prepare(uint16_t w, uint16_t h);
    // What the layer shows is gone (the target was made anew or the renderer restarted) or was never drawn.
    bool Stale() const { return m_Stale; }
    // What the layer shows is no longer what its labels show.
    void Forget() { m_Stale = true; }
    // Sets the layers' view up to clear this target to transparent and draw into it, before the frame's own
    // view; the caller then submits the drawing to that view, each callback with DrawingState().
    void BeginDrawing();
    static uint64_t DrawingState();
    // Draws the layer's texels inside the clip-space box (x0, y0, x1, y1) over the running callback's
    // target, with the texture-bit-blit program and OverState().
    void DrawOver(const float box[4]) const;
    static uint64_t OverState();

    // Renderer shutdown: every layer's target goes (a later Prepare makes a new one).
    static void ReleaseAll();

private:
    void Release();

    bgfx::TextureHandle m_Texture;
    bgfx::FrameBufferHandle m_Target;
    uint16_t m_Width = 0, m_Height = 0;
    bool m_Stale = true;
};
