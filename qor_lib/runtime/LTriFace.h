#pragma once

#include <cstdint>

// One triangle of a tessellation: three vertex indices and the style of the face
// or polygon it came from.
struct LTriFace
{
    uint32_t v[3] = {0, 0, 0};
    uint32_t styleIndex = 0;
};
