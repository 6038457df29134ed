#pragma once

// The settled part of the model drawn from prebuilt buffers: the display meshes of the static visible faces
// and mesh objects copied once into large 32-bit-indexed renderer buffers, built in the static-normalised
// space of the frame set-up, within a video-memory budget.  Face colours live in a texture (one texel a
// face) so that selection and colour changes cost one upload, never a rebuild.  What the budget leaves out
// is drawn dynamically every frame.  Main thread only.

#include "platform/renderer/Handles.h"

#include <cstdint>
#include <string>
#include <vector>

class Face;
struct StaticObjectsInfo;

struct StaticBufferInfo
{
    uint64_t vertexCount = 0;
    uint64_t indexCount = 0;
    bgfx::DynamicVertexBufferHandle vertexBuffer;
    bgfx::DynamicIndexBufferHandle indexBuffer;
    // Positions in the static visible face (or mesh-object) list of the first and last object held, and of
    // the first and last display mesh held in those objects' lists.
    uint64_t startObjectOrdinal = 0;
    uint64_t endObjectOrdinal = 0;
    uint64_t startDisplayMesh = 0;
    uint64_t endDisplayMesh = 0;
};

// The face-colour texture's width in texels.
inline constexpr uint32_t c_StaticFaceColorTextureWidth = 4096;

// Before every frame's passes: rebuilds when the static visible revision moved, else refills the face
// colours when they were invalidated.
void UpdateStaticBuffers(const StaticObjectsInfo& info);
void PopulateStaticBuffers(const StaticObjectsInfo& info);
void DestroyStaticBuffers();
// The static buffers, then the render batches' buffers; the renderer's shutdown.
void DestroyRenderBuffers();
// The next frame refills the face-colour texture.
void InvalidateStaticFaceColors();
void UpdateStaticFaceColors();

const std::vector<StaticBufferInfo>& GetStaticFaceBuffers();
const std::vector<StaticBufferInfo>& GetStaticMeshObjectBuffers();
// Invalid when there are no static faces.
bgfx::TextureHandle GetStaticFaceColorTexture();
// Texture rows of a face count: ⌊n / 4096⌋ + 1.
uint32_t StaticFaceColorTextureRows(uint64_t faceCount);
// The budget in bytes, fixed on the first build of the process; ForgetStaticBufferLimits lets tests read
// the settings again.
uint64_t GetStaticBufferBudget();
void ForgetStaticBufferLimits();
// How many buffer pairs, and face-colour textures, were created since the process started (a selection change
// creates no buffer and one texture).
uint64_t GetStaticBufferCreationCount();
uint64_t GetStaticFaceColorUploadCount();

// The colour a face is drawn in (0xAARRGGBB), from its own, its B-rep's and the frame's selection colours.
uint32_t GetFaceColor(const Face* face);

// Draws every buffer of one kind; called by the surface pass's static callbacks.
void DrawStaticBuffers(bool faces);
// Binds the lighting cube maps and the face-colour texture for display-mesh drawing.
void SetDisplayMeshTextures();

// "System RAM = … MB\nDedicated VRAM = … MB\nGPU Vendor = …"; ReportMemorySizes shows it in a message box.
std::wstring MemorySizesText();
void ReportMemorySizes();
