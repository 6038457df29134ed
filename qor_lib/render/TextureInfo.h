#pragma once

// What a drawing routine needs to know of a texture: its size, and the size of the image inside it (from
// its first texel), which is smaller when the image was placed in a larger texture.

#include <cstdint>

struct TextureInfo
{
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};
