#pragma once

// One square texture that small images made once and drawn frame after frame are packed into, row by row,
// a clear texel between them, until it is full; then its owner forgets them all and packs anew.  The
// generation changes whenever the images are forgotten, so that quads made before know they sample what is
// there no more.  Main thread only, with a running renderer.

#include "platform/renderer/Handles.h"
#include "platform/renderer/Renderer.h"
#include "runtime/QorRect.h"

#include <cstdint>

// What asking for the quad of an image packed in an atlas gave.
enum class AtlasQuad
{
    Made,
    // Nothing to show: no quad.
    Empty,
    // The image does not fit the atlas as it is packed.
    DoesNotFit,
};

class ImageAtlas
{
public:
    ImageAtlas(uint32_t side, bgfx::TextureFormat format, uint32_t bytesPerTexel);
    ImageAtlas(const ImageAtlas&) = delete;
    ImageAtlas& operator=(const ImageAtlas&) = delete;

    // Packs the w × h texels (rows packed) and uploads them; false when the atlas has no room left (or no
    // texture can be made).
    bool Add(uint32_t w, uint32_t h, const void* texels, QorRect& placed);
    // Forgets every image: the next one goes to the top left corner.
    void Clear();
    // The renderer's shutdown: the texture goes too.
    void Release();

    uint32_t Side() const { return m_Side; }
    // Invalid before the first image.
    bgfx::TextureHandle Texture() const { return m_Texture; }
    uint64_t Generation() const { return m_Generation; }

private:
    bool MakeTexture();

    const uint32_t m_Side;
    const bgfx::TextureFormat m_Format;
    const uint32_t m_BytesPerTexel;
    bgfx::TextureHandle m_Texture;
    uint64_t m_Generation = 1;
    // The packing cursor: the next slot's left, the row's top, the row's tallest slot.
    uint32_t m_PackX = 0, m_PackY = 0, m_RowHeight = 0;
};
