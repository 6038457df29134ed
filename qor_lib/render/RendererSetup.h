#pragma once

// Starting and stopping the renderer: the vertex layouts, shader programs and
// uniforms, the clip-space convention, renderer view ids, and the order in which
// the renderer's users release their resources at shutdown. Main thread only.

#include "platform/renderer/Handles.h"
#include "platform/renderer/Renderer.h"

#include <functional>

// Read-back pixels of render targets have red and blue exchanged ([View]
// TextureReadbackSwapRB).
extern bool g_TextureReadbackSwapRB;

bool IsBGFXInitialized();
// Starts the renderer on a hidden surface; on failure the user was told and no
// programs exist, and the application runs on without drawing.
void InitializeBGFX();
void ShutdownBGFX();

// 1, 2, … 255, 0, 1, …: one per viewport and per hit-test map.
uint8_t GetUniqueViewId();
// The view of layers a frame draws into before its own view (views run in id order).  Unique ids reach it
// only once they wrapped: a frame whose own view it is draws no layer.
inline uint8_t GetLayerViewId()
{
    return 0;
}
// The view id reserved for read-back copies.
inline uint8_t GetBlitId()
{
    return 255;
}
// Read-back maps or reads render targets directly rather than blitting first.
inline bool UseBlit()
{
    return false;
}
// The colour format of off-screen frame buffers.
inline bgfx::TextureFormat GetBGFXTextureFormat()
{
    return bgfx::TextureFormat::RGBA8;
}
// Reads [View] TextureReadbackSwapRB on its first call.
void InitTextureReadbackFlags();

void QorGlFlush();
void QorGlFinsh();

// What the renderer's users release before it stops, in this order. Each
// subsystem installs its own step; a step nobody installed is skipped.
enum class RendererReleaseStep
{
    ViewportFrameBuffers, // every viewport of every view panel
    FontTextures,
    HitTestResources,
    TextureCache,
    LightMaps,
    // After the programs: the static display buffers, which then call
    // DestroyRenderBatchBuffers themselves.
    StaticDisplayBuffers,
    Count
};
void SetRendererReleaseStep(RendererReleaseStep step, std::function<void()> release);
